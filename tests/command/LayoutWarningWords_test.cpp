#include "command/LayoutWarningWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command/LayoutWords.h"
#include "support/DbfTable.h"
#include "support/TableLayoutOf.h"
#include "table/TableLayout.h"

// The layout's warnings and dates in the words the command line shows, on a table's bytes alone.
// Names are decoded by the C library's iconv.

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::LayoutOf;

// Tables of each kind a receiver meets: names in their code page, dates of two-digit years,
// descriptor lists that end otherwise, a dBASE 7 byte on dBASE IV's descriptors.
struct LayoutCase {
  const char* name;
  DbfTable table;
  std::vector<std::string> names;  // as decoded, in the order of the descriptors
  std::vector<std::string> warnings;
  std::optional<std::string> encoding = std::nullopt;
  std::optional<std::string> lastUpdate = "2026-12-22";
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

DbfTable Named(std::vector<std::string> names, uint8_t driver) {
  DbfTable table;
  table.languageDriver = driver;
  for (std::string& name : names)
    table.fields.emplace_back(std::move(name), 'C', 4);
  return table;
}

DbfTable Dated(uint8_t year, uint8_t month, uint8_t day) {
  DbfTable table = Named({"A"}, 0);
  table.year = year;
  table.month = month;
  table.day = day;
  return table;
}

std::vector<LayoutCase> LayoutCases() {
  const std::string asCp437 = "; the field names are read as code page 437";
  std::vector<LayoutCase> cases = {
      {"Cp1252",
       Named({"STRA\xDF"
              "E",
              "ORT"},
             0x03),
       {"STRAßE", "ORT"},
       {},
       "CP1252"},
      {"Cp866", Named({"\x88\xAC\xEF"}, 0x26), {"Имя"}, {}, "CP866"},
      {"Cp932", Named({"\x96\xBC\x91\x4F", "ID"}, 0x13), {"名前", "ID"}, {}, "CP932"},
      {"Cp936", Named({"\xC3\xFB\xC7\xB0"}, 0x4D), {"名前"}, {}, "CP936"},
      {"Cp949", Named({"\xC0\xCC\xB8\xA7"}, 0x4E), {"이름"}, {}, "CP949"},
      {"Cp950", Named({"\xA6\x57\xAB\x65"}, 0x4F), {"名前"}, {}, "CP950"},
      {"MacRoman", Named({"CAF\x8E"}, 0x04), {"CAFé"}, {}, "MACINTOSH"},
      {"Cp1257", Named({"\xD0"}, 0xCC), {"Š"}, {}, "CP1257"},
      {"Cp437", Named({"CAF\x90"}, 0x01), {"CAFÉ"}, {}, "CP437"},
      // Without a code page a byte of 0x80 or above is read as code page 437, and said so.
      {"NoCodePageHighByte",
       Named({"CAF\x90", "\x82t\xE9"}, 0),
       {"CAFÉ", "étΘ"},
       {"no code page is given" + asCp437}},
      {"NoCodePageAscii", Named({"NAME"}, 0), {"NAME"}, {}},
      // Mac Greek has no table in the C library.
      {"CodePageTheHostCannotDecode",
       Named({"\xA1X"}, 0x98),
       {"íX"},
       {"code page 10006 cannot be decoded here" + asCp437}},
      {"CodePageTheHostCannotDecodeAscii", Named({"X"}, 0x98), {"X"}, {}},
      // Bytes that are no text of the code page: that name alone falls back.
      {"NameNotTextOfItsCodePage",
       Named({"OK\xE9", "A\xFF"}, 0xCB),
       {"OKι", "A\u00A0"},
       {"the field name A\u00A0 is not code page 1253 text; it is read as code page 437"},
       "CP1253"},
      {"LeadByteCutShort",
       Named({"A\x82"}, 0x13),
       {"Aé"},
       {"the field name Aé is not code page 932 text; it is read as code page 437"},
       "CP932"},
      // A control character decoded is shown as its picture, as without a code page.
      {"ControlInAName", Named({"A\x01"}, 0x03), {"A☺"}, {}, "CP1252"},
  };
  const struct {
    uint8_t year, month, day;
    std::optional<std::string> date;
  } dates[] = {
      {26, 10, 1, "2026-10-01"},  {79, 12, 31, "2079-12-31"},  {80, 1, 1, "1980-01-01"},
      {99, 6, 30, "1999-06-30"},  {124, 2, 29, "2024-02-29"},  {0, 1, 1, "2000-01-01"},
      {0, 0, 0, std::nullopt},    {126, 2, 30, std::nullopt},  {123, 2, 29, std::nullopt},
      {200, 2, 29, std::nullopt},  // 2100 is no leap year
      {100, 2, 29, "2000-02-29"}, {126, 13, 1, std::nullopt},  {126, 4, 31, std::nullopt},
      {126, 1, 0, std::nullopt},  {255, 12, 31, "2155-12-31"},
  };
  for (const auto& d : dates) {
    cases.push_back({"Date", Dated(d.year, d.month, d.day), {"A"}, {}, std::nullopt, d.date});
  }

  DbfTable lineFeed = Named({"ROOM", "FLOOR"}, 0);
  lineFeed.listEnd = '\x0A';  // DBD::XBase writes it so
  cases.push_back({"ListEndsWithALineFeed", lineFeed, {"ROOM", "FLOOR"}, {}});
  DbfTable cut = Named({"A", "B"}, 0);
  cut.headerLengthField = 32 + 32 + 16;
  cut.recordLengthField = 5;
  cases.push_back({"HeaderCutsADescriptor",
                   cut,
                   {"A"},
                   {"the header length cuts the descriptor at byte 64 short; it is left out"}});
  DbfTable padding = Named({"A"}, 0);
  padding.listEnd = '\0';
  padding.headerLengthField = 32 + 32 + 10;  // NULs after the descriptor, no list end
  cases.push_back({"PaddingIsNoDescriptor", padding, {"A"}, {}});

  DbfTable dbase4 = Named({"A", "B", "C", "D", "E"}, 0);
  dbase4.version = 0x04;
  dbase4.shortDescriptors = true;  // a header of 193 bytes
  cases.push_back(
      {"Version4WithShortDescriptors",
       dbase4,
       {"A", "B", "C", "D", "E"},
       {"version byte 0x04 names dBASE 7, but the 193-byte header holds no list of 48-byte "
        "descriptors; read as 32-byte descriptors"}});
  DbfTable dbase4One = Named({"ONLY"}, 0);
  dbase4One.version = 0x04;
  dbase4One.shortDescriptors = true;  // 65 bytes: too short for dBASE 7's list
  cases.push_back(
      {"Version4WithOneShortDescriptor",
       dbase4One,
       {"ONLY"},
       {"version byte 0x04 names dBASE 7, but the 65-byte header holds no list of 48-byte "
        "descriptors; read as 32-byte descriptors"}});
  DbfTable dbase7 = Named({"LONG_NAME_OF_DBASE_7", "B"}, 0);
  dbase7.version = 0x04;
  cases.push_back({"Version4WithItsOwnDescriptors", dbase7, {"LONG_NAME_OF_DBASE_7", "B"}, {}});

  DbfTable noRecord = Named({"A"}, 0);
  noRecord.recordLengthField = 0;
  cases.push_back({"RecordLengthZero",
                   noRecord,
                   {},
                   {"the record length field is 0: a record holds at least its flag byte",
                    "field A fills no column of the 0-byte line; it is left out"}});
  return cases;
}

class LayoutCaseTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCaseTest, NamesDatesAndWarnings) {
  const LayoutCase& c = GetParam();
  const TableLayout layout = LayoutOf(c.table);
  std::vector<std::string> names;
  for (const FieldLayout& field : layout.fields)
    names.push_back(field.name);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(WarningsWords(layout.warnings), c.warnings);
  EXPECT_EQ(LastUpdate(layout.header), c.lastUpdate);
  EXPECT_EQ(layout.encoding, c.encoding);
  int next = 1;
  for (const FieldLayout& field : layout.fields) {
    EXPECT_EQ(field.first, next) << field.name;
    next = field.last + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LayoutCaseTest, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           if (name == "Date") name += std::to_string(info.index);
                           return name;
                         });

