#include "command/CommandConversion.h"

#include <optional>
#include <string_view>

#include "command/CommandFailure.h"
#include "command/LineWriter.h"
#include "command/NumberWords.h"
#include "command/OutputOpening.h"
#include "command/Progress.h"
#include "command/Summary.h"
#include "command/TableFile.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "table/TableReader.h"

namespace zorbel {

int ConvertOnCommandLine(const ConversionRequest& request, CommandHost& host) {
  Progress progress(host, host.StandardErrorIsTerminal() && !request.quiet);
  unsigned long long converted = 0;
  unsigned long long skipped = 0;
  // In this order, so that the writer's thread has ended before the table's handle closes.
  std::optional<TableFile> table;
  std::optional<LineWriter> output;

  try {
    table.emplace(OpenTableFile(request.table, host));
    TableReader reader(*table);
    const TableHeader header = reader.ReadHeader();
    table->KnowFigures(header);
    reader.SkipToHeaderLength(header);
    table->CheckRecordLength();
    // Only now, with the table known to be one, may an existing output be cut.
    output.emplace(OpenOutput(request.output, table->facts(), host));

    reader.ReadRecords([&](uint8_t flag, std::string_view data) {
      if (request.skipDeleted && flag == '*') {
        ++skipped;
      } else {
        output->Put(data);
        ++converted;
      }
      progress.Converted(converted + skipped, header.recordCount, *table);
    });
    output->Close();
    progress.Finish(
        ConversionSummary(converted, skipped, header.recordLength, output->nameShown()));
    if (table->stopped()) return exit_status::kSignalBase + host.StopSignal().load();
    return exit_status::kNormal;
  } catch (const TerminationRequested& stop) {
    const bool cutInsideALine = output && output->EndAfterStop();
    progress.Clear();
    if (cutInsideALine) {
      host.WriteStandardError("zorbel: " + output->nameShown() +
                              ": the last line is cut short: nothing more was taken within a "
                              "second of the stop\n");
    }
    return exit_status::kSignalBase + stop.signal;
  } catch (const ReaderGone&) {
    // The reader went away, so zorbel ends as filters do.
    progress.Clear();
    return exit_status::kSignalBase + host.BrokenPipeSignal();
  } catch (const CommandFailure& tableOrOutput) {
    std::optional<CommandFailure> earlier;
    if (output && tableOrOutput.side() == FailedSide::kTable) {
      // A block that failed on the thread before the table did is the failure to tell; the
      // lines gathered before the table failed go to the file.
      try {
        output->AwaitBlocksInFlight();
      } catch (const CommandFailure& written) {
        earlier = written;
      } catch (...) {
        // the table's failure says more
      }
      if (!earlier) {
        try {
          output->Close();
        } catch (...) {
          // the table's failure says more
        }
      }
    }
    const CommandFailure& failure = earlier ? *earlier : tableOrOutput;
    std::string line = "zorbel: " + failure.name() + ": " + failure.what();
    const unsigned long long written = output ? output->LinesWritten() : 0;
    if (written > 0) line += "; " + RecordsWord(written) + " written";
    progress.Clear();
    host.WriteStandardError(line + "\n");
    return exit_status::kFailure;
  }
}

}  // namespace zorbel
