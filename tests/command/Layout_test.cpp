#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/BesideTable.h"
#include "command/CommandFailure.h"
#include "command/CommandLine.h"
#include "command/LayoutCommand.h"
#include "command/LayoutCopybook.h"
#include "command/LayoutCsv.h"
#include "command/LayoutJson.h"
#include "command/LayoutText.h"
#include "command/LayoutWarningWords.h"
#include "command/LayoutWords.h"
#include "command/OpenedTable.h"
#include "command/support/GatheringCommandHost.h"
#include "dialogue/support/DialogueFixture.h"
#include "support/CornerTables.h"
#include "support/DbfTable.h"
#include "support/FaultyFiles.h"
#include "support/VersionBytes.h"
#include "table/CodePages.h"
#include "table/DeletionFlag.h"
#include "table/TableLayout.h"

namespace zorbel {
namespace {

using testing::DbfTable;

// The layout of a table written to the fixture's folder and read through the table reader, with
// what lies beside it, also where its version byte is of no format the command line takes.
class TableLayoutTest : public DialogueFixture {
 protected:
  TableLayout LayoutOf(const DbfTable& table) { return LayoutOfBytes(table.Bytes()); }
  TableLayout LayoutOfBytes(const std::string& bytes) {
    WriteFile("t.dbf", bytes);
    return LayoutOfNamed("t.dbf", std::nullopt, host_);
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
            "people.dbf: dBASE III, last updated: 2016-10-26, code page: 1252, 3 records, header "
            "97 bytes, record 19 bytes with its flag, lines of 18 bytes + CR LF\n"
            "field       type  length  decimals  first  last  flags   note\n"
            "NAME        C         10         0      1    10  -       -\n"
            "CITY        C          8         0     11    18  -       -\n");
}

// The line's length is the dialogue's, its end the one the conversion would write.
TEST_F(TableLayoutTest, TheLineEndFollowsTheOption) {
  const struct {
    LineEnd end;
    std::string lengths;
  } cases[] = {
      {LineEnd::kCrLf, "lines of 18 bytes + CR LF"},
      {LineEnd::kLf, "lines of 18 bytes + LF"},
      {LineEnd::kNone, "lines of 18 bytes, no line end"},
  };
  const TableLayout layout = LayoutOf(People());
  for (const auto& c : cases) {
    const std::string text = LayoutText("people.dbf", layout, c.end);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "people.dbf: dBASE III, last updated: 2016-10-26, code page: 1252, 3 records, header "
              "97 bytes, record 19 bytes with its flag, " +
                  c.lengths);
  }
}

// A file the layout would read as nonsense is refused, as the conversion refuses it.
TEST_F(TableLayoutTest, NoTableIsRefused) {
  WriteFile("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  WriteFile("empty", "");
  DbfTable noListEnd = People();
  noListEnd.version = 0x99;
  noListEnd.listEnd = ' ';
  WriteFile("unknown", noListEnd.Bytes());
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"passwd", "zorbel: passwd: not a dBASE table (version byte 0x72)\n"},
      {"empty", "zorbel: empty: is empty\n"},
      {"unknown", "zorbel: unknown: not a dBASE table (version byte 0x99)\n"},
  };
  for (const auto& c : cases) {
    host_.errors.clear();
    EXPECT_EQ(ShowLayoutOnCommandLine({.tables = {c.name}}, host_), 1);
    EXPECT_EQ(host_.errors, c.said);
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
      "ID          N          6         0      1     6  -       -",
      "PRICE       N          9         2      7    15  -       -",
      "DAY         D          8         0     16    23  -       -",
  };
  std::vector<FormatCase> cases;
  // Each in its own descriptors: Visual FoxPro's places, dBASE 7's 48 bytes.
  for (const testing::DocumentedVersion& version : testing::kDocumentedVersions)
    cases.push_back({"Version", WithVersion(version.byte, plain), version.name, plainRows, {}});

  // The displacement places the fields, out of their order if it says so; the null flags are a
  // hidden system column, still listed.
  const auto binaryBytes = [](const std::string& fields, int lineLength) {
    return fields + " binary bytes, which may be CR or LF: read each line by its length, " +
           std::to_string(lineLength) +
           " bytes and its end, not up to a line end (--line-end=none writes the records alone)";
  };
  cases.push_back({"VisualFoxPro",
                   WithVersion(0x30, {{"B", 'C', 4, 0, 0, 5},
                                      {"A", 'C', 4, 0, 0, 1},
                                      {"_NullFlags", '0', 1, 0, 0x01, 9}}),
                   "Visual FoxPro",
                   {"B           C          4         0      5     8  -       -",
                    "A           C          4         0      1     4  -       -",
                    "_NullFlags  0          1         0      9     9  hidden  binary"},
                   {binaryBytes("field _NullFlags holds", 9)}});
  cases.push_back({"VisualFoxProAutoincrement",
                   WithVersion(0x31, {{"N", 'I', 4}}),
                   "Visual FoxPro with autoincrement",
                   {"N           I          4         0      1     4  -       binary"},
                   {binaryBytes("field N holds", 4)}});
  // A varchar shorter than its field keeps its length in its last byte.
  cases.push_back({"VisualFoxProVarchar",
                   WithVersion(0x32, {{"V", 'V', 10}, {"W", 'V', 4}}),
                   "Visual FoxPro with varchar",
                   {"V           V         10         0      1    10  -       -",
                    "W           V          4         0     11    14  -       -"},
                   {binaryBytes("fields V, W hold", 14)}});

