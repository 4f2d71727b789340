// Ctrl+C (and Ctrl+Break, a SIGINT from elsewhere) at the prompts of the real zorbel: "*Break*"
// after the typed text, the key wait on the next row, every written line kept, exit status 0.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

// The break end once the break was sent: the row with "*Break*", the key wait below it, the
// unechoed answer, exit status 0 and the cursor on the row after the key wait.
void ExpectBreakEnd(PtyScreen& screen, int row, const std::string& rowText) {
  ASSERT_TRUE(screen.WaitUntil([&] { return ScreenHolds(screen, kKeyWaitText); }))
      << screen.ScreenText();
  EXPECT_EQ(Row(screen, row), rowText) << screen.ScreenText();
  EXPECT_EQ(Row(screen, row + 1), std::string(kKeyWaitText));
  EXPECT_EQ(RowHolding(screen, "*Break*"), row);

  const auto exit = AnswerKeyWait(screen);
  ASSERT_TRUE(exit.has_value()) << "the key wait was not answered\n" << screen.ScreenText();
  EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal << "\n" << screen.ScreenText();
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(Row(screen, row + 1), std::string(kKeyWaitText)) << "the answer was echoed";
  const CursorSeen cursor = screen.Cursor();
  EXPECT_EQ(cursor.row, row + 2) << screen.ScreenText();
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
}

TEST(BreakOnTerminal, CtrlCAtTheTablePromptWithNothingOpen) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  screen.SendKeys("abc\x03");
  ExpectBreakEnd(screen, 7, "   " + std::string(kTablePrompt) + "abc*Break*");
  EXPECT_EQ(Row(screen, 23), "Press Ctrl/C to cancel");
  EXPECT_EQ(screen.Bells(), 0);
  EXPECT_TRUE(folder.Names().empty());
}

TEST(BreakOnTerminal, CtrlBreakFromAnotherProgramAtTheTablePrompt) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  screen.SendKeys("ab");
  ASSERT_TRUE(screen.WaitForText(7, "ab", kAnswerColumn)) << screen.ScreenText();
  screen.SendSignal(SIGINT);
  ExpectBreakEnd(screen, 7, "   " + std::string(kTablePrompt) + "ab*Break*");
}

TEST(BreakOnTerminal, CtrlCAtTheOutputPromptClosesTheTable) {
  RunFolder folder;
  const std::string tableBytes = SampleTable(2).Bytes();
  folder.Write("table.dbf", tableBytes);
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  TypeLine(screen, "table.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  screen.SendKeys("out\x03");
  ExpectBreakEnd(screen, 9, "   " + std::string(kOutputPrompt) + "out*Break*");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"table.dbf"}));
  EXPECT_EQ(folder.Read("table.dbf"), tableBytes);
}

// A copy that failed in its last record leaves its complete lines in channel 2's hands; the
// break end's close must put every one of them in the file.
TEST(BreakOnTerminal, CtrlCAfterAFailedCopyKeepsEveryWrittenLine) {
  RunFolder folder;
  DbfTable cutShort = SampleTable(3);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";  // a flag and seven of eighteen data bytes
  folder.Write("partial.dbf", cutShort.Bytes());
  PtyScreen screen(ZorbelIn(folder));

  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  TypeLine(screen, "partial.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  ASSERT_TRUE(TypeAndSeeTheRetry(screen, "out.txt", 1));
  EXPECT_EQ(Cells(screen, 16, 42, 6), "     3");

  screen.SendKeys("\x03");
  // An empty answer: "*Break*" covers the start of the previous one.
  ExpectBreakEnd(screen, 7, "   " + std::string(kTablePrompt) + "*Break*.dbf");
  EXPECT_EQ(folder.Read("out.txt"), SampleTable(3).ExpectedText());
}

}  // namespace
}  // namespace zorbel::e2e
