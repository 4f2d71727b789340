#include "table/TableRecognition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/CornerTables.h"
#include "support/DbfTable.h"
#include "support/StringTableSource.h"

// Which headers of a version byte outside the known formats hold together as dBASE III's, on
// the table's bytes alone: the command line's tests show what it does with each.

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

struct HeaderCase {
  const char* name;
  std::string bytes;
  bool holds;
  bool sizeKnown = true;  // the file's size is given, as for a regular file
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.name;
}

DbfTable Unknown(DbfTable table, uint8_t version = 0x99) {
  table.version = version;
  return table;
}

// Three records of 24 bytes after a flag, where the fields add up to 18.
DbfTable LongerRecords() {
  DbfTable table = Unknown(SampleTable(0));
  table.recordLengthField = 25;
  table.records = {std::string(24, 'a'), std::string(24, 'b'), std::string(24, 'c')};
  return table;
}

std::vector<HeaderCase> HeaderCases() {
  std::vector<HeaderCase> cases;
  const auto add = [&cases](const char* name, const DbfTable& table, bool holds,
                            bool sizeKnown = true) {
    cases.push_back({name, table.Bytes(), holds, sizeKnown});
  };
  add("FieldsAndTheirFlag", Unknown(SampleTable(2)), true);
  add("FieldsAndTheirFlagOfAStream", Unknown(SampleTable(2)), true, false);
  add("NoFieldsTheListEndAtByte32", Unknown(DbfTable{}, 0x0D), true);
  add("NoFieldsAndAByteAfterTheListEnd", testing::NoFieldsOfAnUnknownVersion(), true);
  DbfTable backlink = Unknown(SampleTable(2));
  backlink.headerLengthField = 97 + 263;
  add("VisualFoxProsBacklinkAfterTheListEnd", backlink, true);
  DbfTable lineFeed = Unknown(SampleTable(2));
  lineFeed.listEnd = '\x0A';
  add("LineFeedEndsTheList", lineFeed, true);
  DbfTable wide = Unknown(DbfTable{});
  wide.fields = {{"TEXT", 'C', 300}, {"N", 'N', 4}};
  add("CharacterFieldAbove255", wide, true);
  add("RecordsFillTheFile", LongerRecords(), true);
  DbfTable noMarker = LongerRecords();
  noMarker.endMarker = false;
  add("RecordsFillTheFileWithoutTheMarker", noMarker, true);

  add("RecordsFillAStreamOfNoKnownSize", LongerRecords(), false, false);
  DbfTable longer = LongerRecords();
  longer.trailing = "x";
  add("RecordsAndMoreAfterTheMarker", longer, false);
  DbfTable off = Unknown(SampleTable(2));
  off.recordLengthField = 20;
  add("RecordLengthOffTheFields", off, false);
  DbfTable zero = Unknown(DbfTable{});
  zero.recordLengthField = 0;
  add("RecordLengthZero", zero, false);
  DbfTable of32 = Unknown(DbfTable{});
  of32.headerLengthField = 32;
  add("HeaderOf32Bytes", of32, false);
  DbfTable of12 = Unknown(SampleTable(1));
  of12.headerLengthField = 12;
  add("HeaderOf12Bytes", of12, false);
  DbfTable noEnd = Unknown(SampleTable(2));
  noEnd.listEnd = ' ';
  add("NoListEnd", noEnd, false);
  DbfTable twoAfter = Unknown(SampleTable(2));
  twoAfter.headerLengthField = 99;
  add("TwoBytesAfterTheListEnd", twoAfter, false);
  DbfTable farAfter = Unknown(SampleTable(2));
  farAfter.headerLengthField = 97 + 100;
  add("ListEndFarBeforeTheHeadersEnd", farAfter, false);
  DbfTable cut = Unknown(SampleTable(2));
  cut.headerLengthField = 80;
  add("HeaderLengthCutsADescriptor", cut, false);
  DbfTable seven;
  seven.version = 0x04;
  seven.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}};
  std::string sevenBytes = seven.Bytes();
  sevenBytes[0] = '\x44';
  cases.push_back({"Dbase7sDescriptors", sevenBytes, false});
  cases.push_back({"HeaderCutShort", Unknown(SampleTable(2)).Bytes().substr(0, 60), false});
  std::string text;
  while (text.size() < 20000)
    text += "root:x:0:0:root:/root:/bin/bash\r\n";
  cases.push_back({"TextWithCrLf", text, false});
  return cases;
}

class HoldsTogetherTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HoldsTogetherTest, OnlyAHeaderOfDbaseIIIsShape) {
  const HeaderCase& c = GetParam();
  testing::StringTableSource source(c.bytes);
  TableReader reader(source);
  const TableHeader header = reader.ReadHeader();
  // What the opening hands on: the header's bytes, or as many of them as the file holds.
  const std::string headerBytes = c.bytes.substr(0, std::max<std::size_t>(header.headerLength, 12));
  const std::optional<uint64_t> size =
      c.sizeKnown ? std::optional<uint64_t>(c.bytes.size()) : std::nullopt;
  EXPECT_EQ(HoldsTogether(header, headerBytes, size), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Headers, HoldsTogetherTest, ::testing::ValuesIn(HeaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorbel
