#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "command/BlockWriter.h"
#include "command/LineEnd.h"
#include "platform/CommandHost.h"
#include "platform/FileSystem.h"

namespace zorbel {

// The bytes of converted lines handed to the output at a time.
inline constexpr std::size_t kLineBlockSize = std::size_t{1} << 19;

// The reader of a pipe went away while lines were written to it.
struct ReaderGone {};

// Every line of one table: its record's data, then its end.
struct LineForm {
  std::size_t dataLength = 0;  // the flag's byte included, where the line begins with it
  bool withFlag = false;
  LineEnd end = LineEnd::kCrLf;
};

// The output as it was found when it was opened, once: what it is decides how it is written.
struct OpenedOutput {
  OwnedHandle handle;
  std::string nameShown;
  FileKind kind = FileKind::kOther;
  uint64_t start = 0;         // where the first line lands in a regular file
  uint64_t formerLength = 0;  // of a regular file, before the first line
  LineForm lines;
};

// The converted lines, gathered in one large block and written a block at a time. Only whole
// lines are ever handed to the file; a failed write leaves a regular file at its last whole
// line, or at its former length where that lies further. To a regular file a full block is
// written on a thread while the next one fills; its failure is told at the next block or at the
// close. Failures throw CommandFailure, or ReaderGone for a pipe whose reader went away.
class LineWriter {
 public:
  LineWriter(CommandHost& host, OpenedOutput output);

  // Inline: it comes once a record; `data` is the record's after its flag, which the line form's
  // data length holds with or without the flag. The line end's two bytes are always copied, the
  // ones past a shorter end overwritten by the next line or never written: a copy of fixed size
  // costs no call. So is the flag's byte: where the line leaves it out, what follows overwrites
  // it or it is never written.
  void Put(uint8_t flag, std::string_view data) {
    if (kLineBlockSize - filled_ < 1 + data.size() + kLongestLineEnd) HandOver();
    char* at = block_ + filled_;
    *at = static_cast<char>(flag);
    at += flagBytes_;
    CopyData(at, data.data(), data.size());
    std::memcpy(at + data.size(), lineEnd_.data(), kLongestLineEnd);
    filled_ += lineLength_;
  }

  void Close();

  // Waits for the blocks being written on the thread: throws their failure, or the stop signal
  // that ended one.
  void AwaitBlocksInFlight();

  // After a stop: the lines gathered go out as far as the output takes them without waiting,
  // and the line begun is finished, waiting at most a second for a reader that stalls.
  // Returns whether a piece of a line stays all the same.
  bool EndAfterStop();

  // Lines that reached the file whole; 0 when the lines hold no byte.
  unsigned long long LinesWritten() const { return lineLength_ == 0 ? 0 : written_ / lineLength_; }
  // Lines of no byte: records of their flag alone, copied without it or a line end.
  bool LinesEmpty() const { return lineLength_ == 0; }
  const std::string& nameShown() const { return nameShown_; }

 private:
  static constexpr std::size_t kLongestLineEnd = 2;
  // To a regular file, four blocks in a ring: the thread then rarely waits
  // for a block, nor the conversion for the thread to wake.
  static constexpr std::size_t kBlocks = 4;

  // Short data is copied in 16-byte pieces, the last one overlapping the one before: the C
  // library's memcpy costs a call on every record.
  static void CopyData(char* to, const char* from, std::size_t count) {
    if (count < 16 || count > 64) {
      std::memcpy(to, from, count);
      return;
    }
    for (std::size_t at = 0; at + 16 < count; at += 16)
      std::memcpy(to + at, from + at, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  }

  bool regular() const { return kind_ == FileKind::kRegular; }
  // Kept out of Put, so that Put stays small enough to go into the record loop.
  [[gnu::noinline]] void HandOver();
  void Flush();
  bool FinishLine();
  [[noreturn]] void Failed(int error);

  CommandHost& host_;
  FileSystem& files_;
  OwnedHandle handle_;
  std::string nameShown_;
  FileKind kind_;
  uint64_t start_;
  uint64_t formerLength_;
  std::array<char, kLongestLineEnd> lineEnd_{};
  std::size_t lineLength_;  // the data and its end
  std::size_t flagBytes_;   // 1 where the line begins with the record's flag
  // Not cleared: only the bytes Put fills are ever written. The first is made here, the others
  // with the thread.
  std::array<std::unique_ptr<char[]>, kBlocks> blocks_ = {
      std::make_unique_for_overwrite<char[]>(kLineBlockSize)};
  std::size_t next_ = 0;  // the one Put fills
  char* block_ = blocks_[0].get();
  std::size_t filled_ = 0;
  std::size_t sent_ = 0;  // of the block, by writes here
  uint64_t written_ = 0;
  // Last: it ends, waiting for its write, before the blocks and the handle go.
  std::unique_ptr<BlockWriter> writer_;
};

}  // namespace zorbel
