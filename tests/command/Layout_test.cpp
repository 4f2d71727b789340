#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/CommandFailure.h"
#include "command/LayoutCommand.h"
#include "command/LayoutJson.h"
#include "command/LayoutText.h"
#include "command/TableFile.h"
#include "command/support/GatheringCommandHost.h"
#include "dialogue/support/DialogueFixture.h"
#include "support/DbfTable.h"
#include "table/TableLayout.h"

namespace zorbel {
namespace {

using testing::DbfTable;

// The layout of a table written to the fixture's folder and read through the table reader.
class TableLayoutTest : public DialogueFixture {
 protected:
  TableLayout LayoutOf(const DbfTable& table) { return LayoutOfBytes(table.Bytes()); }
  TableLayout LayoutOfBytes(const std::string& bytes) {
    WriteFile("t.dbf", bytes);
    TableFile file = OpenTableFile("t.dbf", host_);
    return ReadLayoutOf(file);
  }

  GatheringCommandHost host_;
};

DbfTable People() {
  DbfTable table;
  table.year = 116;
  table.month = 10;
  table.day = 26;
  table.languageDriver = 0x03;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}};
  table.records = {"Alice     Paris   ", "Bob       Berlin  ", "Carol     Rome    "};
  return table;
}

TEST_F(TableLayoutTest, TextShowsTheFactsAndOneRowPerField) {
  EXPECT_EQ(LayoutText("people.dbf", LayoutOf(People())),
            "people.dbf: dBASE III, last updated 2016-10-26, code page 1252, 3 records, header "
            "97 bytes, line 18 bytes + CR LF, record 19 bytes with its flag\n"
            "field       type  length  decimals  first  last\n"
            "NAME        C         10         0      1    10\n"
            "CITY        C          8         0     11    18\n");
}

// The line's length is the dialogue's, its end the one the conversion would write.
TEST_F(TableLayoutTest, TheLineEndFollowsTheOption) {
  const struct {
    LineEnd end;
    std::string lengths;
  } cases[] = {
      {LineEnd::kCrLf, "line 18 bytes + CR LF, record 19 bytes with its flag"},
      {LineEnd::kLf, "line 18 bytes + LF, record 19 bytes with its flag"},
      {LineEnd::kNone, "line 18 bytes, no line end, record 19 bytes with its flag"},
  };
  const TableLayout layout = LayoutOf(People());
  for (const auto& c : cases) {
    const std::string text = LayoutText("people.dbf", layout, c.end);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "people.dbf: dBASE III, last updated 2016-10-26, code page 1252, 3 records, header "
              "97 bytes, " +
                  c.lengths);
  }
}

