#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/support/DialogueFixture.h"
#include "support/CornerTables.h"
#include "support/DbfTable.h"

namespace zorbel {
namespace {

using testing::Byte26Table;
using testing::Count282Table;
using testing::DbfTable;
using testing::SampleTable;
using testing::ShortHeaderLengthExpected;
using testing::ShortHeaderLengthTable;

constexpr std::string_view kRetryMessage = " **  File not found, try again. ** ";

struct CompleteCase {
  const char* name;
  DbfTable table;
  std::string expected;        // the converted file
  std::string recordLength;    // row 12, columns 45-49
  std::string headerCount;     // row 16 from column 52
  std::string convertedCount;  // row 16, columns 42-47
};

std::vector<CompleteCase> CompleteCases() {
  std::vector<CompleteCase> cases;
  auto add = [&cases](const char* name, DbfTable table, std::string recordLength,
                      std::string headerCount, std::string converted, std::string expected = {}) {
    if (expected.empty()) expected = table.ExpectedText();
    cases.push_back({name, std::move(table), std::move(expected), std::move(recordLength),
                     std::move(headerCount), std::move(converted)});
  };

  add("ThreeRecords", SampleTable(3), "   18", "     3", "     3");

  DbfTable deleted = SampleTable(4);
  deleted.deleted = {true, false, true, true};
  add("DeletedRecordsAreCopied", deleted, "   18", "     4", "     4");

  DbfTable allDeleted = SampleTable(2);
  allDeleted.deleted = {true, true};
  add("AllDeleted", allDeleted, "   18", "     2", "     2");

  DbfTable flagOnly;
  flagOnly.recordLengthField = 1;
  flagOnly.records = {"", "", ""};
  add("RecordLengthOneGivesEmptyLines", flagOnly, "    0", "     3", "     3", "\r\n\r\n\r\n");

  DbfTable shortHeader = ShortHeaderLengthTable();
  add("HeaderLengthBelow12CopiesFromByte12", shortHeader, "   16", "     2", "     7",
      ShortHeaderLengthExpected(shortHeader));

  DbfTable wideCount = SampleTable(2);
  wideCount.recordCountField = 100000;
  add("CountAbove99999", wideCount, "   18", "%100,000", "     2");

  DbfTable hugeCount = SampleTable(1);
  hugeCount.recordCountField = 16777217;
  add("CountAbove2To24IsRounded", hugeCount, "   18", "%16,777,216", "     1");

  DbfTable largestCount = SampleTable(1);
  largestCount.recordCountField = 0xFFFFFFFF;
  add("LargestCountInExponentForm", largestCount, "   18", "% 42950E+05", "     1");

  DbfTable markerThenMore = SampleTable(2);
  markerThenMore.trailing = " Trailing  bytes    " + std::string(40, 'x');
  add("NothingAfterTheMarker", markerThenMore, "   18", "     2", "     2");

  DbfTable noMarker = SampleTable(3);
  noMarker.endMarker = false;
  add("PhysicalEndWithoutMarker", noMarker, "   18", "     3", "     3");

  add("Byte26InHeaderAndRecords", Byte26Table(), "   25", "    26", "    26");
  add("Count282HoldsByte26", Count282Table(), "    3", "   282", "   282");

  DbfTable empty = SampleTable(0);
  add("NoRecords", empty, "   18", "     0", "      ");
  return cases;
}

void PrintTo(const CompleteCase& c, std::ostream* out) {
  *out << c.name;
}

class CompleteConversionTest : public DialogueFixture,
                               public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(CompleteConversionTest, CopiesEveryRecordAndEndsNormally) {
  const CompleteCase& c = GetParam();
  WriteFile("table.dbf", c.table.Bytes());
  TypeLine("table.dbf");
  TypeLine("out.txt");

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(ReadFile("out.txt"), c.expected);
  EXPECT_EQ(Cells(12, 45, 5), c.recordLength);
  EXPECT_EQ(Cells(16, 52, c.headerCount.size()), c.headerCount);
  EXPECT_EQ(Cells(16, 42, 6), c.convertedCount);
  EXPECT_EQ(Row(11), "                           ┌──────────────────────┐");
  EXPECT_EQ(Row(13), "                           └──────────────────────┘");
  EXPECT_EQ(Row(15), "                   ┌──────────────────────────────────────┐");
  EXPECT_EQ(Cells(16, 20, 21), "\xB3  Records Converted:");
  EXPECT_EQ(Cells(16, 49, 3), "of ");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{24, 1}));
}

INSTANTIATE_TEST_SUITE_P(Tables, CompleteConversionTest, ::testing::ValuesIn(CompleteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogueFixture, CountedRecordsShowInTheProgressBox) {
  WriteFile("table.dbf", SampleTable(1234).Bytes());
  TypeLine("table.dbf");
  TypeLine("out.txt");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Row(16), "                   │  Records Converted:  1,234 of  1,234 │");
}

class FailedConversionTest : public DialogueFixture,
                             public ::testing::WithParamInterface<testing::FailingTable> {};

TEST_P(FailedConversionTest, ShowsTheRetryMessageAndKeepsWhatWasWritten) {
  const testing::FailingTable& c = GetParam();
  WriteFile("table.dbf", c.bytes);
  TypeLine("table.dbf");
  TypeLine("out.txt");

  // The dialogue asks again; the typed input then ends, which ends the program.
  EXPECT_EQ(Run(), 1);

  EXPECT_EQ(Cells(11, 22, kRetryMessage.size()), kRetryMessage);
  EXPECT_EQ(ReadFile("out.txt"), c.linesLeft);
  EXPECT_EQ(Cells(23, 1, 22), "Press any key to abort");
}

INSTANTIATE_TEST_SUITE_P(Tables, FailedConversionTest,
                         ::testing::ValuesIn(testing::FailingTables()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogueFixture, KeyTypedAheadStopsBeforeTheFirstRecord) {
  WriteFile("table.dbf", SampleTable(5).Bytes());
  TypeLine("table.dbf");
  TypeLine("out.txt");
  Press({'x', 45, 0});

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(Cells(16, 42, 6), "      ");
  EXPECT_EQ(Cells(16, 52, 6), "     5");
  EXPECT_EQ(Row(23), "");
}

TEST_F(DialogueFixture, UnrecognisedKeyDoesNotStopTheCopy) {
  WriteFile("table.dbf", SampleTable(5).Bytes());
  TypeLine("table.dbf");
  TypeLine("out.txt");
  Press({0, scan::kCtrlUp, shift::kCtrl | shift::kExtended});
  Press(kCtrlBreak);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(5).ExpectedText());
}

TEST_F(DialogueFixture, ExistingOutputFileIsReplaced) {
  WriteFile("table.dbf", SampleTable(2).Bytes());
  WriteFile("out.txt", std::string(3000, 'o'));
  TypeLine("table.dbf");
  TypeLine("out.txt");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(2).ExpectedText());
}

}  // namespace
}  // namespace zorbel
