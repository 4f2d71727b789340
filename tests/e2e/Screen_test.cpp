// The text screen on a real terminal emulator: the screen script performs screen operations on
// a pseudo-terminal and the test reads libvterm's cells and cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/Cp437.h"
#include "harness/PtyScreen.h"

namespace zorbel::e2e {
namespace {

// Drives the text screen through a separate script program on a pseudo-terminal: a list of words
// goes in as its arguments, and rows, code points, cursor and bells are read back from the
// emulator. ScreenScript adds a last bell as a mark, and a test checks ready() for that mark
// before it trusts the screen. ExpectCleanExit then ends the script with a key; the emulator can
// still be read afterwards, which is how the state left to the terminal is checked. Plain layouts
// are tables of RowsCase run by ExpectEveryCase.
std::string Trimmed(std::string text) {
  // Only blanks at the end go; those in front stay, because they prove the column a text starts
  // in.
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Runs the script with a bell written past the driver as its last word, and waits for that bell:
// everything the script drew before it is then on the emulator's screen.
class ScreenScript {
 public:
  // Each "beep" word rings once before the mark, so the wait is for one bell more than there are
  // such words: with three beeps, the fourth bell. A text that is itself the word "beep" would be
  // counted too and must not be used.
  explicit ScreenScript(std::vector<std::string> words, int columns = 80, int rows = 25)
      : screen_(Launch(words, columns, rows)) {
    for (const auto& word : words)
      bellsBefore_ += word == "beep" ? 1 : 0;
    ready_ = screen_.WaitUntil([&] { return screen_.Bells() > bellsBefore_; });
  }

  bool ready() const { return ready_; }
  PtyScreen& screen() { return screen_; }
  // The last bell is the mark added by Launch, so it is taken off. The number holds only once
  // ready() is true.
  int BellsOfScript() const { return screen_.Bells() - 1; }

  // Ends the script with a key; its exit status once it has gone.
  std::optional<ExitSeen> Finish() {
    screen_.SendKeys("q");
    return screen_.WaitForExit();
  }

 private:
  // Static because it runs while screen_ is being initialised, before the other members have their
  // values. It copies the words, so the constructor can still count the beeps in them.
  static PtyLaunch Launch(std::vector<std::string>& words, int columns, int rows) {
    PtyLaunch launch;
    launch.program = ZORBEL_SCREEN_SCRIPT;
    launch.arguments = words;
    launch.arguments.push_back("raw");
    // A bell prints nothing and leaves the cursor alone, so the mark does not disturb what the
    // test reads.
    launch.arguments.push_back("\a");
    launch.columns = columns;
    launch.rows = rows;
    return launch;
  }

  PtyScreen screen_;
  int bellsBefore_ = 0;
  bool ready_ = false;
};

// A failed ASSERT here returns from this function only; the calling test goes on.
void ExpectCleanExit(ScreenScript& script) {
  const auto exit = script.Finish();
  ASSERT_TRUE(exit.has_value()) << "the script did not end";
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->code, 0) << script.screen().ScreenText();
}

// One script and what it should leave on the terminal. Rows and columns count from 1, and a row
// that is not listed is not checked.
struct RowsCase {
  const char* name;
  std::vector<std::string> words;
  std::vector<std::pair<int, std::string>> rows;  // row and its text without trailing blanks
  int cursorRow;
  int cursorColumn;
};

// Declared ahead because the template below calls it with types that do not depend on N, so the
// name must be known there.
void ExpectRows(ScreenScript& script, const RowsCase& c);

// Each case's script run on its own terminal: its rows, its cursor and a clean end.
template <std::size_t N>
void ExpectEveryCase(const RowsCase (&cases)[N]) {
  for (const RowsCase& c : cases) {
    ScreenScript script(c.words);
    ExpectRows(script, c);
    ExpectCleanExit(script);
  }
}

void ExpectRows(ScreenScript& script, const RowsCase& c) {
  ASSERT_TRUE(script.ready()) << c.name << "\n" << script.screen().ScreenText();
  for (const auto& [row, text] : c.rows) {
    EXPECT_EQ(Trimmed(script.screen().RowText(row)), text) << c.name << ", row " << row << "\n"
                                                           << script.screen().ScreenText();
  }
  // Read while the script still waits for its key: ending it restores the terminal and may change
  // the cursor.
  const CursorSeen cursor = script.screen().Cursor();
  EXPECT_EQ(cursor.row, c.cursorRow) << c.name;
  EXPECT_EQ(cursor.column, c.cursorColumn) << c.name;
}

TEST(ScreenOnTerminal, WrapAtColumnEightyIsTheScreensOwn) {
  // Eighteen characters from column 63 end at 63 + 17 = 80 and fit; nineteen would need column 81,
  // so the whole line moves down. In the last case 0 to 5 fill columns 75-80, then 6, 7, 8 and 9
  // overwrite each other in column 80, which leaves 012349.
  const RowsCase cases[] = {
      {"a character in column 80 leaves the cursor there",
       {"clear", "move", "5", "79", "text", "AB", "show", "underline"},
       {{5, std::string(78, ' ') + "AB"}, {6, ""}},
       5,
       80},
      {"the next character goes to column 1 of the next row",
       {"clear", "move", "5", "79", "text", "AB", "char", "67", "show", "underline"},
       {{5, std::string(78, ' ') + "AB"}, {6, "C"}},
       6,
       2},
      {"an 18-character line from column 63 ends in column 80, no empty row",
       {"clear", "move", "5", "63", "line", "ABCDEFGHIJKLMNOPQR", "text", "x", "show", "block"},
       {{5, std::string(62, ' ') + "ABCDEFGHIJKLMNOPQR"}, {6, "x"}},
       6,
       2},
      {"a line that does not fit starts on the next row",
       {"clear", "move", "5", "63", "line", "ABCDEFGHIJKLMNOPQRS", "show", "block"},
       {{5, ""}, {6, "ABCDEFGHIJKLMNOPQRS"}},
       7,
       1},
      // Text written past the driver, with the terminal's autowrap off, piles up in column 80.
      {"the terminal itself does not wrap while the screen runs",
       {"clear", "move", "3", "75", "show", "underline", "raw", "0123456789"},
       {{3, std::string(74, ' ') + "012349"}, {4, ""}},
       3,
       80},
  };
  ExpectEveryCase(cases);
}

TEST(ScreenOnTerminal, ScrollMovesRowsOneToTwentyFourAndKeepsRowTwentyFive) {
  // A scroll drops row 1 and empties row 24. In the last case 20 characters from column 70 would
  // reach column 89, so the screen scrolls once to give the line a fresh row 24 and once more at
  // its end: ABOVE goes from row 22 to 20, and the long line ends up on row 23.
  const RowsCase cases[] = {
      {"a line at row 24 scrolls rows 1-24",
       {"clear", "move", "25",  "1",    "text",   "STATUS", "move",     "1",
        "1",     "line", "TOP", "move", "2",      "1",      "line",     "SECOND",
        "move",  "24",   "1",   "line", "BOTTOM", "show",   "underline"},
       {{1, "SECOND"}, {23, "BOTTOM"}, {24, ""}, {25, "STATUS"}},
       24,
       1},
      {"a line at row 25 stays there and its line end scrolls rows 1-24 only",
       {"clear", "move", "1", "1", "line", "TOP", "move", "2", "1", "line", "SECOND", "move", "25",
        "1", "line", "STATUS", "show", "underline"},
       {{1, "SECOND"}, {2, ""}, {24, ""}, {25, "STATUS"}},
       24,
       1},
      {"a long line at row 24, column 70 scrolls before and after itself",
       {"clear", "move", "25", "1", "text", "STATUS", "move", "22", "1", "line", "ABOVE", "move",
        "24", "70", "line", "ABCDEFGHIJKLMNOPQRST", "show", "underline"},
       {{20, "ABOVE"}, {23, "ABCDEFGHIJKLMNOPQRST"}, {24, ""}, {25, "STATUS"}},
       24,
       1},
  };
  ExpectEveryCase(cases);
}

TEST(ScreenOnTerminal, EveryCodeShowsItsCodePage437Glyph) {
  // Row 1 takes code 0, codes 1-31 and code 127 in columns 1 to 33. The printable codes start on
  // row 2 and the upper half on row 4, each running over into the row below after 80 cells.
  ScreenScript script({"clear",  "move", "1",   "1",    "char",  "0",      "bytes",
                       "1-31",   "char", "127", "move", "2",     "1",      "bytes",
                       "32-126", "move", "4",   "1",    "bytes", "128-255"});
  ASSERT_TRUE(script.ready()) << script.screen().ScreenText();
  PtyScreen& screen = script.screen();
  EXPECT_EQ(screen.CodePointAt(1, 1), U' ');  // code 0 is a blank
  // The loops compare with Cp437Glyph, so an error in that table could pass them; the fixed code
  // points further down do not depend on it.
  for (int code = 1; code <= 31; ++code) {
    EXPECT_EQ(screen.CodePointAt(1, 1 + code), Cp437Glyph(code)) << "code " << code;
  }
  EXPECT_EQ(screen.CodePointAt(1, 33), Cp437Glyph(127));
  for (int code = 32; code <= 126; ++code) {
    // Code 112 gives 80, which is row 3, column 1.
    const int at = code - 32;
    EXPECT_EQ(screen.CodePointAt(2 + at / 80, 1 + at % 80), static_cast<char32_t>(code));
  }
  for (int code = 128; code <= 255; ++code) {
    const int at = code - 128;
    EXPECT_EQ(screen.CodePointAt(4 + at / 80, 1 + at % 80), Cp437Glyph(code)) << "code " << code;
  }
  // By hand, against the code page's own chart.
  EXPECT_EQ(screen.CodePointAt(1, 2), U'\u263A');                          // 1
  EXPECT_EQ(screen.CodePointAt(1, 8), U'\u2022');                          // 7, the bell code
  EXPECT_EQ(screen.CodePointAt(1, 11), U'\u25D9');                         // 10, the line feed code
  EXPECT_EQ(screen.CodePointAt(1, 28), U'\u2190');                         // 27, the escape code
  EXPECT_EQ(screen.CodePointAt(1, 33), U'\u2302');                         // 127
  // 0x5A is 0xDA less 128, that is 90: row 5, column 11.
  EXPECT_EQ(screen.CodePointAt(4 + 0x5A / 80, 1 + 0x5A % 80), U'\u250C');  // 0xDA
  EXPECT_EQ(screen.CodePointAt(4 + 0x33 / 80, 1 + 0x33 % 80), U'\u2502');  // 0xB3
  EXPECT_EQ(screen.CodePointAt(4 + 0x7F / 80, 1 + 0x7F % 80), U'\u00A0');  // 0xFF
  // No code acted as a control: nothing rang, nothing moved.
  EXPECT_EQ(script.BellsOfScript(), 0);
  for (int column = 34; column <= 80; ++column)
    EXPECT_EQ(screen.CodePointAt(1, column), U' ');
  ExpectCleanExit(script);
}

TEST(ScreenOnTerminal, CursorShapesAndVisibility) {
  struct Case {
    std::vector<std::string> words;
    bool visible;
    CursorShapeSeen shape;
  };
  // The last case has no "hide": drawing text after "show" is enough to make the cursor disappear.
  const Case cases[] = {
      {{"move", "7", "9", "show", "underline"}, true, CursorShapeSeen::kUnderline},
      {{"move", "7", "9", "show", "block"}, true, CursorShapeSeen::kBlock},
      {{"move", "7", "9", "show", "block", "show", "underline"}, true, CursorShapeSeen::kUnderline},
      {{"move", "7", "9", "show", "underline", "hide"}, false, CursorShapeSeen::kUnderline},
      {{"move", "7", "9", "show", "block", "text", "x"}, false, CursorShapeSeen::kBlock},
  };
  for (const Case& c : cases) {
    ScreenScript script(c.words);
    ASSERT_TRUE(script.ready());
    const CursorSeen cursor = script.screen().Cursor();
    EXPECT_EQ(cursor.visible, c.visible) << c.words.back();
    // Shape and position are compared for a visible cursor only, so the shape given in the two
    // hidden cases is not checked.
    if (c.visible) {
      EXPECT_EQ(cursor.shape, c.shape) << c.words.back();
      EXPECT_EQ(cursor.row, 7);
      EXPECT_EQ(cursor.column, 9);
    }
    ExpectCleanExit(script);
  }
}

TEST(ScreenOnTerminal, OpeningTheScreenHidesTheCursor) {
  // No "show" among the words, so the hidden cursor comes from opening the screen and not from a
  // later operation.
  ScreenScript script({"move", "3", "3"});
  ASSERT_TRUE(script.ready());
  EXPECT_FALSE(script.screen().Cursor().visible);
  ExpectCleanExit(script);
}

TEST(ScreenOnTerminal, EveryBeepRingsOnceAndNothingElseRings) {
  // Code 7 is sent twice over as data, once within "bytes" and twice within "text"; both go
  // through the driver and must be drawn, not rung.
  ScreenScript script({"beep", "move", "3", "1", "bytes", "0-255", "beep", "text", "\a\a", "beep"});
  ASSERT_TRUE(script.ready());
  // The script is ended before the count, so a bell rung while it closes would be noticed as well.
  ExpectCleanExit(script);
  EXPECT_EQ(script.BellsOfScript(), 3);
}

TEST(ScreenOnTerminal, LargerTerminalShowsTheScreenInItsTopLeft) {
  // A lands in column 80 and B must wrap to row 2 although the terminal has 100 columns. The line
  // at row 24 then scrolls rows 1-24, which brings B to row 1 and LAST to row 23.
  ScreenScript script({"clear", "move", "1", "80", "char", "65", "char", "66", "move", "25", "1",
                       "text", "STATUS", "move", "24", "1", "line", "LAST"},
                      100, 30);
  ASSERT_TRUE(script.ready()) << script.screen().ScreenText();
  PtyScreen& screen = script.screen();
  EXPECT_EQ(Trimmed(screen.RowText(1)), "B") << screen.ScreenText();
  EXPECT_EQ(Trimmed(screen.RowText(23)), "LAST");
  EXPECT_EQ(Trimmed(screen.RowText(24)), "");
  EXPECT_EQ(Trimmed(screen.RowText(25)), "STATUS");
  for (int row = 26; row <= 30; ++row)
    EXPECT_EQ(Trimmed(screen.RowText(row)), "") << row;
  // Had the terminal's own width been used, B would stand in column 81.
  for (int row = 1; row <= 30; ++row) {
    for (int column = 81; column <= 100; ++column) {
      ASSERT_EQ(screen.CodePointAt(row, column), U' ') << row << "," << column;
    }
  }
  ExpectCleanExit(script);
}

TEST(ScreenOnTerminal, RepaintDrawsTheScreenAgainOverForeignOutput) {
  // The raw word overwrites KEEP, writes on an empty row and hides the cursor without the driver
  // knowing. A repaint that sent only what the driver believes has changed would leave all three
  // as they are.
  ScreenScript script({"clear", "move", "5", "1", "line", "KEEP", "move", "25", "1", "text",
                       "STATUS", "show", "block", "raw", "\x1b[5;1HJUNK\x1b[20;1HMORE\x1b[?25l",
                       "repaint"});
  ASSERT_TRUE(script.ready());
  PtyScreen& screen = script.screen();
  EXPECT_EQ(Trimmed(screen.RowText(5)), "KEEP") << screen.ScreenText();
  EXPECT_EQ(Trimmed(screen.RowText(20)), "");
  EXPECT_EQ(Trimmed(screen.RowText(25)), "STATUS");
  const CursorSeen cursor = screen.Cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorShapeSeen::kBlock);
  EXPECT_EQ(cursor.row, 25);
  // STATUS fills columns 1 to 6 of row 25, so the cursor belongs in column 7, not where the
  // foreign text left it.
  EXPECT_EQ(cursor.column, 7);
  ExpectCleanExit(script);
}

TEST(ScreenOnTerminal, AfterTheEndTheCursorIsShownWhereTheLastOutputLeftIt) {
  ScreenScript script({"clear", "move", "12", "30", "text", "HELLO", "show", "underline"});
  ASSERT_TRUE(script.ready());
  // Seen as an underline first, so that the block found after the end proves a reset.
  EXPECT_EQ(script.screen().Cursor().shape, CursorShapeSeen::kUnderline);
  ExpectCleanExit(script);
  const CursorSeen cursor = script.screen().Cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorShapeSeen::kBlock);  // the emulator's default shape
  EXPECT_EQ(cursor.row, 12);
  // HELLO starts in column 30 and fills five cells, so the next one is 35.
  EXPECT_EQ(cursor.column, 35);
  EXPECT_EQ(Trimmed(script.screen().RowText(12)), std::string(29, ' ') + "HELLO");
}

