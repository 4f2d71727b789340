#include "table/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/PosixTextDecoder.h"
#include "support/DbfTable.h"
#include "support/StringTableSource.h"
#include "support/TableLayoutOf.h"
#include "table/CodePages.h"
#include "table/LastUpdate.h"

// The layout model on a table's bytes alone, without files or printed forms: the command line's
// tests show it as text, JSON and CSV, and word its warnings. Names are decoded by the C
// library's iconv.

namespace zorbel {

// A warning as a failed comparison shows it: its kind's number and every figure.
void PrintTo(const LayoutWarning& warning, std::ostream* out) {
  *out << "{kind " << static_cast<int>(warning.kind) << ", fields";
  for (const WarnedField& field : warning.fields)
    *out << " '" << field.name << "' " << field.columns.first << "-" << field.columns.last;
  *out << ", version " << int(warning.versionByte) << ", code page "
       << (warning.codePage ? std::to_string(*warning.codePage) : "none") << ", header "
       << warning.headerLength << ", byte " << warning.byte << ", lengths " << warning.lengths
       << ", line " << warning.lineLength << "}";
}

namespace {

using testing::DbfTable;
using testing::LayoutOf;
using testing::StringTableSource;

TEST(TableLayoutModel, FieldsFollowEachOtherFromColumnOne) {
  DbfTable table;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}, {"AGE", 'N', 3}};
  const TableLayout layout = LayoutOf(table);
  EXPECT_EQ(layout.header.headerLength, table.HeaderLength());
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
  // The driver is printed as an int because a uint8_t would appear in the failure message as a
  // character.
  for (const auto& c : cases)
    EXPECT_EQ(CodePageOf(c.driver), c.codePage) << int(c.driver);
  // The mapping once more through a whole table, which shows that ReadLayout takes the byte from
  // the header and reports its code page.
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
  EXPECT_THROW(ReadLayout(cut, PosixTextDecoder()), std::out_of_range);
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
  // In the order of the fields above: M, G, P and W refer to memo blocks, I, B, Y, T and Q hold
  // binary values, C, N and D are text, and the null flags are binary again.
  const std::vector<FieldContent> expected = {memo,   memo,   memo, memo, binary, binary, binary,
                                              binary, binary, text, text, text,   binary};
  std::vector<FieldContent> contents;
  // The loop binds to a member of the returned layout, which keeps that temporary alive until the
  // loop ends.
  for (const FieldLayout& field : LayoutOf(table).fields)
    contents.push_back(field.content);
  EXPECT_EQ(contents, expected);
}

