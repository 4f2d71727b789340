#include "table/DeletionFlag.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/DbfTable.h"
#include "support/TableLayoutOf.h"
#include "table/RecordRules.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::LayoutOf;
using Kind = LayoutWarningKind;

TEST(DeletionFlag, OnlyAnAsteriskMarksADeletedRecord) {
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(IsDeleted(static_cast<uint8_t>(byte)), byte == '*') << byte;
}

struct Columns {
  std::string name;
  int first;
  int last;
  bool operator==(const Columns&) const = default;
};

std::vector<Columns> ColumnsOf(const TableLayout& layout) {
  std::vector<Columns> columns;
  for (const FieldLayout& field : layout.fields)
    columns.push_back({field.name, field.first, field.last});
  return columns;
}

// The flag is a one-column field before the others, which move one column on; so do the columns
// and the line that warnings tell of the converted line, but not the figures of the record.
TEST(DeletionFlag, ShownFirstItMovesTheFieldsAndTheLinesWarningsOn) {
  DbfTable overlong;
  overlong.fields = {{"A", 'C', 10}, {"B", 'N', 10}, {"C", 'C', 5}};
  overlong.recordLengthField = 16;
  TableLayout layout = LayoutOf(overlong);
  ShowFlagFirst(layout);
  EXPECT_EQ(layout.lineLength, 16);
  EXPECT_EQ(ColumnsOf(layout),
            (std::vector<Columns>{{"_DELETED", 1, 1}, {"A", 2, 11}, {"B", 12, 16}}));
  const FieldLayout& flag = layout.fields[0];
  EXPECT_EQ(flag.type, 'C');
  EXPECT_EQ(flag.length, 1);
  EXPECT_EQ(flag.content, FieldContent::kDeletionFlag);
  EXPECT_EQ(layout.fields[1].content, FieldContent::kText);
  EXPECT_EQ(
      layout.warnings,
      (std::vector<LayoutWarning>{
          {.kind = Kind::kLengthsDisagree, .lengths = 25, .lineLength = 15},
          {.kind = Kind::kFieldCutAtTheLineEnd, .fields = {{"B", {12, 21}}}, .lineLength = 16},
          {.kind = Kind::kFieldsLeftOut, .fields = {{"C", {22, 26}}}, .lineLength = 16}}));

  DbfTable overlapping;
  overlapping.version = 0x30;
  overlapping.fields = {{"A", 'C', 10, 0, 0, 1}, {"B", 'C', 32, 0, 0, 5}};
  layout = LayoutOf(overlapping);
  ShowFlagFirst(layout);
  EXPECT_EQ(ColumnsOf(layout),
            (std::vector<Columns>{{"_DELETED", 1, 1}, {"A", 2, 11}, {"B", 12, 43}}));
  EXPECT_EQ(layout.warnings,
            (std::vector<LayoutWarning>{
                {.kind = Kind::kPlacesOverlap, .fields = {{"A", {2, 11}}, {"B", {6, 37}}}}}));

  // The line a reader must take by its length is one byte longer.
  DbfTable binary;
  binary.version = 0x30;
  binary.fields = {{"N", 'C', 3}, {"I", 'I', 4}};
  layout = LayoutOf(binary);
  ShowFlagFirst(layout);
  EXPECT_EQ(layout.warnings,
            (std::vector<LayoutWarning>{
                {.kind = Kind::kLineEndBytes, .fields = {{"I", {5, 8}}}, .lineLength = 8}}));

  // A record of its flag alone: a line of the flag.
  DbfTable flagAlone;
  flagAlone.recordLengthField = 1;
  layout = LayoutOf(flagAlone);
  ShowFlagFirst(layout);
  EXPECT_EQ(layout.lineLength, 1);
  EXPECT_EQ(ColumnsOf(layout), (std::vector<Columns>{{"_DELETED", 1, 1}}));
}

}  // namespace
}  // namespace zorbel
