#pragma once

// A table read from a host file in large blocks, as the command line and the layout read it.
// It is a TableSource: the table reader takes its header and records from here.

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

  // The records end early once the host has caught a stop signal.
  TableFile(CommandHost& host, OwnedHandle handle, std::string nameShown);

  // The header's figures, once read: the header's and the records' failures name them.
  void Know(const TableHeader& header) { header_ = header; }

  uint8_t CountedByteRead() { return NextHeaderByte(); }
  uint8_t PlainByteRead() { return NextHeaderByte(); }
  bool RecordFollows();
  std::string_view RecordData();

  const std::string& nameShown() const { return nameShown_; }
  uint64_t bytesTaken() const { return bytesRead_ - (end_ - position_); }
  // The size of a regular file; nothing for a pipe, a terminal or a device.
  std::optional<uint64_t> size() const { return size_; }
  const FileFacts& facts() const { return facts_; }
  bool stopped() const { return stopped_; }

 private:
  uint8_t NextHeaderByte();
  // Reads until `wanted` bytes lie after the position, or the file ends; false then.
  bool Hold(std::size_t wanted);

  CommandHost& host_;
  OwnedHandle handle_;
  std::string nameShown_;
  FileFacts facts_;
  std::optional<uint64_t> size_;
  std::optional<TableHeader> header_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  uint64_t bytesRead_ = 0;
  uint64_t recordsStarted_ = 0;
  bool atPhysicalEnd_ = false;
  bool stopped_ = false;
};

static_assert(TableSource<TableFile>);

// The table named on the command line: a host path, or "-" for standard input. Throws
// CommandFailure when it cannot be opened or is a directory.
TableFile OpenTableFile(const std::string& name, CommandHost& host);

// "-" as a name in messages, on either side.
std::string TableNameShown(const std::string& name);

// A whole number with a comma every three digits.
std::string WithThousands(unsigned long long value);
// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);

}  // namespace zorbel
