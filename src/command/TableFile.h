#pragma once

// A table read from a host file in large blocks, as the command line and the layout read it.
// It is a TableSource: the table reader takes its header and records from here.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CommandHost.h"
#include "platform/FileSystem.h"
#include "table/RecordRules.h"
#include "table/TableReader.h"

namespace zorbel {

class TableFile {
 public:
  static constexpr std::size_t kBlockSize = 1 << 20;
  // Its data, 32,767 bytes, is the longest line.
  static constexpr int kLargestRecordLength = 32768;

  // The records end early once the host has caught a stop signal.
  TableFile(CommandHost& host, OwnedHandle handle, std::string nameShown);

  // Up to `wanted` bytes after those taken, read as needed and left to be taken: fewer only
  // where the file ends first. Good until the next byte is taken.
  std::string_view Ahead(std::size_t wanted) {
    HaveAtHand(wanted);
    return {buffer_.data() + position_, std::min(wanted, end_ - position_)};
  }
  // Throws CommandFailure for a record length no record can have or no line can hold. Once the
  // header is taken, before the first record.
  void CheckRecordLength(uint16_t recordLength);

  // Inline, as is the common case of the next byte: they come on every record.
  uint8_t CountedByteRead() { return NextByte(); }
  uint8_t PlainByteRead() { return NextByte(); }
  bool RecordFollows() {
    if (stop_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      stopped_ = true;
      return false;
    }
    return HaveAtHand(1) && !EndsRecords(static_cast<uint8_t>(buffer_[position_]));
  }
  // Once the record length was checked.
  std::string_view RecordData();
  const std::string& nameShown() const { return nameShown_; }
  uint64_t bytesTaken() const { return start_ + position_; }
  // The size of a regular file; nothing for a pipe, a terminal, a device, or a file whose size
  // reads 0 (as those under /proc do), which is read as a stream.
  std::optional<uint64_t> size() const { return size_; }
  const FileFacts& facts() const { return facts_; }
  bool stopped() const { return stopped_; }

 private:
  uint8_t NextByte() {
    if (end_ != position_) [[likely]]
      return static_cast<uint8_t>(buffer_[position_++]);
    return NextByteAfterRefill();
  }
  uint8_t NextByteAfterRefill();
  [[noreturn]] void Fails(const std::string& words) const;
  // Makes `wanted` bytes lie after the position, or as many as are left when the file ends
  // first; false then.
  bool HaveAtHand(std::size_t wanted) {
    return end_ - position_ >= wanted || (!atPhysicalEnd_ && ReadMore(wanted));
  }
  bool ReadMore(std::size_t wanted);

  CommandHost& host_;
  OwnedHandle handle_;
  std::string nameShown_;
  FileFacts facts_;
  std::optional<uint64_t> size_;
  const std::atomic<int>& stop_;  // the host's stop signal, looked at before each record
  std::vector<char> buffer_;
  uint64_t start_ = 0;  // the table offset of buffer_[0]
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t dataLength_ = 0;  // set by CheckRecordLength
  uint64_t recordsStart_ = 0;   // the place of the first record, likewise
  bool atPhysicalEnd_ = false;
  bool stopped_ = false;
};

static_assert(TableSource<TableFile>);

// The table named on the command line: a host path, or "-" for standard input. Throws
// CommandFailure when it cannot be opened or is a directory.
TableFile OpenTableFile(const std::string& name, CommandHost& host);

}  // namespace zorbel
