#pragma once

// Tables that show the conversion's corners, shared by the dialogue's tests and the command
// line's, which must write the same bytes for them.

#include <string>

#include "support/DbfTable.h"

namespace zorbel::testing {

// A table whose header-length field is below 12: the copy starts at byte 12, so the rest of the
// header comes out as records. 97 header bytes less 12 are five records of 17.
inline DbfTable ShortHeaderLengthTable() {
  DbfTable table;
  table.fields = {{"A", 'C', 10}, {"B", 'C', 6}};
  table.records = {"0123456789abcdef", "ghijklmnopqrstuv"};
  table.headerLengthField = 0;
  return table;
}

inline std::string ShortHeaderLengthExpected(const DbfTable& table) {
  const std::string bytes = table.Bytes();
  std::string text;
  for (std::size_t start = 12; start + 17 <= bytes.size(); start += 17) {
    text += bytes.substr(start + 1, 16) + "\r\n";
  }
  return text;
}

// Byte 26 in the day, the record count, the record length and inside every record.
inline DbfTable Byte26Table() {
  DbfTable table;
  table.day = 26;
  table.fields = {{"DATA", 'C', 25}};
  for (int i = 0; i < 26; ++i) {
    std::string record(25, static_cast<char>('a' + i % 26));
    record[i % 25] = '\x1A';
    table.records.push_back(record);
  }
  return table;
}

inline DbfTable Count282Table() {
  DbfTable table;
  table.fields = {{"N", 'C', 3}};
  for (int i = 0; i < 282; ++i)
    table.records.push_back(std::to_string(1000 + i).substr(1));
  return table;
}

}  // namespace zorbel::testing
