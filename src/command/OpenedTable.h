#pragma once

// A table named on the command line as the conversion and the layout begin with it: opened, its
// header read whole and checked in one step, the reader at its first record.

#include <cstdint>
#include <string>
#include <string_view>

#include "command/TableFile.h"
#include "platform/CommandHost.h"
#include "table/TableReader.h"

namespace zorbel {

class OpenedTable {
 public:
  // Throws CommandFailure for a table that cannot be opened, is empty, is no table or ends
  // inside its header. A file is judged on its whole header before any of it is read, so that
  // one too short to hold a header is told as no table, not as a table cut short.
  OpenedTable(const std::string& name, CommandHost& host);
  // The reader holds the file: neither moves.
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;

  const TableHeader& header() const { return header_; }
  // From byte 0 up to the header length; bytes 0-11 read as zeros, the figures hold them.
  std::string_view headerBytes() const { return headerBytes_; }
  // A version byte of none of the known formats, on a header that holds together.
  bool versionUnknown() const { return versionUnknown_; }
  TableFile& file() { return file_; }
  const TableFile& file() const { return file_; }

  // Throws CommandFailure for a record length no record can have or no line can hold.
  void CheckRecordLength() { file_.CheckRecordLength(header_.recordLength); }
  // Every record up to the end, once the record length was checked: `take(flag, data)` for each.
  template <typename Take>
  void ReadRecords(Take&& take) {
    reader_.ReadRecords(take);
  }

 private:
  // Makes the next `count` bytes of the header lie at hand, or fails: as a table cut short
  // inside `ofWhat`, or as no table where the version byte is unknown.
  void ExpectHeaderBytes(std::size_t count, const std::string& ofWhat);
  [[noreturn]] void FailsAsNoTable() const;
  [[noreturn]] void Fails(const std::string& words) const;

  TableFile file_;
  TableReader<TableFile> reader_;
  TableHeader header_;
  std::string headerBytes_;
  uint8_t version_ = 0;
  bool versionUnknown_ = false;
};

}  // namespace zorbel
