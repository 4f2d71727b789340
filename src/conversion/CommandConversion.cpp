#include "conversion/CommandConversion.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "conversion/TableFile.h"
#include "conversion/TableReader.h"
#include "keyboard/KeyboardEvents.h"
#include "runtime/ProgramExit.h"

namespace zorbel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// How long the rest of a line begun may wait for a reader that stalls, once a stop came.
constexpr auto kLineFinishLimit = std::chrono::seconds{1};

std::string OutputNameShown(const std::string& name) {
  return name == "-" ? "standard output" : name;
}

// Short data is copied here in 16-byte pieces, the last one overlapping the one before: the C
// library's memcpy cost a call and a sixth of the instructions of a record of 19 bytes.
inline void CopyData(char* to, const char* from, std::size_t count) {
  if (count < 16 || count > 64) {
    std::memcpy(to, from, count);
    return;
  }
  for (std::size_t at = 0; at + 16 < count; at += 16)
    std::memcpy(to + at, from + at, 16);
  std::memcpy(to + count - 16, from + count - 16, 16);
}

// The reader of a pipe went away while lines were written to it.
struct ReaderGone {};

// Writes the blocks handed to it in turn on a thread of its own, so that converting the next
// blocks goes on meanwhile. Only for a regular file: a write there never waits for a reader,
// so no stop signal has to wake it, and none lands on that thread. The file system's Write
// runs on that thread, its other calls on the caller's; never two writes at once. After a
// failed write the blocks still waiting are dropped. Nothing but the hand-over is shared.
class BlockWriter {
 public:
  struct Result {
    uint64_t done = 0;  // the bytes taken, also of a write that failed
    int error = 0;
    std::optional<TerminationRequested> stopped;
  };

  BlockWriter(CommandHost& host, FileSystem::Handle handle)
      : files_(host.Files()), handle_(handle), thread_(host.StartWorker([this] { Run(); })) {}

  // Waits for a write still going; the blocks waiting behind it are dropped.
  ~BlockWriter() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
      waiting_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }

  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The bytes must stay until Wait tells fewer blocks pending than before.
  void Start(std::string_view bytes) {
    {
      const std::lock_guard lock(mutex_);
      if (failed_) return;
      waiting_.push_back(bytes);
    }
    changed_.notify_all();
  }

  // Waits until at most `pending` blocks are waiting or being written, or a write failed.
  // Returns whether one failed.
  bool Wait(std::size_t pending) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || waiting_.size() <= pending; });
    return failed_;
  }

  // Once Wait(0) returned.
  Result result() {
    const std::lock_guard lock(mutex_);
    return result_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
      if (waiting_.empty()) return;
      const std::string_view bytes = waiting_.front();
      lock.unlock();
      std::size_t done = 0;
      int error = 0;
      std::optional<TerminationRequested> stopped;
      try {
        error = WriteEvery(files_, handle_, bytes, done, FileKind::kRegular);
      } catch (const TerminationRequested& request) {
        stopped = request;
      }
      lock.lock();
      result_.done += done;
      if (error != 0 || stopped) {
        result_.error = error;
        result_.stopped = stopped;
        failed_ = true;
        waiting_.clear();
      } else if (!waiting_.empty()) {
        waiting_.pop_front();
      }
      changed_.notify_all();
    }
  }

  FileSystem& files_;
  FileSystem::Handle handle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> waiting_;  // the front one is being written
  bool failed_ = false;
  bool ending_ = false;
  Result result_;
  std::thread thread_;  // last: it starts once the rest is made
};

// The output as it was found when it was opened, once: what it is decides how it is written.
struct OpenedOutput {
  OwnedHandle handle;
  std::string nameShown;
  FileKind kind = FileKind::kOther;
  uint64_t start = 0;  // where the first line lands in a regular file
};

// The converted lines, gathered in one large block and written a block at a time. Only whole
// lines are ever handed to the file; a failed write leaves a regular file at its last whole
// line. To a regular file a full block is written on a thread while the next one fills; its
// failure is told at the next block or at the close.
class LineWriter {
 public:
  LineWriter(CommandHost& host, OpenedOutput output)
      : host_(host),
        files_(host.Files()),
        handle_(std::move(output.handle)),
        nameShown_(std::move(output.nameShown)),
        kind_(output.kind),
        start_(output.start) {}

  void Put(std::string_view data) {
    const std::size_t lineLength = data.size() + kLineEnd.size();
    if (kBlockSize - filled_ < lineLength) HandOver();
    lineLength_ = lineLength;
    char* at = block_ + filled_;
    CopyData(at, data.data(), data.size());
    std::memcpy(at + data.size(), kLineEnd.data(), kLineEnd.size());
    filled_ += lineLength;
  }