  const std::string longName = "A_FIELD_NAME_OF_THIRTY_TWO_BYTES";
  cases.push_back(
      {"Dbase7",
       WithVersion(0x04, {{longName, 'C', 20}, {"N", 'N', 5, 1}}),
       "dBASE 7",
       {longName + "  C         20         0      1    20  -       -",
        "N                                 N          5         1     21    25  -       -"},
       {}});
  cases.push_back({"Dbase7WithMemo",
                   WithVersion(0x8C, {{"M", 'M', 10}}),
                   "dBASE 7 with memo",
                   {"M           M         10         0      1    10  -       memo-block: the "
                    "number in digits of its text's block in t.dbt, which is missing"},
                   {}});

  cases.push_back({"LongCharacterField",
                   WithVersion(0x03, {{"TEXT", 'C', 300}, {"X", 'C', 1}}),
                   "dBASE III",
                   {"TEXT        C        300         0      1   300  -       -",
                    "X           C          1         0    301   301  -       -"},
                   {}});

  cases.push_back({"UnknownVersion",
                   WithVersion(0x99, {{"A", 'C', 2}}),
                   "unknown (0x99)",
                   {"A           C          2         0      1     2  -       -"},
                   {"version byte 0x99 is not one of the known formats; read as dBASE III"}});

  DbfTable mismatch = WithVersion(0x03, {{"A", 'C', 5}});
  mismatch.recordLengthField = 10;
  cases.push_back({"LengthsDoNotAddUp",
                   mismatch,
                   "dBASE III",
                   {"A           C          5         0      1     5  -       -"},
                   {"the field lengths add up to 5, but a record holds 9 bytes after its flag"}});

  // A name ends at its first NUL; without a code page its bytes show as their code page 437
  // glyphs.
  cases.push_back(
      {"NamesEndAtNulAndShowTheirGlyphs",
       WithVersion(0x03, {{std::string("CAF\x90\0XY", 7), 'C', 3}, {"\x82t\xE9", 'C', 2}}),
       "dBASE III",
       {"CAFÉ        C          3         0      1     3  -       -",
        "étΘ         C          2         0      4     5  -       -"},
       {"no code page is given; the field names are read as code page 437"}});

  DbfTable noEnd = WithVersion(0x03, {{"A", 'C', 2}, {"B", 'C', 2}});
  noEnd.headerLengthField = 32 + 32;  // the list ends at the header length, before its 0x0D
  noEnd.recordLengthField = 3;
  cases.push_back({"ListEndsAtTheHeaderLength",
                   noEnd,
                   "dBASE III",
                   {"A           C          2         0      1     2  -       -"},
                   {}});