// A file the layout would read as nonsense is refused, as the conversion refuses it.
TEST_F(TableLayoutTest, NoTableIsRefused) {
  WriteFile("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  WriteFile("empty", "");
  for (const std::string name : {"passwd", "empty"}) {
    host_.errors.clear();
    EXPECT_EQ(ShowLayoutOnCommandLine({.table = name}, host_), 1);
    EXPECT_EQ(host_.errors, name == "empty" ? "zorbel: empty: is empty\n"
                                            : "zorbel: passwd: not a dBASE table (version byte "
                                              "0x72)\n");
  }
}

struct FormatCase {
  const char* name;
  DbfTable table;
  std::string versionName;
  std::vector<std::string> rows;  // the field rows of the text
  std::vector<std::string> warnings;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

DbfTable WithVersion(uint8_t version, std::vector<DbfTable::Field> fields) {
  DbfTable table;
  table.version = version;
  table.fields = std::move(fields);
  return table;
}

std::vector<FormatCase> FormatCases() {
  const std::vector<DbfTable::Field> plain = {
      {"ID", 'N', 6}, {"PRICE", 'N', 9, 2}, {"DAY", 'D', 8}};
  const std::vector<std::string> plainRows = {
      "ID          N          6         0      1     6",
      "PRICE       N          9         2      7    15",
      "DAY         D          8         0     16    23",
  };
  std::vector<FormatCase> cases;
  for (const auto& [version, name] : std::vector<std::pair<uint8_t, std::string>>{
           {0x02, "FoxBASE"},
           {0xFB, "FoxBASE"},
           {0x03, "dBASE III"},
           {0x83, "dBASE III with memo"},
           {0x43, "dBASE IV SQL table"},
           {0x63, "dBASE IV SQL system"},
           {0x8B, "dBASE IV with memo"},
           {0xCB, "dBASE IV SQL table with memo"},
           {0x05, "dBASE 5"},
           {0xF5, "FoxPro with memo"},
       }) {
    cases.push_back({"Version", WithVersion(version, plain), name, plainRows, {}});
  }

  // The displacement places the fields, out of their order if it says so; the null flags are a
  // hidden system column, still listed.
  cases.push_back({"VisualFoxPro",
                   WithVersion(0x30, {{"B", 'C', 4, 0, 0, 5},
                                      {"A", 'C', 4, 0, 0, 1},
                                      {"_NullFlags", '0', 1, 0, 0x01, 9}}),
                   "Visual FoxPro",
                   {"B           C          4         0      5     8",
                    "A           C          4         0      1     4",
                    "_NullFlags  0          1         0      9     9  hidden"},
                   {}});
  cases.push_back({"VisualFoxProAutoincrement",
                   WithVersion(0x31, {{"N", 'I', 4}}),
                   "Visual FoxPro with autoincrement",
                   {"N           I          4         0      1     4"},
                   {}});
  cases.push_back({"VisualFoxProVarchar",
                   WithVersion(0x32, {{"V", 'V', 10}}),
                   "Visual FoxPro with varchar",
                   {"V           V         10         0      1    10"},
                   {}});

  const std::string longName = "A_FIELD_NAME_OF_THIRTY_TWO_BYTES";
  cases.push_back({"Dbase7",
                   WithVersion(0x04, {{longName, 'C', 20}, {"N", 'N', 5, 1}}),
                   "dBASE 7",
                   {longName + "  C         20         0      1    20",
                    "N                                 N          5         1     21    25"},
                   {}});
  cases.push_back({"Dbase7WithMemo",
                   WithVersion(0x8C, {{"M", 'M', 10}}),
                   "dBASE 7 with memo",
                   {"M           M         10         0      1    10"},
                   {}});

  cases.push_back({"LongCharacterField",
                   WithVersion(0x03, {{"TEXT", 'C', 300}, {"X", 'C', 1}}),
                   "dBASE III",
                   {"TEXT        C        300         0      1   300",
                    "X           C          1         0    301   301"},
                   {}});

  cases.push_back({"UnknownVersion",
                   WithVersion(0x99, {{"A", 'C', 2}}),
                   "unknown (0x99)",
                   {"A           C          2         0      1     2"},
                   {"version byte 0x99 is not one of the known formats; read as dBASE III"}});

  DbfTable mismatch = WithVersion(0x03, {{"A", 'C', 5}});
  mismatch.recordLengthField = 10;
  cases.push_back({"LengthsDoNotAddUp",
                   mismatch,
                   "dBASE III",
                   {"A           C          5         0      1     5"},
                   {"the field lengths add up to 5, but a record holds 9 bytes after its flag"}});

  // A name ends at its first NUL; its bytes show as their code page 437 glyphs.
  cases.push_back(
      {"NamesEndAtNulAndShowTheirGlyphs",
       WithVersion(0x03, {{std::string("CAF\x90\0XY", 7), 'C', 3}, {"\x82t\xE9", 'C', 2}}),
       "dBASE III",
       {"CAFÉ        C          3         0      1     3",
        "étΘ         C          2         0      4     5"},
       {}});

  DbfTable noEnd = WithVersion(0x03, {{"A", 'C', 2}, {"B", 'C', 2}});
  noEnd.headerLengthField = 32 + 32;  // the list ends at the header length, before its 0x0D
  noEnd.recordLengthField = 3;
  cases.push_back({"ListEndsAtTheHeaderLength",
                   noEnd,
                   "dBASE III",
                   {"A           C          2         0      1     2"},
                   {}});

  // Places from the descriptors hold only when every field lies inside the line and none
  // overlaps another; otherwise each field follows the one before, and a warning says why.
  const std::string runningA = "A           C         10         0      1    10";
  const std::string runningB = "B           C         32         0     11    42";
  const std::string instead = "; the fields are placed one after another instead";
  const struct {
    const char* name;
    uint32_t displacementA, displacementB;
    std::string warning;  // empty: none
  } refused[] = {
      {"DisplacementOfTheLargestInt", 1, 0x7FFFFFFF,
       "field B would fill columns 2,147,483,647 to 2,147,483,678, outside the 42-byte line"},
      {"DisplacementOfAllOnes", 1, 0xFFFFFFFF,
       "field B would fill columns 4,294,967,295 to 4,294,967,326, outside the 42-byte line"},
      {"DisplacementsOfTheNextField", 11, 43,
       "field B would fill columns 43 to 74, outside the 42-byte line"},
      {"DisplacementsThatOverlap", 1, 5,
       "fields A (columns 1 to 10) and B (columns 5 to 36) overlap"},
      {"DisplacementOfTheFlagByte", 0, 11,
       "field A would fill columns 0 to 9, outside the 42-byte line"},
      // A writer that fills no displacement places nothing: the fields follow each other.
      {"NoDisplacements", 0, 0, ""},
  };
  for (const auto& r : refused) {
    std::vector<std::string> warnings;
    if (!r.warning.empty()) warnings.push_back(r.warning + instead);
    cases.push_back({r.name,
                     WithVersion(0x30, {{"A", 'C', 10, 0, 0, r.displacementA},
                                        {"B", 'C', 32, 0, 0, r.displacementB}}),
                     "Visual FoxPro",
                     {runningA, runningB},
                     warnings});
  }
  cases.push_back({"DisplacementsKeptOutOfOrder",
                   WithVersion(0x30, {{"A", 'C', 10, 0, 0, 33}, {"B", 'C', 32, 0, 0, 1}}),
                   "Visual FoxPro",
                   {"A           C         10         0     33    42",
                    "B           C         32         0      1    32"},
                   {}});
  // Running places past the line: the field across its end is shown up to it, the ones after
  // it and the ones of length 0 fill no column and are left out.
  DbfTable overlong = WithVersion(0x03, {{"A", 'C', 10}, {"B", 'N', 10}, {"C", 'C', 5}});
  overlong.recordLengthField = 16;
  cases.push_back({"FieldsPastTheLine",
                   overlong,
                   "dBASE III",
                   {runningA, "B           N         10         0     11    15"},
                   {"the field lengths add up to 25, but a record holds 15 bytes after its flag",
                    "field B would fill columns 11 to 20, past the end of the 15-byte line; it "
                    "is shown up to column 15",
                    "field C fills no column of the 15-byte line; it is left out"}});
  DbfTable empty = WithVersion(0x03, {{"A", 'C', 0}, {"B", 'N', 3}, {"", 'N', 0}});
  cases.push_back({"FieldsOfLengthZero",
                   empty,
                   "dBASE III",
                   {"B           N          3         0      1     3"},
                   {"fields A, (no name) fill no column of the 3-byte line; they are left out"}});
  for (const uint16_t recordLength : {0, 1}) {
    DbfTable noLine = WithVersion(0x30, {{"A", 'C', 2, 0, 0, 1}});
    noLine.recordLengthField = recordLength;
    cases.push_back({recordLength == 0 ? "RecordLengthZero" : "RecordLengthOne",
                     noLine,
                     "Visual FoxPro",
                     {},
                     {"the field lengths add up to 2, but a record holds " +
                          std::to_string(recordLength - 1) + " bytes after its flag",
                      "field A would fill columns 1 to 2, outside the 0-byte line" + instead,
                      "field A fills no column of the 0-byte line; it is left out"}});
  }
  return cases;
}

class FormatTest : public TableLayoutTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, FieldsAndColumnsFromTheDescriptors) {
  const FormatCase& c = GetParam();
  const TableLayout layout = LayoutOf(c.table);
  EXPECT_EQ(layout.versionName, c.versionName);
  EXPECT_EQ(layout.warnings, c.warnings);
  for (const FieldLayout& field : layout.fields) {
    EXPECT_GE(field.first, 1) << field.name;
    EXPECT_LE(field.first, field.last) << field.name;
    EXPECT_LE(field.last, layout.header.DataLength()) << field.name;
  }
  const std::string text = LayoutText("t.dbf", layout);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           if (name == "Version") name += std::to_string(info.index);
                           return name;
                         });