  void Close() {
    if (!handle_.IsOpen()) return;
    Settle();
    Flush();
    // A full medium shows up at the close on some file systems.
    if (const int error = handle_.Close(); error != 0) Failed(error);
  }

  // Waits for the blocks being written on the thread: throws their failure, or the stop signal
  // that ended one.
  void Settle() {
    if (!writer_) return;
    writer_->Wait(0);
    const BlockWriter::Result result = writer_->result();
    written_ = result.done;
    if (result.stopped) throw *result.stopped;
    if (result.error != 0) Failed(result.error);
  }

  // After a stop: the lines gathered go out as far as the output takes them without waiting,
  // and the line begun is finished, waiting at most kLineFinishLimit for a reader that
  // stalls. Returns whether a piece of a line stays all the same.
  bool EndAfterStop() {
    if (!handle_.IsOpen()) return false;
    try {
      Settle();
      Flush();
    } catch (const TerminationRequested&) {
      // the output would wait: what is gathered beyond the line begun is dropped
    } catch (const CommandFailure&) {
      // the file is at its last whole line; the stop is the end to report
    } catch (const ReaderGone&) {
      return false;
    }
    const bool whole = FinishLine();
    handle_.Close();
    return !whole;
  }

  // Lines that reached the file whole.
  unsigned long long LinesWritten() const { return lineLength_ == 0 ? 0 : written_ / lineLength_; }
  const std::string& nameShown() const { return nameShown_; }

 private:
  // To a regular file, four blocks in a ring: the thread then rarely waits
  // for a block, nor the conversion for the thread to wake.
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kBlockSize = kLineBlockSize;

  bool regular() const { return kind_ == FileKind::kRegular; }

  // The full block goes to the file; Put fills the next one meanwhile, once it is written.
  // Kept out of Put, so that Put stays small enough to go into the record loop.
  [[gnu::noinline]] void HandOver() {
    if (!regular()) {
      Flush();
      return;
    }
    if (!writer_) {
      for (std::size_t i = 1; i < kBlocks; ++i)
        blocks_[i] = std::make_unique_for_overwrite<char[]>(kBlockSize);
      writer_ = std::make_unique<BlockWriter>(host_, handle_.get());
    }
    writer_->Start(std::string_view(block_, filled_));
    filled_ = 0;
    next_ = (next_ + 1) % kBlocks;
    block_ = blocks_[next_].get();
    if (writer_->Wait(kBlocks - 1)) Settle();
  }

  // Writes the rest of the block here. A stop signal while a write waits throws
  // TerminationRequested; what the output took stays counted, the rest stays in the block.
  void Flush() {
    std::size_t done = sent_;
    int error = 0;
    try {
      error = WriteEvery(files_, handle_.get(), std::string_view(block_, filled_), done, kind_);
    } catch (const TerminationRequested&) {
      written_ += done - sent_;
      sent_ = done;
      throw;
    }
    written_ += done - sent_;
    sent_ = 0;
    filled_ = 0;
    if (error != 0) Failed(error);
  }

  // The rest of the line that a write stopped inside: it lies at the front of what the block
  // still holds, since lines never straddle blocks.
  bool FinishLine() {
    if (lineLength_ == 0) return true;
    std::size_t rest = (lineLength_ - written_ % lineLength_) % lineLength_;
    const auto deadline = std::chrono::steady_clock::now() + kLineFinishLimit;
    while (rest > 0) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      const FileSystem::Moved moved = files_.WriteWithin(handle_.get(), block_ + sent_, rest, left);
      if (moved.error != 0 || moved.count == 0) return false;
      sent_ += moved.count;
      written_ += moved.count;
      rest -= moved.count;
    }
    return true;
  }

  [[noreturn]] void Failed(int error) {
    if (error == EPIPE) throw ReaderGone{};
    // A failure cutting it says less than the one being reported.
    if (regular() && lineLength_ != 0 && handle_.IsOpen()) {
      files_.CutTo(handle_.get(), start_ + LinesWritten() * lineLength_);
    }
    throw CommandFailure(FailedSide::kOutput, nameShown_, HostErrorWords(error));
  }

  CommandHost& host_;
  FileSystem& files_;
  OwnedHandle handle_;
  std::string nameShown_;
  FileKind kind_;
  uint64_t start_;
  // Not cleared: only the bytes Put fills are ever written. The first is made here, the others
  // with the thread.
  std::array<std::unique_ptr<char[]>, kBlocks> blocks_ = {
      std::make_unique_for_overwrite<char[]>(kBlockSize)};
  std::size_t next_ = 0;  // the one Put fills
  char* block_ = blocks_[0].get();
  std::size_t filled_ = 0;
  std::size_t sent_ = 0;  // of the block, by writes here
  std::size_t lineLength_ = 0;
  uint64_t written_ = 0;
  // Last: it ends, waiting for its write, before the blocks and the handle go.
  std::unique_ptr<BlockWriter> writer_;
};

