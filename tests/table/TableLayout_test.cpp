#include "table/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/PosixTextDecoder.h"
#include "support/DbfTable.h"
#include "support/StringTableSource.h"

// The layout model on a table's bytes alone, without files or printed forms: the command line's
// tests show it as text, JSON and CSV. Names are decoded by the C library's iconv.

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::StringTableSource;

TableLayout LayoutOf(const DbfTable& table, TableHeader* figures = nullptr,
                     const TextDecoder& decoder = PosixTextDecoder()) {
  StringTableSource source(table.Bytes());
  return ReadLayout(
      source,
      [figures](const TableHeader& header) {
        if (figures != nullptr) *figures = header;
      },
      decoder);
}

TEST(TableLayoutModel, FieldsFollowEachOtherFromColumnOne) {
  DbfTable table;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}, {"AGE", 'N', 3}};
  TableHeader figures;
  const TableLayout layout = LayoutOf(table, &figures);
  EXPECT_EQ(figures.headerLength, layout.header.headerLength);
  EXPECT_EQ(layout.versionName, "dBASE III");
  ASSERT_EQ(layout.fields.size(), 3u);
  const struct {
    const char* name;
    int first;
    int last;
  } expected[] = {{"NAME", 1, 10}, {"CITY", 11, 18}, {"AGE", 19, 21}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(layout.fields[i].name, expected[i].name);
    EXPECT_EQ(layout.fields[i].first, expected[i].first) << expected[i].name;
    EXPECT_EQ(layout.fields[i].last, expected[i].last) << expected[i].name;
  }
  EXPECT_TRUE(layout.warnings.empty());
}

TEST(TableLayoutModel, CodePageFromTheLanguageDriverByte) {
  const struct {
    uint8_t driver;
    std::optional<int> codePage;
  } cases[] = {{0x00, std::nullopt},
               {0x01, 437},
               {0x1B, 437},
               {0x02, 850},
               {0x37, 850},
               {0x03, 1252},
               {0x04, 10000},
               {0x66, 865},
               {0x7B, 932},
               {0x1C, 863},
               {0x64, 852},
               {0x24, 860},
               {0x65, 866},
               {0x7A, 936},
               {0x79, 949},
               {0x78, 950},
               {0x7C, 874},
               {0x67, 861},
               {0x6A, 737},
               {0x6B, 857},
               {0x7D, 1255},
               {0x7E, 1256},
               {0x96, 10007},
               {0x97, 10029},
               {0x98, 10006},
               {0xC8, 1250},
               {0xC9, 1251},
               {0xCA, 1254},
               {0xCB, 1253},
               {0xFF, std::nullopt},
               {0x05, std::nullopt},
               // GDAL's drivers beyond dbfread's
               {0x6C, 863},
               {0x86, 737},
               {0x87, 852},
               {0x88, 857},
               {0xCC, 1257}};
  for (const auto& c : cases)
    EXPECT_EQ(CodePageOf(c.driver), c.codePage) << int(c.driver);
  DbfTable table;
  table.fields = {{"A", 'C', 2}};
  table.languageDriver = 0xC9;
  EXPECT_EQ(LayoutOf(table).codePage, 1251);
}

// Each code page by the name iconv knows it by, the one the JSON gives a receiver to convert
// with: a name of another code page that iconv also takes would turn the text into the wrong
// characters without a complaint.
TEST(TableLayoutModel, EveryCodePageHasItsIconvName) {
  const struct {
    int codePage;
    std::optional<std::string> encoding;
  } cases[] = {
      {437, "CP437"},        {850, "CP850"},          {1252, "CP1252"},
      {10000, "MACINTOSH"},  {865, "CP865"},          {932, "CP932"},
      {863, "CP863"},        {852, "CP852"},          {860, "CP860"},
      {866, "CP866"},        {936, "CP936"},          {949, "CP949"},
      {950, "CP950"},        {874, "CP874"},          {861, "CP861"},
      {737, "CP737"},        {857, "CP857"},          {1255, "CP1255"},
      {1256, "CP1256"},      {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
      {10006, std::nullopt},  // Mac Greek: the C library has no table for it
      {1250, "CP1250"},      {1251, "CP1251"},        {1254, "CP1254"},
      {1253, "CP1253"},      {1257, "CP1257"},
  };
  std::vector<int> codePages;
  for (const auto& c : cases) {
    EXPECT_EQ(EncodingOf(c.codePage), c.encoding) << c.codePage;
    codePages.push_back(c.codePage);
  }
  // Every code page a driver byte gives is among them.
  std::vector<int> known = KnownCodePages();
  std::sort(known.begin(), known.end());
  std::sort(codePages.begin(), codePages.end());
  EXPECT_EQ(known, codePages);
  EXPECT_EQ(EncodingOf(0), std::nullopt);
}

// A header with no room for a descriptor list is no layout; the source's own failure (here a
// read past the end) passes through unchanged.
TEST(TableLayoutModel, FailuresOfTheHeader) {
  DbfTable table;
  table.fields = {{"A", 'C', 2}};
  table.headerLengthField = 20;
  EXPECT_THROW(LayoutOf(table), LayoutFailure);
  StringTableSource cut(DbfTable{}.HeaderBytes().substr(0, 20));
  EXPECT_THROW(ReadLayout(
                   cut, [](const TableHeader&) {}, PosixTextDecoder()),
               std::out_of_range);
}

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
  EXPECT_EQ(layout.warnings, c.warnings);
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
TEST(TableLayoutModel, WithoutAConverterNamesAreCodePage437) {
  const TableLayout layout = LayoutOf(Named({"\x88\xAC\xEF"}, 0x26), nullptr, NoTextDecoder());
  ASSERT_EQ(layout.fields.size(), 1u);
  EXPECT_EQ(layout.fields[0].name, "ê¼∩");
  EXPECT_EQ(layout.warnings, std::vector<std::string>{"code page 866 cannot be decoded here; the "
                                                      "field names are read as code page 437"});
  EXPECT_EQ(layout.encoding, "CP866");
}

// What a field's type says of its bytes.
TEST(TableLayoutModel, MemoAndBinaryFields) {
  DbfTable table;
  table.version = 0x30;
  table.fields = {{"M", 'M', 4},
                  {"G", 'G', 4},
                  {"P", 'P', 4},
                  {"W", 'W', 4},
                  {"I", 'I', 4},
                  {"B", 'B', 8},
                  {"Y", 'Y', 8},
                  {"T", 'T', 8},
                  {"Q", 'Q', 4},
                  {"C", 'C', 4},
                  {"N", 'N', 4},
                  {"D", 'D', 8},
                  {"_NullFlags", '0', 1, 0, 0x01}};
  const FieldContent memo = FieldContent::kMemoBlock;
  const FieldContent binary = FieldContent::kBinary;
  const FieldContent text = FieldContent::kText;
  const std::vector<FieldContent> expected = {memo,   memo,   memo, memo, binary, binary, binary,
                                              binary, binary, text, text, text,   binary};
  std::vector<FieldContent> contents;
  for (const FieldLayout& field : LayoutOf(table).fields)
    contents.push_back(field.content);
  EXPECT_EQ(contents, expected);
}

}  // namespace
}  // namespace zorbel