TEST_F(TableLayoutTest, CodePageNotGivenIsSaidSo) {
  const struct {
    uint8_t driver;
    std::optional<int> codePage;
  } cases[] = {{0x00, std::nullopt}, {0x01, 437},          {0x1B, 437},         {0x02, 850},
               {0x37, 850},          {0x03, 1252},         {0x04, 10000},       {0x66, 865},
               {0x7B, 932},          {0x1C, 863},          {0x64, 852},         {0x24, 860},
               {0x65, 866},          {0x7A, 936},          {0x79, 949},         {0x78, 950},
               {0x7C, 874},          {0x67, 861},          {0x6A, 737},         {0x6B, 857},
               {0x7D, 1255},         {0x7E, 1256},         {0x96, 10007},       {0x97, 10029},
               {0x98, 10006},        {0xC8, 1250},         {0xC9, 1251},        {0xCA, 1254},
               {0xCB, 1253},         {0xFF, std::nullopt}, {0x05, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(CodePageOf(c.driver), c.codePage) << int(c.driver);

  DbfTable table = People();
  table.languageDriver = 0;
  const std::string text = LayoutText("t.dbf", LayoutOf(table));
  EXPECT_NE(text.find("2016-10-26, code page not given, 3 records"), std::string::npos) << text;
}

TEST_F(TableLayoutTest, Dbase7DriverByteStillGivesTheCodePage) {
  DbfTable table = WithVersion(0x04, {{"A", 'C', 2}});
  table.languageDriver = 0xC9;
  EXPECT_EQ(LayoutOf(table).codePage, 1251);
}

TEST_F(TableLayoutTest, DateIs1900PlusTheYearByte) {
  DbfTable table = People();
  table.year = 5;
  table.month = 1;
  table.day = 2;
  EXPECT_EQ(LayoutText("t.dbf", LayoutOf(table)).substr(0, 45),
            "t.dbf: dBASE III, last updated 1905-01-02, co");
}

TEST_F(TableLayoutTest, HeaderTooShortForADescriptorListFails) {
  DbfTable table = People();
  table.headerLengthField = 20;
  try {
    LayoutOf(table);
    ADD_FAILURE() << "no failure";
  } catch (const CommandFailure& failure) {
    EXPECT_EQ(failure.name(), "t.dbf");
    EXPECT_STREQ(failure.what(),
                 "the header length field is 20, too short to hold a descriptor list (from byte "
                 "32)");
  }
  DbfTable seven = WithVersion(0x8C, {{"A", 'C', 2}});
  seven.headerLengthField = 60;
  EXPECT_THROW(LayoutOf(seven), CommandFailure);
}

TEST_F(TableLayoutTest, TableEndingInsideItsHeaderFails) {
  try {
    LayoutOfBytes(People().HeaderBytes().substr(0, 50));
    ADD_FAILURE() << "no failure";
  } catch (const CommandFailure& failure) {
    EXPECT_STREQ(failure.what(), "the table ends inside its header (at byte 50 of its 97)");
  }
}

TEST(JsonStringTest, EscapesAndKeepsValidUtf8) {
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("\x01\n\x1F\0", 4), "\"\\u0001\\u000A\\u001F\\u0000\""},
      {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80\""},
      {"bad\xFF", "\"bad\\uFFFD\""},
      {"\xC3", "\"\\uFFFD\""},                        // cut short
      {"\xC0\xAF", "\"\\uFFFD\\uFFFD\""},             // overlong
      {"\xED\xA0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""},  // a surrogate
      {"\x7F", "\"\x7F\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JsonString(c.bytes), c.json) << c.bytes;
}

TEST_F(TableLayoutTest, JsonHoldsTheSameFacts) {
  DbfTable table = People();
  table.recordLengthField = 20;
  EXPECT_EQ(LayoutJson("people \"1\".dbf", LayoutOf(table), LineEnd::kLf),
            "{\n"
            "  \"table\": \"people \\\"1\\\".dbf\",\n"
            "  \"version\": \"dBASE III\",\n"
            "  \"versionByte\": 3,\n"
            "  \"lastUpdate\": \"2016-10-26\",\n"
            "  \"codePage\": 1252,\n"
            "  \"records\": 3,\n"
            "  \"headerLength\": 97,\n"
            "  \"recordLength\": 20,\n"
            "  \"lineLength\": 19,\n"
            "  \"lineEnd\": \"lf\",\n"
            "  \"fields\": [\n"
            "    {\"name\": \"NAME\", \"type\": \"C\", \"length\": 10, \"decimals\": 0, \"first\": "
            "1, \"last\": 10, \"hidden\": false},\n"
            "    {\"name\": \"CITY\", \"type\": \"C\", \"length\": 8, \"decimals\": 0, \"first\": "
            "11, \"last\": 18, \"hidden\": false}\n"
            "  ],\n"
            "  \"warnings\": [\"the field lengths add up to 18, but a record holds 19 bytes after "
            "its flag\"]\n"
            "}\n");
}

}  // namespace
}  // namespace zorbel
