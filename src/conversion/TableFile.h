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
#include "host/PlainFiles.h"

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

// A stop signal came while a read or write waited.
struct StopRequested {};

class TableFile {
 public:
  static constexpr std::size_t kBlockSize = 1 << 20;

  // `stop`, when given, ends the records early once it holds a signal number.
  TableFile(PlainFile file, std::string nameShown, const std::atomic<int>* stop);

  // The header's figures, once read: the header's and the records' failures name them.
  void Know(const TableHeader& header) { header_ = header; }

  uint8_t CountedByteRead() { return NextHeaderByte(); }
  uint8_t PlainByteRead() { return NextHeaderByte(); }
  bool RecordFollows();
  std::string_view RecordData();

  const std::string& nameShown() const { return nameShown_; }
  uint64_t bytesTaken() const { return bytesRead_ - (end_ - position_); }
  std::optional<uint64_t> size() const { return size_; }
  const FileIdentity& identity() const { return identity_; }
  bool stopped() const { return stopped_; }

 private:
  uint8_t NextHeaderByte();
  // Reads until `wanted` bytes lie after the position, or the file ends; false then.
  bool Hold(std::size_t wanted);

  PlainFile file_;
  std::string nameShown_;
  const std::atomic<int>* stop_;
  std::optional<uint64_t> size_;
  FileIdentity identity_;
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
// CommandFailure when it cannot be opened.
TableFile OpenTableFile(const std::string& name, const std::atomic<int>* stop);

// "-" as a name in messages, on either side.
std::string TableNameShown(const std::string& name);

// A whole number with a comma every three digits.
std::string WithThousands(unsigned long long value);
// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);

}  // namespace zorbel