// A host without a converter reads every name as code page 437, and says so.
TEST(LayoutWarningWords, WithoutAConverterNamesAreCodePage437) {
  const TableLayout layout = LayoutOf(Named({"\x88\xAC\xEF"}, 0x26), NoTextDecoder());
  ASSERT_EQ(layout.fields.size(), 1u);
  EXPECT_EQ(layout.fields[0].name, "ê¼∩");
  EXPECT_EQ(WarningsWords(layout.warnings),
            std::vector<std::string>{"code page 866 cannot be decoded here; the "
                                     "field names are read as code page 437"});
  EXPECT_EQ(layout.encoding, "CP866");
}

// Every kind in its words, from its figures alone: numbers with thousands, code pages without,
// a field without a name as "(no name)".
TEST(LayoutWarningWords, EveryKindFromItsFigures) {
  using Kind = LayoutWarningKind;
  const std::string instead = "; the fields are placed one after another instead";
  const struct {
    LayoutWarning warning;
    std::string words;
  } cases[] = {
      {{.kind = Kind::kUnknownVersion, .versionByte = 0xAB},
       "version byte 0xAB is not one of the known formats; read as dBASE III"},
      {{.kind = Kind::kUnknownVersion, .versionByte = 0x0D},
       "version byte 0x0D is not one of the known formats; read as dBASE III"},
      {{.kind = Kind::kShortDescriptorsOnDbase7, .versionByte = 0x8C, .headerLength = 1234},
       "version byte 0x8C names dBASE 7, but the 1,234-byte header holds no list of 48-byte "
       "descriptors; read as 32-byte descriptors"},
      {{.kind = Kind::kDescriptorCut, .byte = 4096},
       "the header length cuts the descriptor at byte 4,096 short; it is left out"},
      {{.kind = Kind::kNamesReadAsCp437},
       "no code page is given; the field names are read as code page 437"},
      {{.kind = Kind::kNamesReadAsCp437, .codePage = 10029},
       "code page 10029 cannot be decoded here; the field names are read as code page 437"},
      {{.kind = Kind::kNameNotOfCodePage, .fields = {{.name = "NAMÉ"}}, .codePage = 10007},
       "the field name NAMÉ is not code page 10007 text; it is read as code page 437"},
      {{.kind = Kind::kRecordLengthZero}, std::string(kRecordLengthZero)},
      {{.kind = Kind::kLengthsDisagree, .lengths = 70000, .lineLength = 1000},
       "the field lengths add up to 70,000, but a record holds 1,000 bytes after its flag"},
      {{.kind = Kind::kPlacedFieldOfLengthZero, .fields = {{"", {5, 4}}}},
       "field (no name) has a length of 0" + instead},
      {{.kind = Kind::kPlacedOutsideTheLine, .fields = {{"B", {0, 1999}}}, .lineLength = 1500},
       "field B would fill columns 0 to 1,999, outside the 1,500-byte line" + instead},
      {{.kind = Kind::kPlacesOverlap, .fields = {{"", {1, 10}}, {"名前", {5, 1036}}}},
       "fields (no name) (columns 1 to 10) and 名前 (columns 5 to 1,036) overlap" + instead},
      {{.kind = Kind::kFieldCutAtTheLineEnd, .fields = {{"B", {11, 2000}}}, .lineLength = 1999},
       "field B would fill columns 11 to 2,000, past the end of the 1,999-byte line; it is shown "
       "up to column 1,999"},
      {{.kind = Kind::kFieldsLeftOut, .fields = {{"C", {21, 25}}}, .lineLength = 15},
       "field C fills no column of the 15-byte line; it is left out"},
      {{.kind = Kind::kFieldsLeftOut,
        .fields = {{"A", {1, 0}}, {"", {4, 3}}, {"Z", {4, 5}}},
        .lineLength = 3},
       "fields A, (no name), Z fill no column of the 3-byte line; they are left out"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WarningWords(c.warning), c.words);
  EXPECT_EQ(FailureWords({.headerLength = 20, .listStart = 68}),
            "the header length field is 20, too short to hold a descriptor list (from byte 68)");
  EXPECT_EQ(FailureWords({.headerLength = 1030, .listStart = 1032}),
            "the header length field is 1,030, too short to hold a descriptor list (from byte "
            "1,032)");
}

}  // namespace
}  // namespace zorbel
