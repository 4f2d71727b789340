#include "command/CommandConversion.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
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
  ConversionCounts counts{.deletedSkipped = request.skipDeleted};
  unsigned long long read = 0;
  // In this order, so that the writer's thread has ended before the table's handle closes.
  std::optional<TableFile> table;
  std::optional<LineWriter> output;
  // Lines of no byte are in the file as soon as they are put.
  const auto linesInTheFile = [&] {
    if (!output) return 0ull;
    return output->LinesEmpty() ? counts.written : output->LinesWritten();
  };
  // With the progress shown, a stop is told as the failures are: the user saw a count.
  const auto tellInterrupted = [&](unsigned long long written) {
    if (progress.shown())
      host.WriteStandardError(InterruptedLine(written, output ? output->nameShown() : "") + "\n");
  };
  const auto tellFailure = [&](const CommandFailure& failure) {
    std::string line = FailureLine(failure);
    const unsigned long long written = linesInTheFile();
    if (written > 0) line += "; " + RecordsWord(written) + " written";
    progress.Clear();
    host.WriteStandardError(line + "\n");
  };

  try {
    table.emplace(OpenTableFile(request.table, host));
    table->CheckIsTable();
    TableReader reader(*table);
    const TableHeader header = reader.ReadHeader();
    table->KnowFigures(header);
    reader.SkipToHeaderLength(header);
    table->CheckRecordLength();
    // Only now, with the table known to be one, may an existing output be cut.
    const LineForm lines{.dataLength = static_cast<std::size_t>(header.DataLength()),
                         .end = request.lineEnd};
    output.emplace(OpenOutput(request.output, table->facts(), lines, host));

    reader.ReadRecords([&](uint8_t flag, std::string_view data) {
      const bool deleted = flag == '*';
      counts.deleted += deleted ? 1 : 0;
      if (!(deleted && request.skipDeleted)) {
        output->Put(data);
        ++counts.written;
      }
      progress.Converted(++read, header.recordCount, *table);
    });
    output->Close();
    if (table->stopped()) {
      progress.Clear();
      tellInterrupted(counts.written);
      return exit_status::kSignalBase + host.StopSignal().load();
    }
    progress.Finish(ConversionSummary(counts, header.recordLength, request.lineEnd));
    return exit_status::kNormal;
  } catch (const TerminationRequested& stop) {
    const bool cutInsideALine = output && output->EndAfterStop();
    progress.Clear();
    tellInterrupted(linesInTheFile());
    if (cutInsideALine) {
      host.WriteStandardError("zorbel: " + output->nameShown() +
                              ": the last line is cut short: nothing more was taken within a "
                              "second of the stop\n");
    }
    return exit_status::kSignalBase + stop.signal;
  } catch (const ReaderGone&) {
    // The reader went away, so zorbel ends as filters do: quietly where it is standard output,
    // which `| head` closes on purpose, but told where the user named the output.
    if (request.output == "-") {
      progress.Clear();
    } else {
      tellFailure(CommandFailure(FailedSide::kOutput, output->nameShown(), HostErrorWords(EPIPE)));
    }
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
    tellFailure(earlier ? *earlier : tableOrOutput);
    return exit_status::kFailure;
  }
}

}  // namespace zorbel
