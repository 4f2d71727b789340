// The line editor on a real terminal: the cursor's two shapes, an edit over two rows with Left
// back across the row boundary, and a refused line asked again below "Redo from start".
#include <gtest/gtest.h>

#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::SampleTable;

constexpr const char* kLeft = "\x1b[D";
constexpr const char* kIns = "\x1b[2~";
constexpr const char* kDel = "\x1b[3~";

// The cursor is shown at the place with the shape.
bool WaitForCursor(PtyScreen& screen, int row, int column, CursorShapeSeen shape) {
  return screen.WaitUntil([&] {
    const CursorSeen cursor = screen.Cursor();
    return cursor.visible && cursor.row == row && cursor.column == column && cursor.shape == shape;
  });
}

TEST(LineEditorOnTerminal, TwoRowEditWithLeftAcrossTheRowBoundaryAndBothCursorShapes) {
  RunFolder folder;
  const std::string tableName = std::string(26, 'a') + ".dbf";  // 30 characters: columns 51-80
  folder.Write(tableName, SampleTable(2).Bytes());
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  EXPECT_EQ(screen.Cursor().shape, CursorShapeSeen::kUnderline);

  // The 30th character lands in column 80; the cursor shows in column 1 of the next row.
  screen.SendKeys(tableName);
  ASSERT_TRUE(WaitForCursor(screen, 8, 1, CursorShapeSeen::kUnderline)) << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, 51, 30), tableName);

  // Left goes back to column 80 of the row above; Ins shows the insert shape.
  screen.SendKeys(kLeft);
  ASSERT_TRUE(WaitForCursor(screen, 7, 80, CursorShapeSeen::kUnderline)) << screen.ScreenText();
  screen.SendKeys(kIns);
  ASSERT_TRUE(WaitForCursor(screen, 7, 80, CursorShapeSeen::kBlock)) << screen.ScreenText();

  // Inserting before the last character pushes it onto the next row.
  screen.SendKeys("g");
  ASSERT_TRUE(WaitForCursor(screen, 8, 1, CursorShapeSeen::kBlock)) << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, 80, 1), "g");
  EXPECT_EQ(Cells(screen, 8, 1, 1), "f");

  // Left switches insert mode off; Del takes the inserted character out again.
  screen.SendKeys(kLeft);
  ASSERT_TRUE(WaitForCursor(screen, 7, 80, CursorShapeSeen::kUnderline)) << screen.ScreenText();
  screen.SendKeys(kDel);
  ASSERT_TRUE(screen.WaitUntil([&] { return Cells(screen, 8, 1, 1) == " "; }))
      << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, 51, 30), tableName);

  // Enter on the first row: the whole text is taken, and the table converts.
  screen.SendKeys("\r");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  TypeLine(screen, "out.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder.Read("out.txt"), SampleTable(2).ExpectedText());
}

TEST(LineEditorOnTerminal, RefusedLineIsAskedAgainBelowRedoFromStart) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  TypeLine(screen, "a,b");

  // Row 8 is left as it was, row 9 holds the message, row 10 the prompt from column 1.
  ASSERT_TRUE(WaitForCursor(screen, 10, 48, CursorShapeSeen::kUnderline)) << screen.ScreenText();
  EXPECT_EQ(Row(screen, 7), "   " + std::string(kTablePrompt) + "a,b");
  EXPECT_EQ(Row(screen, 8), "");
  EXPECT_EQ(Row(screen, 9), "Redo from start");
  EXPECT_EQ(Row(screen, 10), Trimmed(std::string(kTablePrompt)));
  EXPECT_EQ(Cells(screen, 10, 46, 1), "?");

  screen.SendKeys("\x03");
  ASSERT_TRUE(AnswerKeyWait(screen).has_value()) << screen.ScreenText();
  EXPECT_EQ(Row(screen, 10), std::string(kTablePrompt) + "*Break*");
}

}  // namespace
}  // namespace zorbel::e2e