TEST(ScreenOnTerminal, AfterRestoreTheTerminalWrapsAndScrollsTheWholeScreenAgain) {
  const std::string longText(85, 'w');  // 73 fit on row 10 from column 8
  // The last Restore, at the script's end, must change nothing more.
  ScreenScript script({"clear", "move", "10", "5", "text", "ABC", "move", "25", "1", "text",
                       "STATUS", "move", "10", "5", "text", "ABC", "restore", "raw", longText});
  ASSERT_TRUE(script.ready());
  PtyScreen& screen = script.screen();
  EXPECT_EQ(Trimmed(screen.RowText(10)), "    ABC" + std::string(73, 'w')) << screen.ScreenText();
  EXPECT_EQ(Trimmed(screen.RowText(11)), std::string(12, 'w'));
  ExpectCleanExit(script);
  // The other 12 characters fill row 11 up to column 12. Read after the exit, the cursor still in
  // column 13 shows that the closing restore did not move it.
  EXPECT_EQ(screen.Cursor().row, 11);
  EXPECT_EQ(screen.Cursor().column, 13);

  // A line feed on row 25 scrolls the full screen only if the scroll region has been given back:
  // ABC goes from row 10 to 9 and STATUS from 25 to 24. With the region still at rows 1-24, STATUS
  // would stay put.
  ScreenScript scrolling({"clear", "move", "10", "1", "line", "ABC", "move", "25", "1", "text",
                          "STATUS", "restore", "raw", "\x1b[25;1H\n"});
  ASSERT_TRUE(scrolling.ready());
  EXPECT_EQ(Trimmed(scrolling.screen().RowText(9)), "ABC") << scrolling.screen().ScreenText();
  EXPECT_EQ(Trimmed(scrolling.screen().RowText(24)), "STATUS");
  ExpectCleanExit(scrolling);
}

TEST(ScreenOnTerminal, OffScreenMoveIsARunErrorAndTheTerminalIsRestored) {
  PtyLaunch launch;
  launch.program = ZORBEL_SCREEN_SCRIPT;
  launch.arguments = {"clear", "move", "26", "1"};
  // PtyScreen is used directly because this script ends by itself at the bad move, so there is no
  // mark to wait for and no key to send.
  PtyScreen screen(launch);
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 3);
  // Opening the screen hides the cursor, so a visible one shows that the terminal was restored on
  // the error path too.
  EXPECT_TRUE(screen.Cursor().visible);
}

}  // namespace
}  // namespace zorbel::e2e