// Opens the output after making sure it is not the table: by the name's identity before the
// open, and again on the open file, since the name may have changed hands in between. Only
// then is an existing file cut. A table that is no regular file has nothing to lose. Standard
// output is written from where it stands and never cut but back to its last whole line.
LineWriter OpenOutput(const std::string& name, const TableFile& table, CommandHost& host) {
  FileSystem& files = host.Files();
  const std::string shown = OutputNameShown(name);
  const bool guarded = table.facts().kind == FileKind::kRegular;
  const auto isTable = [&](const FileSystem::Looked& file) {
    return guarded && file.error == 0 && file.facts.identity == table.facts().identity;
  };
  const auto failed = [&shown](int error) {
    return CommandFailure(FailedSide::kOutput, shown, HostErrorWords(error));
  };
  const auto itself = [&shown] {
    return CommandFailure(FailedSide::kOutput, shown, "the output is the table itself");
  };

  if (name == "-") {
    OwnedHandle handle(files, host.StandardOutput(), true);
    const FileSystem::Looked file = files.FactsOfHandle(handle.get());
    if (isTable(file)) throw itself();
    // A handle the host cannot tell about is written as a stream; its writes say what fails.
    const FileKind kind = file.error == 0 ? file.facts.kind : FileKind::kOther;
    uint64_t start = 0;
    if (kind == FileKind::kRegular) {
      const FileSystem::Placed at = files.NextWriteAt(handle.get());
      if (at.error != 0) throw failed(at.error);
      start = at.offset;
    }
    return LineWriter(host, {std::move(handle), shown, kind, start});
  }
  if (isTable(files.FactsOfPath(name))) throw itself();
  FileSystem::Opened opened = files.OpenForWriting(name);
  if (opened.error == ENOENT) {
    if (const int error = files.Create(name); error != 0) throw failed(error);
    opened = files.OpenForWriting(name);
  }
  if (opened.error != 0) throw failed(opened.error);
  OwnedHandle handle(files, opened.handle);
  const FileSystem::Looked file = files.FactsOfHandle(handle.get());
  if (file.error != 0) throw failed(file.error);
  if (isTable(file)) throw itself();
  if (file.facts.kind == FileKind::kDirectory) {
    throw CommandFailure(FailedSide::kOutput, shown, "a directory");
  }
  // An empty file is not cut: ext4 would write a file cut to nothing out whole at its close.
  if (file.facts.kind == FileKind::kRegular && file.facts.size != 0) {
    if (const int error = files.CutTo(handle.get(), 0); error != 0) throw failed(error);
  }
  return LineWriter(host, {std::move(handle), shown, file.facts.kind, 0});
}

// The progress line on a terminal's standard error, rewritten at most ten times a second.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds{100};

  Progress(CommandHost& host, bool shown) : host_(host), shown_(shown) {}

  // Called after every record; looks at the clock only now and then.
  void Converted(unsigned long long converted, uint32_t announced, const TableFile& table) {
    if (--untilLook_ != 0) [[likely]]
      return;
    untilLook_ = kRecordsPerLook;
    if (shown_) Look(converted, announced, table);
  }

  // The summary in place of the progress line.
  void Finish(const std::string& summary) {
    if (!shown_) return;
    Show(summary);
    host_.WriteStandardError("\n");
  }
  // The progress line blanked, for a failure's line or a quiet end.
  void Clear() {
    if (!shown_ || width_ == 0) return;
    Show("");
    host_.WriteStandardError("\r");
  }

 private:
  static constexpr int kRecordsPerLook = 1024;

  void Look(unsigned long long converted, uint32_t announced, const TableFile& table) {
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

  void Show(const std::string& line) {
    std::string text = "\r" + line;
    if (line.size() < width_) text.append(width_ - line.size(), ' ');
    width_ = line.size();
    host_.WriteStandardError(text);
  }

  CommandHost& host_;
  bool shown_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastShown_ = start_;
  int untilLook_ = kRecordsPerLook;
  std::size_t width_ = 0;
};

}  // namespace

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
    table->Know(header);
    reader.SkipToHeaderLength(header);
    table->CheckRecordLength();
    // Only now, with the table known to be one, may an existing output be cut.
    output.emplace(OpenOutput(request.output, *table, host));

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
    const std::string summary = RecordsWord(converted) + " written, " + WithThousands(skipped) +
                                " skipped as deleted, record " +
                                std::to_string(header.recordLength) + " bytes, to " +
                                output->nameShown();
    progress.Finish(summary);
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
        output->Settle();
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
