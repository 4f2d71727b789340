#include "command/CommandConversion.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/LayoutWarningWords.h"
#include "command/LineWriter.h"
#include "command/NumberWords.h"
#include "command/OpenedTable.h"
#include "command/OutputOpening.h"
#include "command/Progress.h"
#include "command/Summary.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "table/DeletionFlag.h"
#include "table/LayoutWarning.h"
#include "table/RecordRules.h"

namespace zorbel {
namespace {

// One conversion on the command line: the copy, and how its end is told.
class Conversion {
 public:
  Conversion(const ConversionRequest& request, CommandHost& host)
      : request_(request),
        host_(host),
        progress_(host, host.StandardErrorIsTerminal() && !request.quiet),
        counts_{.deletedSkipped = request.skipDeleted} {}

  // The table copied to the output; the status of its end, a stop between blocks included.
  int Copy() {
    table_.emplace(request_.table, host_);
    const TableHeader& header = table_->header();
    table_->CheckRecordLength();
    // A table of an unknown version byte is converted on a reading of its header: said so, as
    // the layout says it.
    if (table_->versionUnknown() && !request_.quiet) {
      const LayoutWarning unknown{.kind = LayoutWarningKind::kUnknownVersion,
                                  .versionByte = header.version};
      host_.WriteStandardError(WarningLine(table_->file().nameShown(), WarningWords(unknown)) +
                               "\n");
    }
    // Only now, with the table known to be one, may an existing output be cut.
    const int lineLength = header.DataLength() + (request_.withFlag ? 1 : 0);
    const LineForm lines{.dataLength = static_cast<std::size_t>(lineLength),
                         .withFlag = request_.withFlag,
                         .end = request_.lineEnd};
    output_.emplace(OpenOutput(request_.output, table_->file().facts(), lines, host_));

    table_->ReadRecords([&](uint8_t flag, std::string_view data) { Take(flag, data, header); });
    output_->Close();
    if (table_->file().stopped()) {
      progress_.Clear();
      TellInterrupted(counts_.written);
      return exit_status::kSignalBase + host_.StopSignal().load();
    }
    progress_.Finish(ConversionSummary(counts_, lineLength, request_.lineEnd));
    return exit_status::kNormal;
  }

  // A stop signal that came inside a read or a write.
  int Stopped(int signal) {
    const bool cutInsideALine = output_ && output_->EndAfterStop();
    progress_.Clear();
    TellInterrupted(LinesInTheFile());
    if (cutInsideALine) {
      host_.WriteStandardError("zorbel: " + output_->nameShown() +
                               ": the last line is cut short: nothing more was taken within a "
                               "second of the stop\n");
    }
    return exit_status::kSignalBase + signal;
  }

  // The reader went away, so zorbel ends as filters do: quietly where it is standard output,
  // which `| head` closes on purpose, but told where the user named the output.
  int ReaderWentAway() {
    if (request_.output == "-") {
      progress_.Clear();
    } else {
      TellFailure(CommandFailure(FailedSide::kOutput, output_->nameShown(), HostErrorWords(EPIPE)));
    }
    return exit_status::kSignalBase + host_.BrokenPipeSignal();
  }

  int Failed(const CommandFailure& tableOrOutput) {
    const std::optional<CommandFailure> earlier =
        output_ && tableOrOutput.side() == FailedSide::kTable ? FinishOutputAfterTable()
                                                              : std::nullopt;
    TellFailure(earlier ? *earlier : tableOrOutput);
    return exit_status::kFailure;
  }

 private:
  void Take(uint8_t flag, std::string_view data, const TableHeader& header) {
    const bool deleted = IsDeleted(flag);
    counts_.deleted += deleted ? 1 : 0;
    if (!(deleted && request_.skipDeleted)) {
      output_->Put(flag, data);
      ++counts_.written;
    }
    progress_.Converted(++read_, header.recordCount, table_->file());
  }

  // After the table failed: a block that failed on the thread before it did is the failure to
  // tell; otherwise the lines gathered before the table failed go to the file.
  std::optional<CommandFailure> FinishOutputAfterTable() {
    try {
      output_->AwaitBlocksInFlight();
    } catch (const CommandFailure& written) {
      return written;
    } catch (...) {
      // the table's failure says more
    }
    try {
      output_->Close();
    } catch (...) {
      // the table's failure says more
    }
    return std::nullopt;
  }

  // Lines of no byte are in the file as soon as they are put.
  unsigned long long LinesInTheFile() const {
    if (!output_) return 0;
    return output_->LinesEmpty() ? counts_.written : output_->LinesWritten();
  }

  // With the progress shown, a stop is told as the failures are: the user saw a count.
  void TellInterrupted(unsigned long long written) {
    if (progress_.shown())
      host_.WriteStandardError(InterruptedLine(written, output_ ? output_->nameShown() : "") +
                               "\n");
  }

  void TellFailure(const CommandFailure& failure) {
    std::string line = FailureLine(failure);
    const unsigned long long written = LinesInTheFile();
    if (written > 0) line += "; " + RecordsWord(written) + " written";
    progress_.Clear();
    host_.WriteStandardError(line + "\n");
  }

  const ConversionRequest& request_;
  CommandHost& host_;
  Progress progress_;
  ConversionCounts counts_;
  unsigned long long read_ = 0;
  // In this order, so that the writer's thread has ended before the table's handle closes.
  std::optional<OpenedTable> table_;
  std::optional<LineWriter> output_;
};

}  // namespace

int ConvertOnCommandLine(const ConversionRequest& request, CommandHost& host) {
  Conversion conversion(request, host);
  try {
    return conversion.Copy();
  } catch (const TerminationRequested& stop) {
    return conversion.Stopped(stop.signal);
  } catch (const ReaderGone&) {
    return conversion.ReaderWentAway();
  } catch (const CommandFailure& tableOrOutput) {
    return conversion.Failed(tableOrOutput);
  }
}

}  // namespace zorbel