  // Places from the descriptors hold only when every field lies inside the line and none
  // overlaps another; otherwise each field follows the one before, and a warning says why.
  const std::string runningA = "A           C         10         0      1    10  -       -";
  const std::string runningB = "B           C         32         0     11    42  -       -";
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
      {"DisplacementsSharingOneColumn", 1, 10,
       "fields A (columns 1 to 10) and B (columns 10 to 41) overlap"},
      {"DisplacementOneColumnPastTheLine", 1, 12,
       "field B would fill columns 12 to 43, outside the 42-byte line"},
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
                   {"A           C         10         0     33    42  -       -",
                    "B           C         32         0      1    32  -       -"},
                   {}});
  // Running places past the 15-byte line: the field across its end is shown up to it, the ones
  // after it fill no column and are left out, also where it is by a single column; so are the
  // ones of length 0.
  const std::string lengths = "the field lengths add up to ";
  const std::string recordHolds = ", but a record holds 15 bytes after its flag";
  const std::string bPastTheLine =
      ", past the end of the 15-byte line; it is shown up to column 15";
  const std::string cLeftOut = "field C fills no column of the 15-byte line; it is left out";
  const struct {
    const char* name;
    std::vector<DbfTable::Field> fields;
    std::string rowB;
    std::vector<std::string> warnings;
  } pastTheLine[] = {
      {"FieldsPastTheLine",
       {{"A", 'C', 10}, {"B", 'N', 10}, {"C", 'C', 5}},
       "B           N         10         0     11    15  -       -",
       {lengths + "25" + recordHolds, "field B would fill columns 11 to 20" + bPastTheLine,
        cLeftOut}},
      {"FieldEndingOneColumnPastTheLine",
       {{"A", 'C', 10}, {"B", 'N', 6}},
       "B           N          6         0     11    15  -       -",
       {lengths + "16" + recordHolds, "field B would fill columns 11 to 16" + bPastTheLine}},
      {"FieldBeginningOneColumnPastTheLine",
       {{"A", 'C', 10}, {"B", 'N', 5}, {"C", 'C', 3}},
       "B           N          5         0     11    15  -       -",
       {lengths + "18" + recordHolds, cLeftOut}},
  };
  for (const auto& p : pastTheLine) {
    DbfTable table = WithVersion(0x03, p.fields);
    table.recordLengthField = 16;
    cases.push_back({p.name, table, "dBASE III", {runningA, p.rowB}, p.warnings});
  }
  DbfTable empty = WithVersion(0x03, {{"A", 'C', 0}, {"B", 'N', 3}, {"", 'N', 0}});
  cases.push_back({"FieldsOfLengthZero",
                   empty,
                   "dBASE III",
                   {"B           N          3         0      1     3  -       -"},
                   {"fields A, (no name) fill no column of the 3-byte line; they are left out"}});
  for (const uint16_t recordLength : {0, 1}) {
    DbfTable noLine = WithVersion(0x30, {{"A", 'C', 2, 0, 0, 1}});
    noLine.recordLengthField = recordLength;
    cases.push_back(
        {recordLength == 0 ? "RecordLengthZero" : "RecordLengthOne",
         noLine,
         "Visual FoxPro",
         {},
         // A record length of 0 is told in the conversion's words.
         {recordLength == 0 ? "the record length field is 0: a record holds at least its flag byte"
                            : "the field lengths add up to 2, but a record holds 0 bytes after its "
                              "flag",
          "field A would fill columns 1 to 2, outside the 0-byte line" + instead,
          "field A fills no column of the 0-byte line; it is left out"}});
  }
  return cases;
}

class FormatTest : public TableLayoutTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, FieldsAndColumnsFromTheDescriptors) {
  const FormatCase& c = GetParam();
  const TableLayout layout = LayoutOf(c.table);
  EXPECT_EQ(VersionShown(layout), c.versionName);
  EXPECT_EQ(WarningsWords(layout.warnings), c.warnings);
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
  EXPECT_NE(text.find("2016-10-26, code page: not given, 3 records"), std::string::npos) << text;
}

TEST_F(TableLayoutTest, Dbase7DriverByteStillGivesTheCodePage) {
  DbfTable table = WithVersion(0x04, {{"A", 'C', 2}});
  table.languageDriver = 0xC9;
  EXPECT_EQ(LayoutOf(table).codePage, 1251);
}

// The year byte as two digits; bytes that are no date are said to be none.
TEST_F(TableLayoutTest, DateOfTwoDigitsOrNotGiven) {
  const struct {
    uint8_t year, month, day;
    std::string text;
    std::string json;
  } cases[] = {
      {5, 1, 2, "last updated: 2005-01-02,", "\"lastUpdate\": \"2005-01-02\","},
      {95, 1, 2, "last updated: 1995-01-02,", "\"lastUpdate\": \"1995-01-02\","},
      {0, 0, 0, "last updated: not given,", "\"lastUpdate\": null,"},
      {126, 2, 30, "last updated: not given,", "\"lastUpdate\": null,"},
  };
  for (const auto& c : cases) {
    DbfTable table = People();
    table.year = c.year;
    table.month = c.month;
    table.day = c.day;
    const TableLayout layout = LayoutOf(table);
    EXPECT_NE(LayoutText("t.dbf", layout).find(c.text), std::string::npos) << c.text;
    EXPECT_NE(LayoutJson("t.dbf", layout).find(c.json), std::string::npos) << c.json;
  }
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
  // Too short for dBASE 7's list, and no list of 32-byte descriptors either.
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
            "  \"encoding\": \"CP1252\",\n"
            "  \"codePageFrom\": \"language-driver\",\n"
            "  \"records\": 3,\n"
            "  \"headerLength\": 97,\n"
            "  \"recordLength\": 20,\n"
            "  \"lineLength\": 19,\n"
            "  \"lineEnd\": \"lf\",\n"
            "  \"memoFile\": null,\n"
            "  \"fields\": [\n"
            "    {\"name\": \"NAME\", \"type\": \"C\", \"length\": 10, \"decimals\": 0, \"first\": "
            "1, \"last\": 10, \"hidden\": false, \"note\": null},\n"
            "    {\"name\": \"CITY\", \"type\": \"C\", \"length\": 8, \"decimals\": 0, \"first\": "
            "11, \"last\": 18, \"hidden\": false, \"note\": null}\n"
            "  ],\n"
            "  \"warnings\": [\"the field lengths add up to 18, but a record holds 19 bytes after "
            "its flag\"]\n"
            "}\n");
}

}  // namespace
}  // namespace zorbel

