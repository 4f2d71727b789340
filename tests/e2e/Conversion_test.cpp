// The real zorbel on a pseudo-terminal: the dialogue and the conversion as a user goes through
// them, read back from the emulator's cells and from the files in the run's folder. What the
// dialogue does with each answer is pinned in-process (tests/conversion); these hold what only a
// terminal shows: the boxes' glyphs, the cursor, the bell, keys as a terminal sends them (Ctrl+S
// arriving as a key), the key wait, and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

const std::string kLengthBoxTop = "                           ┌──────────────────────┐";
const std::string kLengthBoxBottom = "                           └──────────────────────┘";
const std::string kProgressBoxTop = "                   ┌──────────────────────────────────────┐";
const std::string kProgressBoxBottom =
    "                   └──────────────────────────────────────┘";

void ExpectStartScreenParts(const PtyScreen& screen) {
  EXPECT_EQ(Row(screen, 1), std::string(62, ' ') + "ZORBEL 1.0 2026") << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 1, 63, 15), "ZORBEL 1.0 2026");
  EXPECT_EQ(Row(screen, 3), kTitleTop);
  EXPECT_EQ(Row(screen, 4), kTitleMiddle);
  EXPECT_EQ(Row(screen, 5), kTitleBottom);
}

TEST(ConversionOnTerminal, NormalRunShowsEveryPartAndWritesTheFile) {
  RunFolder folder;
  const DbfTable table = SampleTable(1234);
  folder.Write("people.dbf", table.Bytes());
  PtyScreen screen(ZorbelIn(folder));

  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  EXPECT_EQ(Row(screen, 23), "Press Ctrl/C to cancel");
  ExpectStartScreenParts(screen);
  TypeLine(screen, "people.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  TypeLine(screen, "out.txt");

  ExpectExitCode(screen, 0);

  ExpectStartScreenParts(screen);
  EXPECT_EQ(Row(screen, 7), "   " + std::string(kTablePrompt) + "people.dbf");
  EXPECT_EQ(Row(screen, 9), "   " + std::string(kOutputPrompt) + "out.txt");
  EXPECT_EQ(Row(screen, 11), kLengthBoxTop);
  EXPECT_EQ(Row(screen, 12), "                           │ Record Length:    18 │");
  EXPECT_EQ(Cells(screen, 12, 45, 5), "   18");
  EXPECT_EQ(Row(screen, 13), kLengthBoxBottom);
  EXPECT_EQ(Row(screen, 15), kProgressBoxTop);
  EXPECT_EQ(Row(screen, 16), "                   │  Records Converted:  1,234 of  1,234 │");
  EXPECT_EQ(Cells(screen, 16, 42, 6), " 1,234");
  EXPECT_EQ(Cells(screen, 16, 49, 3), "of ");
  EXPECT_EQ(Cells(screen, 16, 52, 6), " 1,234");
  EXPECT_EQ(Row(screen, 17), kProgressBoxBottom);
  for (int row : {2, 6, 8, 10, 14, 18, 19, 20, 21, 22, 23, 24, 25})
    EXPECT_EQ(Row(screen, row), "") << "row " << row << "\n" << screen.ScreenText();
  const CursorSeen cursor = screen.Cursor();
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(screen.Bells(), 0);
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));

  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  EXPECT_EQ(folder.Read("people.dbf"), table.Bytes());
}

// Before any table byte was read Ctrl+S is no trap: it is typed into the name as code 19 and
// shown as its glyph, and a name holding a control character cannot be opened.
TEST(ConversionOnTerminal, CtrlSBeforeTheCopyIsTypedIntoTheName) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  ASSERT_TRUE(TypeAndSeeTheRetry(screen, "a\x13.dbf", 1));
  EXPECT_EQ(Cells(screen, 7, kAnswerColumn, 6), "a‼.dbf");
  EXPECT_TRUE(folder.Names().empty());

  screen.SendKeys("\x03");
  const auto exit = AnswerKeyWait(screen);
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_EQ(exit->code, 0);
}

TEST(ConversionOnTerminal, HeaderFailureThenCtrlSAndEnterEndNormally) {
  RunFolder folder;
  folder.Write("cut.dbf", SampleTable(3).HeaderBytes().substr(0, 7));
  folder.Write("out.txt", "an older file of that name");
  PtyScreen screen(ZorbelIn(folder));

  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  TypeLine(screen, "cut.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  ASSERT_TRUE(TypeAndSeeTheRetry(screen, "out.txt", 1));
  // The copy had begun: its row 23 stays, and no box was drawn.
  EXPECT_EQ(Row(screen, 23), "Press any key to abort");
  EXPECT_EQ(Row(screen, 12), "");
  EXPECT_EQ(Row(screen, 16), "");

  // Ctrl+S is trapped now; it acts once Enter has ended the (empty) answer.
  screen.SendKeys("\x13");
  screen.SendKeys("\r");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(Row(screen, 23), "") << screen.ScreenText();
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));
  EXPECT_FALSE(ScreenHolds(screen, "*Break*"));
  // The empty answer failed the extension check before the trap was served.
  EXPECT_EQ(Cells(screen, 11, 5, 70), kExtensionMessage);
  EXPECT_EQ(Row(screen, 7), "   " + std::string(kTablePrompt) + "cut.dbf");
  EXPECT_EQ(screen.Bells(), 2);
  EXPECT_EQ(screen.Cursor().row, 24);
  EXPECT_EQ(screen.Cursor().column, 1);
  EXPECT_TRUE(screen.Cursor().visible);
  EXPECT_TRUE(folder.Exists("out.txt"));
  EXPECT_EQ(folder.Read("out.txt"), "");
}

}  // namespace
}  // namespace zorbel::e2e
