#pragma once

// A table read from a host file in large blocks, as the command line and the layout read it.
// It is a TableSource: the table reader takes its header and records from here.

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/TableReader.h"
#include "runtime/CommandHost.h"
#include "runtime/FileSystem.h"

namespace zorbel {

// A failure of the command line, told in plain words after the name of the file concerned.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(std::string name, const std::string& words)
      : std::runtime_error(words), name_(std::move(name)) {}
  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_;
};

// A host error number in the few plain words a user reads after the file's name.
std::string HostErrorWords(int error);

// Hands every byte to the handle and gives the host's error number, ENOSPC for a write that
// took nothing, or 0. `done` counts the bytes taken, also when a stop signal throws
// TerminationRequested from a write that waits.
int WriteEvery(FileSystem& files, FileSystem::Handle handle, std::string_view bytes,
               std::size_t& done);

class TableFile {
 public:
  static constexpr std::size_t kBlockSize = 1 << 20;
  // The bytes of a regular table mapped at a time: large enough for few host calls, small
  // enough that the mapped pages keep the resident size low.
  static constexpr std::size_t kWindowSize = 2 << 20;

  // The records end early once the host has caught a stop signal. A window of 0 reads the
  // table in blocks; otherwise a regular file is mapped that many bytes at a time (or a
  // record's, when longer), and read in blocks only when it cannot be mapped.
  TableFile(CommandHost& host, OwnedHandle handle, std::string nameShown, std::size_t window = 0);

  // The header's figures, once read: the header's and the records' failures name them.
  void Know(const TableHeader& header) { header_ = header; }

  // Inline, as is the common case of the next byte: they come on every record.
  uint8_t CountedByteRead() { return NextByte(); }
  uint8_t PlainByteRead() { return NextByte(); }
  bool RecordFollows() {
    if (stop_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      stopped_ = true;
      return false;
    }
    if (!Hold(1)) return false;
    // A marker ends the data only where a record would begin; inside a record it is data.
    return static_cast<uint8_t>(bytes_[position_]) != kEndMarker;
  }
  std::string_view RecordData();
  const std::string& nameShown() const { return nameShown_; }
  uint64_t bytesTaken() const { return start_ + position_; }
  // The size of a regular file; nothing for a pipe, a terminal or a device.
  std::optional<uint64_t> size() const { return size_; }
  const FileFacts& facts() const { return facts_; }
  bool stopped() const { return stopped_; }
  // Whether the bytes come from mappings rather than reads.
  bool mapped() const { return window_ != 0; }

  // Whether the file lost bytes under a mapping: the bytes handed out since may be zeros in
  // place of the lost ones. Cheap enough to ask after every record.
  bool BytesLost() const { return cutShort_->load(std::memory_order_relaxed); }
  // After the header's skip: throws as a header read short would when bytes were lost in it.
  void CheckHeaderWhole();
  // Once BytesLost() holds after a record: that record is dropped, and the table ends as a read
  // of what is left of the file would end it there. Returns for an end at or before the record's
  // start (no record follows then); throws CommandFailure for a record cut short.
  void EndWhereLost();

 private:
  static constexpr uint8_t kEndMarker = 0x1A;

  uint8_t NextByte() {
    if (end_ != position_) [[likely]]
      return static_cast<uint8_t>(bytes_[position_++]);
    return NextByteAfterRefill();
  }
  uint8_t NextByteAfterRefill();
  [[noreturn]] void EndsInsideHeader(uint64_t at) const;
  // The file's size taken again, 0 when the host cannot tell it.
  uint64_t SizeNow();
  // Makes `wanted` bytes lie after the position, or as many as are left when the file ends
  // first; false then.
  bool Hold(std::size_t wanted) {
    return end_ - position_ >= wanted || (!atPhysicalEnd_ && Refill(wanted));
  }
  bool Refill(std::size_t wanted);
  bool ReadMore(std::size_t wanted);
  bool MapMore(std::size_t wanted);

  CommandHost& host_;
  OwnedHandle handle_;
  std::string nameShown_;
  FileFacts facts_;
  std::optional<uint64_t> size_;
  std::optional<TableHeader> header_;
  std::size_t window_ = 0;  // 0: read in blocks
  OwnedWindow mapping_;
  const std::atomic<int>& stop_;       // the host's stop signal, looked at before each record
  const std::atomic<bool>* cutShort_;  // the mapping's flag, or one that never rises
  std::vector<char> buffer_;
  const char* bytes_ = nullptr;  // the bytes at hand: the mapping's or the buffer's
  uint64_t start_ = 0;           // the table offset of bytes_[0]
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  uint64_t recordsStarted_ = 0;
  uint64_t recordStart_ = 0;  // the table offset of the last record's flag
  bool atPhysicalEnd_ = false;
  bool stopped_ = false;
};

static_assert(TableSource<TableFile>);

// The table named on the command line: a host path, or "-" for standard input. Throws
// CommandFailure when it cannot be opened or is a directory.
// A window above 0 maps a regular file named by a path (see TableFile).
TableFile OpenTableFile(const std::string& name, CommandHost& host, std::size_t window = 0);

// "-" as a name in messages, on either side.
std::string TableNameShown(const std::string& name);

// A whole number with a comma every three digits.
std::string WithThousands(unsigned long long value);
// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);

}  // namespace zorbel