namespace zorbel {
namespace {

// The printed forms run on the command line, standard output a file of the fixture's folder.
class LayoutCommandTest : public TableLayoutTest {
 protected:
  int Run(std::vector<std::string_view> arguments) {
    const int out = open(PathOf("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(out, 0);
    host_.standardOutput = out;
    const int status = RunCommandLine(arguments, host_);
    close(out);
    return status;
  }
};

TEST_F(LayoutCommandTest, SeveralTablesEachInTurnAndTheFailedOnesTold) {
  WriteFile("a.dbf", People().Bytes());
  DbfTable other;
  other.fields = {{"ID", 'N', 4}};
  WriteFile("b.dbf", other.Bytes());
  WriteFile("cut.dbf", People().HeaderBytes().substr(0, 40));

  EXPECT_EQ(Run({"--layout", "a.dbf", "missing.dbf", "b.dbf"}), 1);
  const std::string a = LayoutText("a.dbf", LayoutOf(People()));
  const std::string b = LayoutText("b.dbf", LayoutOf(other));
  EXPECT_EQ(ReadFile("stdout"), a + "\n" + b);
  EXPECT_EQ(host_.errors.find("zorbel: missing.dbf: "), 0u) << host_.errors;

  host_.errors.clear();
  EXPECT_EQ(Run({"--layout", "--json", "cut.dbf", "a.dbf", "b.dbf"}), 1);
  std::string aJson = LayoutJson("a.dbf", LayoutOf(People()));
  std::string bJson = LayoutJson("b.dbf", LayoutOf(other));
  aJson.pop_back();
  bJson.pop_back();
  EXPECT_EQ(ReadFile("stdout"), "[\n" + aJson + ",\n" + bJson + "\n]\n");
  EXPECT_EQ(host_.errors,
            "zorbel: cut.dbf: the table ends inside its header (at byte 40 of its 97)\n");

  // Every table failed, also a table named alone: an empty array; all fine: status 0.
  EXPECT_EQ(Run({"--layout", "--json", "cut.dbf", "missing.dbf"}), 1);
  EXPECT_EQ(ReadFile("stdout"), "[]\n");
  EXPECT_EQ(Run({"--layout", "--json", "cut.dbf"}), 1);
  EXPECT_EQ(ReadFile("stdout"), "[]\n");
  EXPECT_EQ(Run({"--layout", "--json", "a.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"), LayoutJson("a.dbf", LayoutOf(People())));
  EXPECT_EQ(Run({"--layout", "a.dbf", "b.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"), a + "\n" + b);
}

// A version byte of no known format on a header that holds together: described, with the
// warning on standard error and in the JSON.
TEST_F(LayoutCommandTest, UnknownVersionByteOnASoundHeaderIsDescribed) {
  WriteFile("empty.dbf", testing::NoFieldsOfAnUnknownVersion().Bytes());
  const std::string warning =
      "version byte 0x0D is not one of the known formats; read as dBASE III";
  EXPECT_EQ(Run({"--layout", "empty.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"),
            "empty.dbf: unknown (0x0D), last updated: 2026-12-22, code page: not given, 0 "
            "records, header 34 bytes, record 1 byte with its flag, lines of 0 bytes + CR LF\n"
            "field       type  length  decimals  first  last  flags   note\n");
  EXPECT_EQ(host_.errors, "zorbel: empty.dbf: warning: " + warning + "\n");

  host_.errors.clear();
  EXPECT_EQ(Run({"--layout", "--json", "empty.dbf"}), 0);
  const std::string json = ReadFile("stdout");
  EXPECT_NE(json.find("  \"version\": \"unknown (0x0D)\",\n  \"versionByte\": 13,\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("  \"fields\": [],\n  \"warnings\": [\"" + warning + "\"]\n"),
            std::string::npos)
      << json;
  EXPECT_EQ(host_.errors, "zorbel: empty.dbf: warning: " + warning + "\n");
}

// The null flags, a system column of raw bytes, are no column of the schema.
TEST_F(LayoutCommandTest, CsvIsASchemaOfTheColumnsInTheLine) {
  DbfTable table;
  table.version = 0x30;
  table.languageDriver = 0x03;
  table.recordLengthField = 1 + 4 + 6 + 1 + 3;  // the last field reaches past the line
  table.fields = {{"PLAIN", 'C', 4},
                  {"A,\"B\"", 'N', 6, 2},
                  {"_NullFlags", '0', 1, 0, 0x01},
                  {"STRA\xDF"
                   "E",
                   'C', 5}};
  WriteFile("t.dbf", table.Bytes());
  EXPECT_EQ(Run({"--layout", "--csv", "t.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"),
            "column,start,length,type,decimals\n"
            "PLAIN,1,4,C,0\n"
            "\"A,\"\"B\"\"\",5,6,N,2\n"
            "STRAßE,12,3,C,0\n");
}

// The code page of a table that does not say it, from the code page file beside it, or from
// the option over everything, for a mislabelled table: the text, the JSON and the CSV follow it,
// and the names are decoded in it.
TEST_F(LayoutCommandTest, CodePageFromTheCpgFileOrTheOption) {
  const std::string utf8 =
      "STRA\xC3\x9F"
      "E";
  const std::string cp1252 =
      "STRA\xDF"
      "E";
  const std::string tryHelp = "\nTry 'zorbel --help'.\n";
  const struct {
    const char* name;
    uint8_t driver;
    std::string fieldName;
    std::string cpgFile;  // empty: none
    std::string cpgText;
    std::vector<std::string_view> options;
    std::string shown;  // after "code page: " in the text
    std::string json;   // the JSON's codePage, encoding and codePageFrom
    std::string errors;
  } cases[] = {
      {"CpgOnly",
       0,
       utf8,
       "t.cpg",
       "UTF-8\r\n",
       {},
       "65001 (UTF-8) from t.cpg",
       "65001, \"UTF-8\", \"cpg-file\"",
       ""},
      {"CpgOfAnotherCase",
       0,
       "\xC8\xEC\xFF",
       "t.CPG",
       "ANSI 1251",
       {},
       "1251 from t.CPG",
       "1251, \"CP1251\", \"cpg-file\"",
       ""},
      {"ByteOnly", 0x03, cp1252, "", "", {}, "1252", "1252, \"CP1252\", \"language-driver\"", ""},
      {"Both",
       0x03,
       cp1252,
       "t.cpg",
       "UTF-8",
       {},
       "1252",
       "1252, \"CP1252\", \"language-driver\"",
       "zorbel: t.dbf: warning: t.cpg names UTF-8, the language driver code page 1252, which is "
       "taken; --code-page chooses either\n"},
      {"OptionOverBoth",
       0x03,
       utf8,
       "t.cpg",
       "1251",
       {"--code-page=UTF-8"},
       "65001 (UTF-8) from --code-page",
       "65001, \"UTF-8\", \"option\"",
       ""},
      {"OptionByANameOfNoNumber",
       0,
       "\xE9\xCD\xD1",
       "",
       "",
       {"--code-page", "koi8-r"},
       "koi8-r from --code-page",
       "null, \"koi8-r\", \"option\"",
       ""},
      {"CpgNotUnderstood",
       0,
       "NAME",
       "t.cpg",
       "something else",
       {},
       "not given",
       "null, null, null",
       "zorbel: t.dbf: warning: t.cpg names no code page known here ('something else'); it is "
       "not used\n"},
      {"NoneOfTheThree", 0, "NAME", "", "", {}, "not given", "null, null, null", ""},
  };
  for (const auto& c : cases) {
    for (const char* name : {"t.cpg", "t.CPG"})
      std::filesystem::remove(name);
    if (!c.cpgFile.empty()) WriteFile(c.cpgFile, c.cpgText);
    DbfTable table;
    table.languageDriver = c.driver;
    table.fields = {{c.fieldName, 'C', 6}};
    WriteFile("t.dbf", table.Bytes());
    std::vector<std::string_view> arguments = {"--layout"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("t.dbf");
    const std::string decoded = c.fieldName == "NAME"   ? "NAME"
                                : c.fieldName[0] == 'S' ? "STRAßE"
                                                        : "Имя";

    host_.errors.clear();
    EXPECT_EQ(Run(arguments), 0) << c.name;
    const std::string text = ReadFile("stdout");
    EXPECT_NE(text.find(", code page: " + c.shown + ", 0 records"), std::string::npos)
        << c.name << "\n"
        << text;
    EXPECT_NE(text.find("\n" + decoded + " "), std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(host_.errors, c.errors) << c.name;

    arguments.insert(arguments.begin() + 1, "--json");
    EXPECT_EQ(Run(arguments), 0) << c.name;
    // The three members one after another, from the case's "a, b, c".
    std::string members = c.json;
    const std::size_t second = members.find(", ");
    const std::size_t third = members.find(", ", second + 2);
    members.replace(third, 2, ",\n  \"codePageFrom\": ");
    members.replace(second, 2, ",\n  \"encoding\": ");
    const std::string json = ReadFile("stdout");
    EXPECT_NE(json.find("\n  \"codePage\": " + members + ",\n  \"records\""), std::string::npos)
        << c.name << "\n"
        << json;

    arguments[1] = "--csv";
    EXPECT_EQ(Run(arguments), 0) << c.name;
    EXPECT_EQ(ReadFile("stdout"), "column,start,length,type,decimals\n" + decoded + ",1,6,C,0\n")
        << c.name;
  }

  // A name iconv does not know, or one of no form, is a usage error before anything is read;
  // so is the option with a conversion, which copies the bytes in whatever code page they are.
  const struct {
    std::vector<std::string_view> arguments;
    std::string errors;
  } refused[] = {
      {{"--layout", "--code-page=NO-SUCH-CODE", "t.dbf"},
       "zorbel: --code-page takes a code page number or a name iconv knows, not "
       "'NO-SUCH-CODE'" +
           tryHelp},
      {{"--layout", "--code-page", "two words", "t.dbf"},
       "zorbel: --code-page takes a code page number or a name iconv knows, not 'two words'" +
           tryHelp},
      {{"--layout", "--code-page=", "t.dbf"},
       "zorbel: --code-page takes a code page number or a name iconv knows, not ''" + tryHelp},
      {{"--code-page=1252", "t.dbf", "out.txt"},
       "zorbel: --code-page goes with --layout" + tryHelp},
  };
  for (const auto& r : refused) {
    host_.errors.clear();
    EXPECT_EQ(Run(r.arguments), 2) << r.errors;
    EXPECT_EQ(host_.errors, r.errors);
    EXPECT_EQ(ReadFile("stdout"), "");
    EXPECT_FALSE(Exists("out.txt"));
  }
}

// A code page file that cannot be read is told where it would serve, and ignored beside a
// language driver that gives the code page; standard input has none beside it.
TEST_F(LayoutCommandTest, CpgFileThatCannotBeReadOrBesideStandardInput) {
  FaultyFiles faulty;
  faulty.openError = EACCES;
  faulty.onlyPath = "t.cpg";
  host_.UseFiles(faulty);
  WriteFile("t.cpg", "1251");
  for (const uint8_t driver : {0x00, 0x03}) {
    DbfTable table;
    table.languageDriver = driver;
    table.fields = {{"NAME", 'C', 4}};
    WriteFile("t.dbf", table.Bytes());
    host_.errors.clear();
    EXPECT_EQ(Run({"--layout", "t.dbf"}), 0);
    EXPECT_EQ(host_.errors,
              driver == 0
                  ? "zorbel: t.dbf: warning: t.cpg cannot be read (permission denied); it is not "
                    "used\n"
                  : "");
  }
  host_.UseFiles(host_.files);

  DbfTable table;
  table.fields = {{"NAME", 'C', 4}};
  WriteFile("-.dbf", table.Bytes());
  WriteFile("-.cpg", "1251");
  host_.standardInput = open("-.dbf", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(Run({"--layout", "-"}), 0);
  close(host_.standardInput);
  EXPECT_NE(ReadFile("stdout").find(", code page: not given, "), std::string::npos)
      << ReadFile("stdout");
}

// Every spelling of the extension beside the table's name, its own case first.
TEST(BesideTableTest, NamesInEveryCaseOfTheExtension) {
  const struct {
    std::string table;
    std::vector<std::string> first;  // the first names, in order
    PathStyle style = PathStyle::kOneTree;
  } cases[] = {
      {"t.dbf", {"t.cpg", "t.CPG", "t.Cpg", "t.cPg"}},
      {"T.DBF", {"T.CPG", "T.cpg", "T.Cpg"}},
      {"dir.x/T.Dbf", {"dir.x/T.cpg", "dir.x/T.CPG"}},
      {"dir.x/table", {"dir.x/table.cpg", "dir.x/table.CPG"}},
      {"a.b.dbf", {"a.b.cpg"}},
      // A folder's dot is no extension, whichever separator ends the folder.
      {"C:\\v1.2\\cust", {"C:\\v1.2\\cust.cpg"}, PathStyle::kDrives},
      {"C:v1.2", {"C:v1.cpg"}, PathStyle::kDrives},
      {"D:x.y\\T.DBF", {"D:x.y\\T.CPG"}, PathStyle::kDrives},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> names = NamesBeside(c.table, "cpg", c.style);
    EXPECT_EQ(names.size(), 8u) << c.table;
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 8u) << c.table;
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.first.size()), c.first)
        << c.table;
  }
}

// A name is quoted where a CSV reader would split it or trim its blanks; inner blanks keep it
// plain.
TEST(LayoutCsvTest, NamesAreQuotedWhereAReaderWouldSplitOrTrimThem) {
  const struct {
    std::string name;
    std::string cell;
  } cases[] = {
      {"PLAIN", "PLAIN"},       {"IN SIDE", "IN SIDE"}, {" LEAD", "\" LEAD\""},
      {"TRAIL ", "\"TRAIL \""}, {"A,B", "\"A,B\""},     {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
      {"CR\r", "\"CR\r\""},     {"LF\n", "\"LF\n\""},
  };
  for (const auto& c : cases) {
    TableLayout layout;
    layout.fields.push_back({.name = c.name, .type = 'C', .length = 3, .first = 1, .last = 3});
    EXPECT_EQ(LayoutCsv(layout), "column,start,length,type,decimals\n" + c.cell + ",1,3,C,0\n")
        << c.name;
  }
}

// A memo field's row says what its bytes hold and which file beside the table holds its text:
// the format's own extension first, in any case, or the first looked for when none lies there.
TEST_F(LayoutCommandTest, NotesOnFieldsThatAreNotText) {
  const std::string digits = "memo-block: the number in digits of its text's block in ";
  const std::string binary = "memo-block: the 4-byte binary number of its text's block in ";
  const struct {
    uint8_t version;
    std::vector<std::string> beside;  // files; a name ending in / is a folder
    std::string note;
    std::string memoJson;
  } cases[] = {
      {0x30, {}, binary + "t.fpt, which is missing", "{\"name\": \"t.fpt\", \"found\": false}"},
      {0x30, {"t.fpt"}, binary + "t.fpt", "{\"name\": \"t.fpt\", \"found\": true}"},
      {0x30, {"t.FpT"}, binary + "t.FpT", "{\"name\": \"t.FpT\", \"found\": true}"},
      {0x30, {"t.dbt", "t.smt"}, binary + "t.dbt", "{\"name\": \"t.dbt\", \"found\": true}"},
      {0x30,
       {"t.fpt/"},
       binary + "t.fpt, which is missing",
       "{\"name\": \"t.fpt\", \"found\": false}"},
      {0x83, {"t.DBT"}, digits + "t.DBT", "{\"name\": \"t.DBT\", \"found\": true}"},
      {0x83, {"t.SMT"}, digits + "t.SMT", "{\"name\": \"t.SMT\", \"found\": true}"},
      {0x8B, {}, digits + "t.dbt, which is missing", "{\"name\": \"t.dbt\", \"found\": false}"},
  };
  for (const auto& c : cases) {
    const std::string trace = "version " + std::to_string(c.version) + ", " +
                              (c.beside.empty() ? "nothing" : c.beside[0]) + " beside";
    std::filesystem::remove_all("t.fpt");
    for (const char* name : {"t.fpt", "t.FpT", "t.dbt", "t.smt", "t.DBT", "t.SMT"})
      std::filesystem::remove(name);
    for (const std::string& name : c.beside) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(name);
      } else {
        WriteFile(name, "");
      }
    }
    DbfTable table;
    table.version = c.version;
    const int memoLength = c.version == 0x30 ? 4 : 10;
    table.fields = {{"MEMO", 'M', static_cast<uint16_t>(memoLength)}, {"NAME", 'C', 3}};
    const TableLayout layout = LayoutOf(table);
    const std::string text = LayoutText("t.dbf", layout);
    const std::string row =
        "MEMO        M  " + std::string(memoLength == 4 ? "        4" : "       10") +
        "         0      1  " + (memoLength == 4 ? "   4" : "  10") + "  -       " + c.note + "\n";
    EXPECT_NE(text.find(row), std::string::npos) << trace << "\n" << text;
    const std::string json = LayoutJson("t.dbf", layout);
    EXPECT_NE(json.find("\n  \"memoFile\": " + c.memoJson + ",\n"), std::string::npos)
        << trace << "\n"
        << json;
    EXPECT_NE(json.find("\"hidden\": false, \"note\": \"memo-block\"}"), std::string::npos) << json;
  }

  // Beside standard input no file is looked for; a table without memo fields has no memo file.
  DbfTable memo;
  memo.version = 0x83;
  memo.fields = {{"MEMO", 'M', 10}};
  WriteFile("stdin.dbf", memo.Bytes());
  host_.standardInput = open("stdin.dbf", O_RDONLY | O_CLOEXEC);
  const TableLayout fromInput = LayoutOfNamed("-", std::nullopt, host_);
  close(host_.standardInput);
  EXPECT_NE(LayoutText("standard input", fromInput)
                .find(digits + "a memo file (none lies beside standard input)\n"),
            std::string::npos);
  EXPECT_NE(LayoutJson("standard input", fromInput)
                .find("\"memoFile\": {\"name\": null, \"found\": false},"),
            std::string::npos);

  DbfTable plain;
  plain.version = 0x30;
  plain.fields = {{"WHEN", 'T', 8}, {"NAME", 'C', 3}};
  const TableLayout layout = LayoutOf(plain);
  const std::string text = LayoutText("t.dbf", layout);
  EXPECT_NE(text.find("WHEN        T          8         0      1     8  -       binary\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("NAME        C          3         0      9    11  -       -\n"),
            std::string::npos)
      << text;
  EXPECT_NE(LayoutJson("t.dbf", layout).find("\"memoFile\": null,"), std::string::npos);
}

// With the flag, every form shows it as the line's first column and the fields one column on.
TEST_F(LayoutCommandTest, WithTheFlagItIsTheFirstColumn) {
  WriteFile("people.dbf", People().Bytes());
  EXPECT_EQ(Run({"--layout", "--with-flag", "people.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"),
            "people.dbf: dBASE III, last updated: 2016-10-26, code page: 1252, 3 records, header "
            "97 bytes, record 19 bytes with its flag, lines of 19 bytes + CR LF\n"
            "field       type  length  decimals  first  last  flags   note\n"
            "_DELETED    C          1         0      1     1  -       deletion-flag\n"
            "NAME        C         10         0      2    11  -       -\n"
            "CITY        C          8         0     12    19  -       -\n");
  EXPECT_EQ(Run({"--layout", "--with-flag", "--csv", "people.dbf"}), 0);
  EXPECT_EQ(ReadFile("stdout"),
            "column,start,length,type,decimals\n"
            "_DELETED,1,1,C,0\n"
            "NAME,2,10,C,0\n"
            "CITY,12,8,C,0\n");
  EXPECT_EQ(Run({"--layout", "--with-flag", "--json", "--line-end=none", "people.dbf"}), 0);
  const std::string json = ReadFile("stdout");
  for (const std::string member :
       {"\"recordLength\": 19,\n  \"lineLength\": 19,\n  \"lineEnd\": \"none\",\n",
        "{\"name\": \"_DELETED\", \"type\": \"C\", \"length\": 1, \"decimals\": 0, \"first\": 1, "
        "\"last\": 1, \"hidden\": false, \"note\": \"deletion-flag\"},\n",
        "{\"name\": \"CITY\", \"type\": \"C\", \"length\": 8, \"decimals\": 0, \"first\": 12, "
        "\"last\": 19, \"hidden\": false, \"note\": null}\n"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member << json;
  }
  EXPECT_EQ(host_.errors, "");
}

// The copybook form: one table, standard output holding it alone; a table that fails, or whose
// lines hold no byte, is told with status 1 and nothing on standard output.
TEST_F(LayoutCommandTest, CopybookOfOneTableItsFailuresTold) {
  WriteFile("people.dbf", People().Bytes());
  DbfTable flagAlone;
  flagAlone.recordLengthField = 1;
  WriteFile("flag.dbf", flagAlone.Bytes());
  WriteFile("cut.dbf", People().HeaderBytes().substr(0, 40));

  EXPECT_EQ(Run({"--layout", "--copybook", "--with-flag", "--line-end=lf", "people.dbf"}), 0);
  TableLayout layout = LayoutOf(People());
  ShowFlagFirst(layout);
  EXPECT_EQ(ReadFile("stdout"), LayoutCopybook("people.dbf", layout, LineEnd::kLf));
  EXPECT_EQ(host_.errors, "");

  const struct {
    std::vector<std::string_view> arguments;
    std::string errors;
  } failures[] = {
      {{"--layout", "--copybook", "missing.dbf"}, "zorbel: missing.dbf: no such file\n"},
      {{"--layout", "--copybook", "cut.dbf"},
       "zorbel: cut.dbf: the table ends inside its header (at byte 40 of its 97)\n"},
      {{"--layout", "--copybook", "--line-end=none", "flag.dbf"},
       "zorbel: flag.dbf: its lines hold no byte, which no COBOL record describes\n"},
  };
  for (const auto& f : failures) {
    host_.errors.clear();
    EXPECT_EQ(Run(f.arguments), 1) << f.errors;
    EXPECT_EQ(host_.errors, f.errors);
    EXPECT_EQ(ReadFile("stdout"), "") << f.errors;
  }
  // With the flag, or a line end, a record of its flag alone has a line to describe.
  const std::string record = "       01  FLAG.\n";
  EXPECT_EQ(Run({"--layout", "--copybook", "--with-flag", "--line-end=none", "flag.dbf"}), 0);
  EXPECT_NE(ReadFile("stdout").find(record + "      *    the record's flag byte: * deleted, "
                                             "blank kept\n           05  DELETED "),
            std::string::npos)
      << ReadFile("stdout");
  EXPECT_EQ(Run({"--layout", "--copybook", "flag.dbf"}), 0);
  EXPECT_NE(
      ReadFile("stdout").find(record + "      *    the line end, CR LF\n           05  FILLER "),
      std::string::npos)
      << ReadFile("stdout");
}

// A name of wide characters takes two terminal columns each: the rows stay aligned, and every
// row has as many words as the titles, an empty name included.
TEST_F(LayoutCommandTest, RowsAlignAndCountAlike) {
  DbfTable table;
  table.languageDriver = 0x13;
  table.fields = {{"\x96\xBC\x91\x4F\x96\xBC\x91\x4F\x96\xBC", 'C', 3}, {"", 'N', 2}};
  const std::string text = LayoutText("t.dbf", LayoutOf(table));
  EXPECT_NE(text.find("\nfield       type"), std::string::npos) << text;
  EXPECT_NE(text.find("\n名前名前名  C "), std::string::npos) << text;
  EXPECT_NE(text.find("\n-           N "), std::string::npos) << text;
  std::istringstream lines(text.substr(text.find('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    EXPECT_EQ(std::distance(std::istream_iterator<std::string>(words), {}), 8) << line;
  }
}

}  // namespace
}  // namespace zorbel
