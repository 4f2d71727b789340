#include "table/TableLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/DbfTable.h"
#include "support/StringTableSource.h"

// The layout model on a table's bytes alone, without files or printed forms: the command line's
// tests show it as text and JSON.

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::StringTableSource;

TableLayout LayoutOf(const DbfTable& table, TableHeader* figures = nullptr) {
  StringTableSource source(table.Bytes());
  return ReadLayout(source, [figures](const TableHeader& header) {
    if (figures != nullptr) *figures = header;
  });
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
  DbfTable table;
  table.fields = {{"A", 'C', 2}};
  table.languageDriver = 0xC9;
  EXPECT_EQ(LayoutOf(table).codePage, 1251);
}

// A header with no room for a descriptor list is no layout; the source's own failure (here a
// read past the end) passes through unchanged.
TEST(TableLayoutModel, FailuresOfTheHeader) {
  DbfTable table;
  table.fields = {{"A", 'C', 2}};
  table.headerLengthField = 20;
  EXPECT_THROW(LayoutOf(table), LayoutFailure);
  StringTableSource cut(DbfTable{}.HeaderBytes().substr(0, 20));
  EXPECT_THROW(ReadLayout(cut, [](const TableHeader&) {}), std::out_of_range);
}

}  // namespace
}  // namespace zorbel
