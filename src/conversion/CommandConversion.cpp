#include "conversion/CommandConversion.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "conversion/TableFile.h"
#include "conversion/TableReader.h"
#include "host/PlainFiles.h"
#include "runtime/ProgramExit.h"

namespace zorbel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string OutputNameShown(const std::string& name) {
  return name == "-" ? "standard output" : name;
}

// The converted lines, gathered in one large block and written a block at a time. Only whole
// lines are ever handed to the file; a failed write leaves the file at its last whole line
// where the file can be cut.
class LineWriter {
 public:
  LineWriter(PlainFile file, std::string nameShown, bool cutOnFailure)
      : file_(std::move(file)), nameShown_(std::move(nameShown)), cutOnFailure_(cutOnFailure) {
    block_.resize(TableFile::kBlockSize);
  }

  void Put(std::string_view data) {
    const std::size_t lineLength = data.size() + kLineEnd.size();
    if (block_.size() - filled_ < lineLength) Flush();
    lineLength_ = lineLength;
    std::memcpy(block_.data() + filled_, data.data(), data.size());
    std::memcpy(block_.data() + filled_ + data.size(), kLineEnd.data(), kLineEnd.size());
    filled_ += lineLength;
  }

  void Flush() {
    std::size_t done = 0;
    while (done < filled_) {
      Transfer sent;
      try {
        sent = file_.Write(block_.data() + done, filled_ - done);
      } catch (const FileFailure& failure) {
        written_ += done;
        filled_ = 0;
        Failed(failure);
      }
      if (sent.interrupted) {
        written_ += done;
        filled_ = 0;
        throw StopRequested{};
      }
      done += sent.count;
    }
    written_ += done;
    filled_ = 0;
  }

  void Close() {
    Flush();
    try {
      file_.Close();
    } catch (const FileFailure& failure) {
      Failed(failure);
    }
  }

  // Lines that reached the file whole.
  unsigned long long LinesWritten() const { return lineLength_ == 0 ? 0 : written_ / lineLength_; }
  const std::string& nameShown() const { return nameShown_; }

 private:
  [[noreturn]] void Failed(const FileFailure& failure) {
    if (failure.fault() == FileFault::kPipeClosed) throw failure;
    if (cutOnFailure_ && lineLength_ != 0) {
      try {
        file_.CutTo(LinesWritten() * lineLength_);
      } catch (const FileFailure&) {
        // the failure already being reported says more
      }
    }
    throw CommandFailure(nameShown_, failure.what());
  }

  PlainFile file_;
  std::string nameShown_;
  bool cutOnFailure_;
  std::vector<char> block_;
  std::size_t filled_ = 0;
  std::size_t lineLength_ = 0;
  uint64_t written_ = 0;
};

// Opens the output after making sure it is not the table: by the name's identity before the
// open, and again on the open file, since the name may have changed hands in between. Only
// then is an existing file cut.
LineWriter OpenOutput(const std::string& name, const FileIdentity& table) {
  const std::string shown = OutputNameShown(name);
  const std::string itself = "the output is the table itself";
  try {
    if (name == "-") {
      PlainFile file = PlainFile::StandardOutput();
      if (file.Identity() == table) throw CommandFailure(shown, itself);
      return LineWriter(std::move(file), shown, false);
    }
    if (PlainFile::IdentityOf(name) == table) throw CommandFailure(shown, itself);
    PlainFile file = PlainFile::OpenToWrite(name);
    if (file.Identity() == table) throw CommandFailure(shown, itself);
    if (file.IsDirectory()) throw CommandFailure(shown, "a directory");
    file.CutTo(0);
    return LineWriter(std::move(file), shown, true);
  } catch (const FileFailure& failure) {
    throw CommandFailure(shown, failure.what());
  }
}

// The progress line on a terminal's standard error, rewritten at most ten times a second.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds{100};

  Progress(const CommandHost& host, bool shown) : host_(host), shown_(shown) {}

  // Called after every record; looks at the clock only now and then.
  void Converted(unsigned long long converted, uint32_t announced, const TableFile& table) {
    if (!shown_ || ++sinceLook_ < kRecordsPerLook) return;
    sinceLook_ = 0;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kInterval) return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = WithThousands(converted) + " of " + WithThousands(announced) + " records";
    if (table.size() && *table.size() > 0) {
      line += ", " + std::to_string(table.bytesTaken() * 100 / *table.size()) + "% read";
    }
    if (seconds > 0) {
      line +=
          ", " + WithThousands(static_cast<unsigned long long>(converted / seconds)) + " records/s";
    }
    Show(line);
  }

  // The summary in place of the progress line.
  void Finish(const std::string& summary) {
    if (!shown_) return;
    Show(summary);
    host_.writeError("\n");
  }
  // The progress line blanked, for a failure's line or a quiet end.
  void Clear() {
    if (!shown_ || width_ == 0) return;
    Show("");
    host_.writeError("\r");
  }

 private:
  static constexpr int kRecordsPerLook = 1024;

  void Show(const std::string& line) {
    std::string text = "\r" + line;
    if (line.size() < width_) text.append(width_ - line.size(), ' ');
    width_ = line.size();
    host_.writeError(text);
  }

  const CommandHost& host_;
  bool shown_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastShown_ = start_;
  int sinceLook_ = 0;
  std::size_t width_ = 0;
};

}  // namespace

int ConvertOnCommandLine(const ConversionRequest& request, const CommandHost& host) {
  Progress progress(host, host.errorIsTerminal && !request.quiet);
  unsigned long long converted = 0;
  unsigned long long skipped = 0;
  std::optional<LineWriter> output;
  int recordLength = 0;

  // Lines already gathered go to the file whatever ends the copy.
  auto flushQuietly = [&output] {
    try {
      if (output) output->Close();
      return true;
    } catch (...) {
      return false;
    }
  };

  try {
    TableFile table = OpenTableFile(request.table, host.stop);
    output.emplace(OpenOutput(request.output, table.identity()));

    TableReader reader(table);
    const TableHeader header = reader.ReadHeader();
    table.Know(header);
    recordLength = header.recordLength;
    reader.SkipToHeaderLength(header);
    reader.ReadRecords([&](uint8_t flag, std::string_view data) {
      if (request.skipDeleted && flag == '*') {
        ++skipped;
      } else {
        output->Put(data);
        ++converted;
      }
      progress.Converted(converted + skipped, header.recordCount, table);
    });
    output->Close();
    const std::string summary = RecordsWord(converted) + " written, " + WithThousands(skipped) +
                                " skipped as deleted, record " + std::to_string(recordLength) +
                                " bytes, to " + output->nameShown();
    progress.Finish(summary);
    if (table.stopped()) return exit_status::kSignalBase + host.stop->load();
    return exit_status::kNormal;
  } catch (const StopRequested&) {
    flushQuietly();
    progress.Clear();
    return exit_status::kSignalBase + (host.stop ? host.stop->load() : 0);
  } catch (const FileFailure&) {
    // Only a closed pipe comes here: the reader went away, so zorbel ends as filters do.
    progress.Clear();
    return exit_status::kSignalBase + StopSignals::kPipeSignal;
  } catch (const CommandFailure& failure) {
    std::string line = "zorbel: " + failure.name() + ": " + failure.what();
    if (output && failure.name() != output->nameShown()) flushQuietly();
    const unsigned long long written = output ? output->LinesWritten() : 0;
    if (written > 0) line += "; " + RecordsWord(written) + " written";
    progress.Clear();
    host.writeError(line + "\n");
    return exit_status::kFailure;
  }
}

}  // namespace zorbel
