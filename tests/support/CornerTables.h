#pragma once

// Tables that show the conversion's corners, shared by the dialogue's tests and the command
// line's, which must write the same bytes for them.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// Two records of the given length, each of its own byte.
inline DbfTable RecordsOfLength(uint16_t length) {
  DbfTable table;
  table.fields = {{"DATA", 'C', static_cast<uint16_t>(length - 1)}};
  table.records = {std::string(length - 1u, 'a'), std::string(length - 1u, 'b')};
  return table;
}

// A table of no field and no record, as an npm package's tests keep one: 35 bytes, version byte
// 0x0D (no known format), the list's end at byte 32 and a 0 after it, then the end marker.
inline DbfTable NoFieldsOfAnUnknownVersion() {
  DbfTable table;
  table.version = 0x0D;
  table.headerLengthField = 34;
  return table;
}

// A table both forms fail on, and the whole lines the failure leaves in the output.
struct FailingTable {
  const char* name;
  std::string bytes;
  std::string linesLeft;
  bool failsInHeader = false;  // before any record: the command line then opens no output
};

inline void PrintTo(const FailingTable& table, std::ostream* out) {
  *out << table.name;
}

inline std::vector<FailingTable> FailingTables() {
  DbfTable cutShort = SampleTable(3);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";  // a flag and seven of eighteen data bytes
  DbfTable firstCut = SampleTable(0);
  firstCut.endMarker = false;
  firstCut.trailing = " x";
  DbfTable cutAfterOne = SampleTable(1);
  cutAfterOne.endMarker = false;
  cutAfterOne.trailing = " Partial";
  DbfTable zeroLength = SampleTable(2);
  zeroLength.recordLengthField = 0;
  DbfTable tooLong = SampleTable(1);
  tooLong.recordLengthField = 32770;
  const std::string header = SampleTable(2).HeaderBytes();
  DbfTable longHeader = SampleTable(2);
  longHeader.headerLengthField = 2000;
  std::string longHeaderCut = longHeader.HeaderBytes();
  longHeaderCut.resize(1500, ' ');
  return {
      {"RecordCutShort", cutShort.Bytes(), SampleTable(3).ExpectedText()},
      {"FirstRecordCutShort", firstCut.Bytes(), ""},
      {"OneRecordWrittenBeforeTheCut", cutAfterOne.Bytes(), SampleTable(1).ExpectedText()},
      {"RecordLengthZero", zeroLength.Bytes(), "", true},
      {"RecordLengthAbove32768", tooLong.Bytes(), "", true},
      // The largest record that converts is 32,768 bytes long; one more byte fails.
      {"RecordLength32769", RecordsOfLength(32769).Bytes(), "", true},
      {"EndsInsideTheFigures", header.substr(0, 7), "", true},
      {"EndsInsideTheHeaderSkip", header.substr(0, 40), "", true},
      {"EndsInsideALongHeader", longHeaderCut, "", true},
  };
}

}  // namespace zorbel::testing