// Each warning is handed up as its kind and figures; the words are the command line's.
TEST(TableLayoutModel, WarningsAreKindsWithTheirFigures) {
  using Kind = LayoutWarningKind;
  const auto table = [](uint8_t version, std::vector<DbfTable::Field> fields, uint8_t driver = 0) {
    DbfTable built;
    built.version = version;
    built.languageDriver = driver;
    built.fields = std::move(fields);
    return built;
  };
  const struct {
    const char* name;
    DbfTable table;
    std::vector<LayoutWarning> warnings;
  } cases[] = {
      {"UnknownVersion",
       table(0x99, {{"A", 'C', 2}}),
       {{.kind = Kind::kUnknownVersion, .versionByte = 0x99}}},
      {"NoCodePage", table(0x03, {{"CAF\x90", 'C', 4}}), {{.kind = Kind::kNamesReadAsCp437}}},
      {"CodePageTheHostCannotDecode",
       table(0x03, {{"\xA1X", 'C', 4}}, 0x98),
       {{.kind = Kind::kNamesReadAsCp437, .codePage = 10006}}},
      // The name as code page 437 shows it, since it is shown so.
      {"NameNotOfItsCodePage",
       table(0x03, {{"OK\xE9", 'C', 4}, {"A\xFF", 'C', 4}}, 0xCB),
       {{.kind = Kind::kNameNotOfCodePage, .fields = {{.name = "A\u00A0"}}, .codePage = 1253}}},
      {"PlacedOutsideTheLine",
       table(0x30, {{"A", 'C', 10, 0, 0, 1}, {"B", 'C', 32, 0, 0, 43}}),
       {{.kind = Kind::kPlacedOutsideTheLine, .fields = {{"B", {43, 74}}}, .lineLength = 42}}},
      {"PlacesOverlap",
       table(0x30, {{"A", 'C', 10, 0, 0, 1}, {"B", 'C', 32, 0, 0, 5}}),
       {{.kind = Kind::kPlacesOverlap, .fields = {{"A", {1, 10}}, {"B", {5, 36}}}}}},
      // A placed field of length 0 refuses the places; placed after the one before, it fills
      // no column either.
      {"PlacedFieldOfLengthZero",
       table(0x30, {{"A", 'C', 0, 0, 0, 1}, {"B", 'C', 2, 0, 0, 1}}),
       {{.kind = Kind::kPlacedFieldOfLengthZero, .fields = {{"A", {1, 0}}}},
        {.kind = Kind::kFieldsLeftOut, .fields = {{"A", {1, 0}}}, .lineLength = 2}}},
      {"FieldsLeftOut",
       table(0x03, {{"A", 'C', 0}, {"B", 'N', 3}, {"", 'N', 0}}),
       {{.kind = Kind::kFieldsLeftOut, .fields = {{"A", {1, 0}}, {"", {4, 3}}}, .lineLength = 3}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LayoutOf(c.table).warnings, c.warnings) << c.name;

  DbfTable overlong = table(0x03, {{"A", 'C', 10}, {"B", 'N', 10}, {"C", 'C', 5}});
  overlong.recordLengthField = 16;
  EXPECT_EQ(
      LayoutOf(overlong).warnings,
      (std::vector<LayoutWarning>{
          {.kind = Kind::kLengthsDisagree, .lengths = 25, .lineLength = 15},
          {.kind = Kind::kFieldCutAtTheLineEnd, .fields = {{"B", {11, 20}}}, .lineLength = 15},
          {.kind = Kind::kFieldsLeftOut, .fields = {{"C", {21, 25}}}, .lineLength = 15}}));
  DbfTable noRecord = table(0x03, {{"A", 'C', 4}});
  noRecord.recordLengthField = 0;
  EXPECT_EQ(LayoutOf(noRecord).warnings,
            (std::vector<LayoutWarning>{
                {.kind = Kind::kRecordLengthZero},
                {.kind = Kind::kFieldsLeftOut, .fields = {{"A", {1, 4}}}, .lineLength = 0}}));
  DbfTable cut = table(0x03, {{"A", 'C', 4}, {"B", 'C', 4}});
  cut.headerLengthField = 32 + 32 + 16;
  cut.recordLengthField = 5;
  EXPECT_EQ(LayoutOf(cut).warnings,
            (std::vector<LayoutWarning>{{.kind = Kind::kDescriptorCut, .byte = 64}}));
  DbfTable dbase4 = table(0x04, {{"A", 'C', 4}, {"B", 'C', 4}, {"C", 'C', 4}, {"D", 'C', 4}});
  dbase4.shortDescriptors = true;  // a header of 161 bytes
  EXPECT_EQ(
      LayoutOf(dbase4).warnings,
      (std::vector<LayoutWarning>{
          {.kind = Kind::kShortDescriptorsOnDbase7, .versionByte = 0x04, .headerLength = 161}}));
}

// A header too short for its format's descriptor list is told by its length and the list's
// first byte.
TEST(TableLayoutModel, TheFailureHoldsTheFigures) {
  const struct {
    uint8_t version;
    uint16_t headerLength;
    std::size_t listStart;
  } cases[] = {{0x03, 20, 32}, {0x30, 31, 32}, {0x8C, 60, 68}};
  for (const auto& c : cases) {
    DbfTable table;
    table.version = c.version;
    table.fields = {{"A", 'C', 2}};
    table.headerLengthField = c.headerLength;
    try {
      LayoutOf(table);
      ADD_FAILURE() << "no failure for version " << int(c.version);
    } catch (const LayoutFailure& failure) {
      EXPECT_EQ(failure.headerLength, c.headerLength);
      EXPECT_EQ(failure.listStart, c.listStart) << int(c.version);
    }
  }
}

// The year byte as two digits, the calendar's days and leap years.
TEST(TableLayoutModel, LastUpdateIsADateOfTheCalendar) {
  const struct {
    uint8_t year, month, day;
    std::optional<CalendarDate> date;
  } cases[] = {
      {79, 12, 31, CalendarDate{2079, 12, 31}},
      {80, 1, 1, CalendarDate{1980, 1, 1}},
      {124, 2, 29, CalendarDate{2024, 2, 29}},
      {100, 2, 29, CalendarDate{2000, 2, 29}},
      {200, 2, 29, std::nullopt},
      {123, 2, 29, std::nullopt},
      {126, 4, 31, std::nullopt},
      {126, 13, 1, std::nullopt},
      {126, 0, 1, std::nullopt},
      {126, 1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    TableHeader header;
    header.year = c.year;
    header.month = c.month;
    header.day = c.day;
    EXPECT_EQ(LastUpdateDate(header), c.date)
        << int(c.year) << "-" << int(c.month) << "-" << int(c.day);
  }
}

}  // namespace
}  // namespace zorbel
