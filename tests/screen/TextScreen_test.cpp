/*
 * Checks the 25-row, 80-column text screen against what its terminal receives: where text lands,
 * when it wraps or scrolls, how the cursor moves and shows, and how many updates an operation
 * causes. Rows and columns given to the screen count from 1, while the cells and marks read back
 * are indexed from 0. Rows 1-24 scroll and row 25 stays in place. Column 81 in CursorPosition
 * stands for the line-full state, in which the wrap waits for the next character. Small recording
 * terminals capture scroll counts and damage, and random work compares the terminals with the
 * screen or with each other. Key polling is checked through the same fixture.
 */
#include "screen/TextScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "error/RunError.h"
#include "keyboard/Keyboard.h"
#include "screen/MemoryTerminal.h"
#include "support/RandomScreenWork.h"
#include "support/RunErrorOf.h"

namespace zorbel {
namespace {

// Takes a row counted from 1 and reads what the terminal holds, not the screen's own cells, so an
// update that did not arrive shows up.
std::string TerminalRow(const MemoryTerminal& terminal, int row) {
  const auto& cells = terminal.image().cells[row - 1];
  return std::string(cells.begin(), cells.end());
}

// Row r filled with its own letter: A for row 1 … Y for row 25.
char BackgroundLetter(int row) {
  return static_cast<char>('A' + row - 1);
}

// Text bytes 128-227, none equal to a background letter, each index its own byte up to 100.
std::string MarkedText(int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(128 + i % 100);
  return text;
}

// Base of the write and key fixtures as well. SetUp clears the screen, which is itself a terminal
// update, so tests that count updates take the count just before the step they measure.
class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.ClearScreen(); }

  // Uses WriteScreenText because it does not end the line: a line end on row 24 or 25 would scroll
  // the rows already filled. The cursor is left in the line-full state of row 25, so tests move it
  // before writing.
  void FillBackground() {
    for (int row = 1; row <= kScreenRows; ++row) {
      screen.MoveCursor(row, 1);
      screen.WriteScreenText(std::string(kScreenColumns, BackgroundLetter(row)));
    }
  }

  // Each row as the screen holds it.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row)
      rows.push_back(screen.RowText(row));
    return rows;
  }

  // Every row the terminal was last given is the screen's row.
  testing::AssertionResult TerminalShowsTheScreen() const {
    for (int row = 1; row <= kScreenRows; ++row) {
      // The terminal is handed the changed cells as marks, so a cell changed without being marked
      // would differ here although the screen itself is right.
      if (TerminalRow(terminal, row) != screen.RowText(row)) {
        return testing::AssertionFailure() << "the terminal's row " << row << " differs";
      }
    }
    return testing::AssertionSuccess();
  }

  // The screen is given references to both objects, so they must be constructed before it and
  // outlive it; the declaration order ensures that.
  MemoryTerminal terminal;
  Keyboard keyboard;
  TextScreen screen{terminal, keyboard};
};

// Where a run of the written text ends up once all scrolling is done.
struct Span {
  int row;
  int firstColumn;
  int lastColumn;
  int firstIndex;  // index into the text of the span's first character
};

// The start position, length and expected outcome of one WriteScreenLine call. The spans give
// final positions, after all the scrolls counted in scrolls, not the places where the characters
// were first put.
struct LineCase {
  const char* name;
  int row;
  int column;
  int length;
  int scrolls;  // how often rows 1-24 moved up in total
  std::vector<Span> spans;
  CursorPlace cursorAfter;
};

// As gtest lists the case beside the test's name.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.length << " characters at row " << c.row << ", column " << c.column;
}

class WriteScreenLineTest : public TextScreenTest,
                            public ::testing::WithParamInterface<LineCase> {};

// Builds the expected screen independently of the code under test: first the background shifted by
// the number of scrolls, then the text laid over it. The terminal and the cursor are compared
// after that.
TEST_P(WriteScreenLineTest, PlacesTextWrapsScrollsAndKeepsRow25) {
  const LineCase& c = GetParam();
  FillBackground();
  const std::string text = MarkedText(c.length);

  screen.MoveCursor(c.row, c.column);
  screen.WriteScreenLine(text);

  std::vector<std::string> expected;
  for (int row = 1; row <= kScrollingRows; ++row) {
    // After the scrolls a row shows what stood that many rows below it. With two scrolls, row 22
    // has the letter of row 24, while rows 23 and 24 have no source left and are blank. Row 25 is
    // added separately because it does not move.
    const int source = row + c.scrolls;
    expected.push_back(source <= kScrollingRows
                           ? std::string(kScreenColumns, BackgroundLetter(source))
                           : std::string(kScreenColumns, ' '));
  }
  expected.push_back(std::string(kScreenColumns, BackgroundLetter(25)));
  for (const Span& span : c.spans) {
    for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
      // Turns the column into an index into the text. For the 100 characters, the span on row 6
      // starts at index 80, so its column 1 holds text[80].
      expected[span.row - 1][column - 1] = text[span.firstIndex + column - span.firstColumn];
    }
  }

  EXPECT_EQ(Rows(), expected);
  EXPECT_TRUE(TerminalShowsTheScreen());
  EXPECT_EQ(screen.CursorPosition(), c.cursorAfter);
  EXPECT_EQ(terminal.image().cursorRow, c.cursorAfter.row);
  EXPECT_EQ(terminal.image().cursorColumn, c.cursorAfter.column);
}

// A text that fits up to column 80 stays on its row: 18 characters from column 63 end exactly
// there, 19 do not fit and move whole to the next row. On row 24 that move scrolls once and the
// line end scrolls again, so 20 characters from column 70 finish on row 23. On row 25 text that
// fits stays, but the line end still scrolls the rows above and leaves the cursor on row 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteScreenLineTest,
    ::testing::Values(
        LineCase{"Fits_15_At_1_63", 1, 63, 15, 0, {{1, 63, 77, 0}}, {2, 1}},
        LineCase{"EndsInColumn80_18_At_5_63", 5, 63, 18, 0, {{5, 63, 80, 0}}, {6, 1}},
        LineCase{"DoesNotFit_19_At_5_63", 5, 63, 19, 0, {{6, 1, 19, 0}}, {7, 1}},
        LineCase{"Longer80_100_At_5_1", 5, 1, 100, 0, {{5, 1, 80, 0}, {6, 1, 20, 80}}, {7, 1}},
        LineCase{"Row24ScrollsAtLineEnd", 24, 1, 10, 1, {{23, 1, 10, 0}}, {24, 1}},
        LineCase{"Row24Full80", 24, 1, 80, 1, {{23, 1, 80, 0}}, {24, 1}},
        LineCase{"Row24Wraps81", 24, 1, 81, 2, {{22, 1, 80, 0}, {23, 1, 1, 80}}, {24, 1}},
        LineCase{"Row25StaysAndScrollsAbove", 25, 1, 10, 1, {{25, 1, 10, 0}}, {24, 1}},
        LineCase{"Row25DoesNotFit_10_At_25_75", 25, 75, 10, 2, {{23, 1, 10, 0}}, {24, 1}},
        LineCase{"ScrollsTwice_20_At_24_70", 24, 70, 20, 2, {{23, 1, 20, 0}}, {24, 1}},
        LineCase{"EmptyTextOnlyEndsLine", 5, 40, 0, 0, {}, {6, 1}},
        LineCase{"EmptyTextAtRow24Scrolls", 24, 10, 0, 1, {}, {24, 1}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(TextScreenTest, MoveCursorAcceptsTheCornersOfTheScreen) {
  const std::vector<CursorPlace> valid{{25, 1}, {24, 80}, {1, 1}, {25, 80}};
  for (const CursorPlace& place : valid) {
    screen.MoveCursor(place.row, place.column);
    EXPECT_EQ(screen.CursorPosition(), place);
    EXPECT_EQ(terminal.image().cursorRow, place.row);
    EXPECT_EQ(terminal.image().cursorColumn, place.column);
  }
}

TEST_F(TextScreenTest, MoveCursorOffTheScreenRaises5AndChangesNothing) {
  FillBackground();
  // Places just outside each edge, negative ones, and the two ends of the signed 16-bit range.
  const std::vector<CursorPlace> invalid{{26, 1}, {0, 5},  {5, 0},         {5, 81},
                                         {-1, 1}, {1, -1}, {-32768, 32767}};
  for (const CursorPlace& place : invalid) {
    // Sets a known position before each bad one. This move is an update of its own, so the count
    // is taken after it.
    screen.MoveCursor(7, 33);
    const auto rowsBefore = Rows();
    const int presentsBefore = terminal.presents();
    EXPECT_EQ(RunErrorOf([&] { screen.MoveCursor(place.row, place.column); }),
              error::kIllegalFunctionCall)
        << place.row << "," << place.column;
    EXPECT_EQ(screen.CursorPosition(), (CursorPlace{7, 33}));
    EXPECT_EQ(Rows(), rowsBefore);
    EXPECT_TRUE(TerminalShowsTheScreen());
    EXPECT_EQ(terminal.presents(), presentsBefore);
  }
}

// Ten characters from column 71 end in column 80 and leave the cursor at 81. That column is
// reported by CursorPosition but refused by MoveCursor, and the refusal must not drop the waiting
// wrap.
TEST_F(TextScreenTest, MoveCursorOffTheScreenKeepsTheLineFullState) {
  screen.MoveCursor(3, 71);
  screen.WriteScreenText("0123456789");
  ASSERT_EQ(screen.CursorPosition(), (CursorPlace{3, 81}));
  EXPECT_EQ(RunErrorOf([&] { screen.MoveCursor(3, 81); }), error::kIllegalFunctionCall);
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{3, 81}));
}

// An explicit move to column 80 cancels the waiting wrap. The "x" therefore replaces the "9"
// there; with the wrap still pending it would have gone to row 4.
TEST_F(TextScreenTest, MoveCursorEndsTheLineFullState) {
  screen.MoveCursor(3, 71);
  screen.WriteScreenText("0123456789");
  screen.MoveCursor(3, 80);
  screen.PutScreenChar('x');
  EXPECT_EQ(screen.RowText(3)[79], 'x');
  EXPECT_EQ(screen.RowText(4)[0], ' ');
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{3, 81}));
}

// Clearing covers row 25 too, although scrolling leaves that row alone, and it hides a cursor that
// was shown.
TEST_F(TextScreenTest, ClearScreenBlanksAll25RowsAndHomesTheCursor) {
  FillBackground();
  screen.MoveCursor(17, 40);
  screen.ShowCursor(CursorShape::kUnderline);
  screen.ClearScreen();
  EXPECT_EQ(Rows(), std::vector<std::string>(kScreenRows, std::string(kScreenColumns, ' ')));
  EXPECT_TRUE(TerminalShowsTheScreen());
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{1, 1}));
  EXPECT_EQ(terminal.image().cursorRow, 1);
  EXPECT_EQ(terminal.image().cursorColumn, 1);
  EXPECT_FALSE(terminal.image().cursorVisible);
}

TEST_F(TextScreenTest, WriteScreenTextEndingInColumn80LeavesTheLineFullState) {
  screen.MoveCursor(3, 71);
  screen.WriteScreenText("0123456789");
  EXPECT_EQ(screen.RowText(3).substr(70), "0123456789");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{3, 81}));
  EXPECT_EQ(terminal.image().cursorRow, 3);
  EXPECT_EQ(terminal.image().cursorColumn, 80);  // shown on the last character

  // The wrap happens only now: the character goes to column 1 of row 4, and the full row above is
  // left as it was.
  screen.PutScreenChar('x');
  EXPECT_EQ(screen.RowText(4)[0], 'x');
  EXPECT_EQ(screen.RowText(3).substr(70), "0123456789");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{4, 2}));
}

// Ten characters from column 75 would end in column 84, so the whole text moves to row 4 and
// nothing is written on row 3. With no line end the cursor stops right behind the text, in column
// 11.
TEST_F(TextScreenTest, WriteScreenTextMovesALongTextToTheNextRowWithoutEndingIt) {
  screen.MoveCursor(3, 75);
  screen.WriteScreenText("0123456789");
  EXPECT_EQ(screen.RowText(3), std::string(kScreenColumns, ' '));
  EXPECT_EQ(screen.RowText(4).substr(0, 11), "0123456789 ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{4, 11}));
}

// An empty text has no character to wrap, so it leaves the line-full state in place. The "ab" that
// follows starts the next row.
TEST_F(TextScreenTest, WriteScreenTextInTheLineFullState) {
  screen.MoveCursor(3, 71);
  screen.WriteScreenText("0123456789");
  screen.WriteScreenText("");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{3, 81}));
  screen.WriteScreenText("ab");
  EXPECT_EQ(screen.RowText(4).substr(0, 3), "ab ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{4, 3}));
}

// The waiting wrap and the line end count as one step down. Doing both would leave a blank row
// after each text that ends in column 80.
TEST_F(TextScreenTest, WriteScreenLineAfterALineFullTextAdvancesOneRow) {
  screen.MoveCursor(3, 71);
  screen.WriteScreenText("0123456789");
  screen.WriteScreenLine("");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{4, 1}));
}

// From row 25 the cursor goes to row 24, not further down, and the rows above make room for it.
// Row 25 keeps its own letters.
TEST_F(TextScreenTest, EndScreenLineFromRow25ScrollsRows1To24Only) {
  FillBackground();
  screen.MoveCursor(25, 40);
  screen.EndScreenLine();
  const auto rows = Rows();
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(rows[row - 1], std::string(kScreenColumns, BackgroundLetter(row + 1)));
  }
  EXPECT_EQ(rows[23], std::string(kScreenColumns, ' '));
  EXPECT_EQ(rows[24], std::string(kScreenColumns, BackgroundLetter(25)));
  EXPECT_TRUE(TerminalShowsTheScreen());
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{24, 1}));
}

// Unlike a text, characters have no fit test: they fill the line and wrap at its end.
TEST_F(TextScreenTest, PutScreenCharsPutsEachCharacterInOneUpdate) {
  screen.MoveCursor(5, 78);
  const int before = terminal.presents();
  // Three characters fill columns 78 to 80 and the other two go to row 6. The byte 1 is stored as
  // a cell like any other and not acted on.
  screen.PutScreenChars("abcd\x01");
  EXPECT_EQ(terminal.presents(), before + 1);
  EXPECT_EQ(TerminalRow(terminal, 5).substr(77), "abc");
  EXPECT_EQ(TerminalRow(terminal, 6).substr(0, 3), "d\x01 ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{6, 3}));
  EXPECT_FALSE(terminal.image().cursorVisible);
}

// Moving from row 23 to row 24 still finds a free row. Row 1 keeping its "A" shows that nothing
// scrolled.
TEST_F(TextScreenTest, EndScreenLineAboveRow24MovesDownWithoutScrolling) {
  FillBackground();
  screen.MoveCursor(23, 40);
  screen.EndScreenLine();
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{24, 1}));
  EXPECT_EQ(screen.RowText(1), std::string(kScreenColumns, 'A'));
}

TEST_F(TextScreenTest, BeepBetweenPositioningAndWriteKeepsThePosition) {
  screen.MoveCursor(10, 20);
  const auto rowsBefore = Rows();
  screen.Beep();
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(Rows(), rowsBefore);
  EXPECT_TRUE(TerminalShowsTheScreen());
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{10, 20}));

  screen.WriteScreenLine("HELLO");
  // The slice starts at column 19, so the blank before "HELLO" shows that the text begins in
  // column 20, where the cursor was set before the bell.
  EXPECT_EQ(screen.RowText(10).substr(18, 8), " HELLO  ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{11, 1}));
  EXPECT_EQ(terminal.bells(), 1);
}

TEST_F(TextScreenTest, BeepLeavesTheCursorVisibilityAlone) {
  screen.ShowCursor(CursorShape::kUnderline);
  screen.Beep();
  EXPECT_TRUE(terminal.image().cursorVisible);
  screen.HideCursor();
  screen.Beep();
  EXPECT_FALSE(terminal.image().cursorVisible);
}

// An operation with a name for the failure message, since the loops over these tables check all
// entries on the same source line.
struct NamedOperation {
  const char* name;
  std::function<void(TextScreen&)> run;
};

// The entries with empty text are there because they write no cell and must still hide the cursor.
std::vector<NamedOperation> HidingOperations() {
  return {
      {"ClearScreen", [](TextScreen& s) { s.ClearScreen(); }},
      {"MoveCursor", [](TextScreen& s) { s.MoveCursor(5, 5); }},
      {"PutScreenChar", [](TextScreen& s) { s.PutScreenChar('x'); }},
      {"EndScreenLine", [](TextScreen& s) { s.EndScreenLine(); }},
      {"WriteScreenLine", [](TextScreen& s) { s.WriteScreenLine("abc"); }},
      {"WriteScreenLineEmpty", [](TextScreen& s) { s.WriteScreenLine(""); }},
      {"WriteScreenText", [](TextScreen& s) { s.WriteScreenText("abc"); }},
      {"WriteScreenTextEmpty", [](TextScreen& s) { s.WriteScreenText(""); }},
      {"HideCursor", [](TextScreen& s) { s.HideCursor(); }},
  };
}

TEST_F(TextScreenTest, EveryOperationButShowCursorLeavesTheCursorHidden) {
  for (const auto& operation : HidingOperations()) {
    screen.MoveCursor(3, 3);
    // The cursor is shown again before each operation, and the assertion confirms it, so that a
    // hidden cursor afterwards is the work of that operation alone.
    screen.ShowCursor(CursorShape::kBlock);
    ASSERT_TRUE(terminal.image().cursorVisible);
    operation.run(screen);
    EXPECT_FALSE(terminal.image().cursorVisible) << operation.name;
    EXPECT_FALSE(screen.image().cursorVisible) << operation.name;
  }
}

TEST_F(TextScreenTest, ShowCursorShowsTheShapeAtTheCursor) {
  screen.MoveCursor(7, 12);
  screen.ShowCursor(CursorShape::kUnderline);
  EXPECT_TRUE(terminal.image().cursorVisible);
  EXPECT_EQ(terminal.image().cursorShape, CursorShape::kUnderline);
  EXPECT_EQ(terminal.image().cursorRow, 7);
  EXPECT_EQ(terminal.image().cursorColumn, 12);

  screen.ShowCursor(CursorShape::kBlock);
  EXPECT_TRUE(terminal.image().cursorVisible);
  EXPECT_EQ(terminal.image().cursorShape, CursorShape::kBlock);

  screen.ShowCursor(CursorShape::kUnderline);
  EXPECT_EQ(terminal.image().cursorShape, CursorShape::kUnderline);
}

// Two characters from column 79 leave the cursor at 81. No such cell exists, so the terminal shows
// it in column 80 while the screen still remembers the line-full state.
TEST_F(TextScreenTest, ShowCursorInTheLineFullStateShowsItInColumn80) {
  screen.MoveCursor(9, 79);
  screen.WriteScreenText("ab");
  screen.ShowCursor(CursorShape::kUnderline);
  EXPECT_EQ(terminal.image().cursorRow, 9);
  EXPECT_EQ(terminal.image().cursorColumn, 80);
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{9, 81}));
}

// Closing shows the cursor again but leaves the cells, so the last text stays readable on the
// terminal.
TEST_F(TextScreenTest, OpenScreenHidesTheCursorAndCloseScreenShowsItKeepingTheCells) {
  screen.ShowCursor(CursorShape::kUnderline);
  screen.OpenScreen();
  EXPECT_FALSE(terminal.image().cursorVisible);
  screen.MoveCursor(24, 1);
  screen.WriteScreenText("bye");
  screen.CloseScreen();
  EXPECT_TRUE(terminal.image().cursorVisible);
  EXPECT_EQ(TerminalRow(terminal, 24).substr(0, 4), "bye ");
}

// PollKey

class PollKeyTest : public TextScreenTest {};

TEST_F(PollKeyTest, NothingTypedGivesTheEmptyText) {
  EXPECT_EQ(screen.PollKey(), "");
}

// A key is delivered as character, scan code and shift state. Each poll takes one key from the
// queue, in the order they were delivered.
TEST_F(PollKeyTest, TypedLettersComeOneByOneThenNothing) {
  keyboard.Deliver({'a', 30, 0});
  keyboard.Deliver({'b', 48, 0});
  EXPECT_EQ(screen.PollKey(), "a");
  EXPECT_EQ(screen.PollKey(), "b");
  EXPECT_EQ(screen.PollKey(), "");
}

TEST_F(PollKeyTest, CharacterKeysGiveTheirCode) {
  // Any character other than 0 is returned as one byte, whatever its scan code. 224 and 255 lie
  // beyond a signed char and must keep their byte value.
  const std::vector<KeyPress> keys{{3, 46, shift::kCtrl}, {13, scan::kEnter, 0},
                                   {27, scan::kEsc, 0},   {224, 0, 0},
                                   {255, 0, 0},           {'Z', 44, shift::kShift}};
  for (const KeyPress& key : keys) {
    keyboard.Deliver(key);
    EXPECT_EQ(screen.PollKey(), std::string(1, static_cast<char>(key.character)))
        << int{key.character};
    EXPECT_FALSE(keyboard.KeyWaiting());
  }
}

TEST_F(PollKeyTest, F1GivesZeroAnd59) {
  keyboard.Deliver({0, scan::kF1, 0});
  // The length is given because the first byte is zero; without it the string would be empty. 0x3b
  // is 59, the scan code.
  EXPECT_EQ(screen.PollKey(), std::string("\0\x3b", 2));
}

TEST_F(PollKeyTest, CtrlCIsTheOrdinaryCharacter3) {
  keyboard.Deliver({3, 46, shift::kCtrl});
  EXPECT_EQ(screen.PollKey(), "\x03");
}

// An empty result alone would not tell a dropped key from one left waiting, so the queue is
// checked as well. A key left there would hold up the ones behind it.
TEST_F(PollKeyTest, CtrlUpIsDroppedAndGoneFromTheQueue) {
  keyboard.Deliver({0, scan::kCtrlUp, shift::kCtrl});
  EXPECT_EQ(screen.PollKey(), "");
  EXPECT_FALSE(keyboard.KeyWaiting());
}

TEST_F(PollKeyTest, CtrlBreakIsDropped) {
  keyboard.Deliver(kCtrlBreak);
  EXPECT_EQ(screen.PollKey(), "");
  EXPECT_FALSE(keyboard.KeyWaiting());
}

// A single poll passes over both dropped keys and returns "x". Returning an empty text for each of
// them would make the caller believe that nothing had been typed.
TEST_F(PollKeyTest, DroppedKeysAreSkippedUntilAKeyThatCounts) {
  keyboard.Deliver(kCtrlBreak);
  keyboard.Deliver({0, scan::kCtrlUp, shift::kCtrl});
  keyboard.Deliver({'x', 45, 0});
  keyboard.Deliver({'y', 21, 0});
  EXPECT_EQ(screen.PollKey(), "x");
  EXPECT_EQ(screen.PollKey(), "y");
  EXPECT_EQ(screen.PollKey(), "");
}

TEST_F(PollKeyTest, PollingTouchesNeitherScreenNorTerminal) {
  keyboard.Deliver({'a', 30, 0});
  const int presentsBefore = terminal.presents();
  screen.PollKey();
  screen.PollKey();
  EXPECT_EQ(terminal.presents(), presentsBefore);
}

struct ExtendedKeyCase {
  const char* name;
  uint8_t scanCode;
  bool recognised;
};

void PrintTo(const ExtendedKeyCase& c, std::ostream* out) {
  *out << "scan code " << int{c.scanCode} << (c.recognised ? ", recognised" : ", dropped");
}

class ExtendedKeyTest : public TextScreenTest,
                        public ::testing::WithParamInterface<ExtendedKeyCase> {};

TEST_P(ExtendedKeyTest, RecognisedKeysGiveZeroAndScanCodeOthersAreDropped) {
  const ExtendedKeyCase& c = GetParam();
  keyboard.Deliver({0, c.scanCode, 0});
  // The braces build a string of exactly these two characters, zero byte included.
  const std::string expected = c.recognised ? std::string{'\0', static_cast<char>(c.scanCode)} : "";
  EXPECT_EQ(screen.PollKey(), expected);
  EXPECT_FALSE(keyboard.KeyWaiting());
}

// Named samples from both sides of the table; F11 at 133 and Alt+F12 at 140 are recognised, while
// 141 begins a dropped group. The sweep over all 256 codes follows below.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExtendedKeyTest,
    ::testing::Values(
        ExtendedKeyCase{"AltEnter", 28, false}, ExtendedKeyCase{"AltBackspace", 14, false},
        ExtendedKeyCase{"AltUp", 152, false}, ExtendedKeyCase{"CtrlUp", 141, false},
        ExtendedKeyCase{"CtrlDown", 145, false}, ExtendedKeyCase{"AltSemicolon", 39, false},
        ExtendedKeyCase{"AltEsc", 1, false}, ExtendedKeyCase{"F11", 133, true},
        ExtendedKeyCase{"CtrlPgUp", 132, true}, ExtendedKeyCase{"AltEquals", 131, true},
        ExtendedKeyCase{"ShiftTab", 15, true}, ExtendedKeyCase{"Ctrl2", 3, true},
        ExtendedKeyCase{"AltZ", 44, true}, ExtendedKeyCase{"AltF12", 140, true},
        ExtendedKeyCase{"Del", 83, true}, ExtendedKeyCase{"CtrlHome", 119, true}),
    [](const ::testing::TestParamInfo<ExtendedKeyCase>& info) {
      return std::string(info.param.name);
    });

// The recognised scan codes, written down key group by key group.
std::set<int> RecognisedScanCodes() {
  std::set<int> codes;
  // Both ends are included, so 59 to 68 gives the ten codes of F1 to F10.
  auto range = [&codes](int first, int last) {
    for (int code = first; code <= last; ++code)
      codes.insert(code);
  };
  range(59, 68);    // F1-F10
  range(84, 93);    // Shift+F1-F10
  range(94, 103);   // Ctrl+F1-F10
  range(104, 113);  // Alt+F1-F10
  range(133, 134);  // F11, F12
  range(135, 140);  // Shift, Ctrl, Alt with F11, F12
  // Listed one by one because the block has gaps: 74, 76 and 78 are not recognised.
  for (int code : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83})
    codes.insert(code);
  range(114, 119);    // Ctrl+PrtSc, Left, Right, End, PgDn, Home
  codes.insert(132);  // Ctrl+PgUp
  range(120, 131);    // Alt+1 … Alt+=
  codes.insert(15);   // Shift+Tab
  codes.insert(3);    // Ctrl+2
  for (int code : {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44}) {
    codes.insert(code);  // Alt+A … Alt+Z
  }
  return codes;
}

TEST_F(PollKeyTest, EveryScanCodeOfAnExtendedKeyIsRecognisedOrDroppedByTheKeyTable) {
  const std::set<int> recognised = RecognisedScanCodes();
  // The counter is an int; as a uint8_t it would wrap from 255 to 0 and the loop would not end.
  // Code 0, a key with neither character nor scan code, is included and dropped.
  for (int code = 0; code <= 255; ++code) {
    keyboard.Deliver({0, static_cast<uint8_t>(code), 0});
    const std::string expected =
        recognised.count(code) != 0 ? std::string{'\0', static_cast<char>(code)} : "";
    EXPECT_EQ(screen.PollKey(), expected) << "scan code " << code;
    EXPECT_FALSE(keyboard.KeyWaiting()) << "scan code " << code;
  }
}

// Terminal updates

TEST_F(TextScreenTest, EveryScreenOperationIsOneTerminalUpdate) {
  // The operations run in this order on one screen. The move to row 24, column 70 makes the next
  // entry wrap and scroll, which must still count as a single update.
  const std::vector<NamedOperation> operations{
      {"ClearScreen", [](TextScreen& s) { s.ClearScreen(); }},
      {"MoveCursor", [](TextScreen& s) { s.MoveCursor(24, 70); }},
      {"WriteScreenLineWrappingAndScrolling",
       [](TextScreen& s) { s.WriteScreenLine(MarkedText(100)); }},
      {"WriteScreenText", [](TextScreen& s) { s.WriteScreenText(MarkedText(90)); }},
      {"PutScreenChar", [](TextScreen& s) { s.PutScreenChar('x'); }},
      {"EndScreenLine", [](TextScreen& s) { s.EndScreenLine(); }},
      {"ShowCursor", [](TextScreen& s) { s.ShowCursor(CursorShape::kUnderline); }},
      {"HideCursor", [](TextScreen& s) { s.HideCursor(); }},
  };
  for (const auto& operation : operations) {
    const int before = terminal.presents();
    operation.run(screen);
    EXPECT_EQ(terminal.presents(), before + 1) << operation.name;
  }
}

TEST_F(TextScreenTest, BeepRingsTheBellWithoutAScreenUpdate) {
  const int before = terminal.presents();
  screen.Beep();
  EXPECT_EQ(terminal.presents(), before);
  EXPECT_EQ(terminal.bells(), 1);
}

// The end of the inner batch must not update the terminal, since the outer one is still open. All
// the writes then arrive together, with the final cursor.
TEST_F(TextScreenTest, ABatchIsOneTerminalUpdateAtItsOutermostEnd) {
  const int before = terminal.presents();
  {
    TextScreen::Batch outer(screen);
    screen.MoveCursor(12, 45);
    {
      TextScreen::Batch inner(screen);
      screen.WriteScreenLine("first");
      screen.PutScreenChar('x');
    }
    screen.WriteScreenLine("second");
    EXPECT_EQ(terminal.presents(), before);
    // The screen already holds "first" here, but the terminal still has the blank row from the
    // last update.
    EXPECT_EQ(TerminalRow(terminal, 12), std::string(kScreenColumns, ' '));
  }
  EXPECT_EQ(terminal.presents(), before + 1);
  EXPECT_EQ(TerminalRow(terminal, 12).substr(44, 6), "first ");
  // "first" ended its line, so the "x" starts row 13 and "second" continues right behind it.
  EXPECT_EQ(TerminalRow(terminal, 13).substr(0, 7), "xsecond");
  EXPECT_EQ(terminal.image().cursorRow, 14);
  EXPECT_EQ(terminal.image().cursorColumn, 1);
}

// Records how many scrolls each update reports.
class ScrollRecordingTerminal : public Terminal {
 public:
  void Present(const ScreenImage&, const ScreenDamage& damage) override {
    // One entry per update, so the length of the list also tells how many updates there were.
    scrolls.push_back(damage.scrolledRows());
  }
  void Bell() override {}
  std::vector<int> scrolls;
};

TEST(TextScreenScrollReportTest, EachUpdateReportsTheScrollsSinceThePreviousOne) {
  ScrollRecordingTerminal terminal;
  Keyboard keyboard;
  TextScreen screen(terminal, keyboard);
  screen.MoveCursor(24, 70);
  screen.WriteScreenLine(MarkedText(20));  // scrolls before and after the text
  screen.MoveCursor(1, 1);
  {
    TextScreen::Batch batch(screen);
    screen.MoveCursor(25, 1);
    // The first line end leaves row 25 for row 24 and scrolls; the next two start on row 24 and
    // scroll again, three in all.
    screen.EndScreenLine();
    screen.EndScreenLine();
    screen.EndScreenLine();
  }
  // One number each for the move, the line, the second move and the batch. The zero after the 2
  // shows that the count starts again with each update, and four entries in all show that
  // constructing the screen sends none.
  EXPECT_EQ(terminal.scrolls, (std::vector<int>{0, 2, 0, 3}));
}

// Keeps the damage of the last update.
class DamageRecordingTerminal : public Terminal {
 public:
  void Present(const ScreenImage&, const ScreenDamage& damage) override { last = damage; }
  void Bell() override {}
  ScreenDamage last;
};

class TextScreenDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.ClearScreen(); }

  DamageRecordingTerminal terminal;
  Keyboard keyboard;
  TextScreen screen{terminal, keyboard};
};

TEST_F(TextScreenDamageTest, CounterUpdateMarksOnlyTheCellsItWrote) {
  {
    TextScreen::Batch batch(screen);
    screen.MoveCursor(16, 42);
    screen.WriteScreenLine("     7");
  }
  // Marks are counted from 0 with an exclusive end, so columns 42 to 47 of row 16 are 41 to 47 in
  // row 15. The blanks written before the "7" are marked too.
  EXPECT_EQ(terminal.last.firstRow(), 15);
  EXPECT_EQ(terminal.last.endRow(), 16);
  EXPECT_EQ(terminal.last.row(15).first, 41);
  EXPECT_EQ(terminal.last.row(15).end, 47);
  EXPECT_EQ(terminal.last.scrolledRows(), 0);

  // The marks were used up by the previous update. An end row of 0 means that no row is marked,
  // although the cursor has moved.
  screen.MoveCursor(3, 3);  // nothing written since: nothing marked
  EXPECT_EQ(terminal.last.endRow(), 0);
}

TEST_F(TextScreenDamageTest, MarksMoveUpWithTheirRowsAndTheNewBottomRowIsMarked) {
  {
    TextScreen::Batch batch(screen);
    screen.MoveCursor(10, 5);
    screen.WriteScreenText("ab");  // columns 5-6 of row 10
    screen.MoveCursor(25, 7);
    screen.WriteScreenText("z");  // row 25 never moves
    screen.EndScreenLine();       // scrolls rows 1-24 once
  }
  const ScreenDamage& damage = terminal.last;
  EXPECT_EQ(damage.scrolledRows(), 1);
  EXPECT_EQ(damage.row(8).first, 4);  // row 10's marks are on row 9 now
  EXPECT_EQ(damage.row(8).end, 6);
  // Row 10 now holds what was row 11, where nothing had been written, so its old marks must not
  // stay behind.
  EXPECT_TRUE(damage.row(9).Empty());
  // Scrolling blanked row 24, so it is marked across its full width whether or not its cells look
  // different.
  EXPECT_EQ(damage.row(23).first, 0);
  EXPECT_EQ(damage.row(23).end, kScreenColumns);
  EXPECT_EQ(damage.row(24).first, 6);
  EXPECT_EQ(damage.row(24).end, 7);
  // The first row may lie above the topmost mark but not below it, because a terminal that starts
  // there would miss changed cells.
  EXPECT_LE(damage.firstRow(), 8);
  EXPECT_EQ(damage.endRow(), kScreenRows);
}

// The memory terminal copies only the marked cells; through random screen work it always holds
// exactly the screen's cells and cursor.
TEST_F(TextScreenTest, MemoryTerminalFollowsTheScreenThroughRandomWork) {
  // The fixed seed makes each run do the same work, so a failing step number can be reached again.
  test::RandomScreenWork work(screen, 20261223);
  for (int step = 0; step < 3000; ++step) {
    work.Step();
    // Compared after each step, because a change missing from the marks could be overwritten later
    // and go unnoticed at the end.
    ASSERT_EQ(terminal.image().cells, screen.image().cells) << "step " << step;
    ASSERT_EQ(terminal.image().cursorRow, screen.image().cursorRow) << "step " << step;
    ASSERT_EQ(terminal.image().cursorColumn, screen.image().cursorColumn) << "step " << step;
    ASSERT_EQ(terminal.image().cursorVisible, screen.image().cursorVisible) << "step " << step;
  }
}

// The last-screen terminal shows the text of the last update: through the same random work it
// renders what the memory terminal renders, and nothing before the first update.
TEST(LastScreenTerminalTest, RendersTheLastUpdateAsTheMemoryTerminalDoes) {
  LastScreenTerminal last;
  EXPECT_EQ(last.RenderText(), "");
  Keyboard keyboard;
  TextScreen lastScreen(last, keyboard);
  MemoryTerminal memory;
  TextScreen memoryScreen(memory, keyboard);
  // Both generators have the same seed and take one step each per round, so the two screens go
  // through the same work.
  test::RandomScreenWork lastWork(lastScreen, 20261224);
  test::RandomScreenWork memoryWork(memoryScreen, 20261224);
  bool someText = false;
  for (int step = 0; step < 2000; ++step) {
    lastWork.Step();
    memoryWork.Step();
    ASSERT_EQ(last.RenderText(), memory.RenderText()) << "step " << step;
    // Two blank screens would also render alike; this records that there was real text to compare
    // at some step.
    someText = someText || !memory.RenderText().empty();
  }
  EXPECT_TRUE(someText);
}

TEST(LastScreenTerminalTest, ShowsTheCounterWrittenInABatch) {
  LastScreenTerminal last;
  Keyboard keyboard;
  TextScreen screen(last, keyboard);
  screen.ClearScreen();
  screen.MoveCursor(16, 42);
  screen.WriteScreenLine("41");
  {
    TextScreen::Batch batch(screen);
    screen.MoveCursor(16, 42);
    screen.WriteScreenLine("42");
  }
  // The newlines stand for the 15 blank rows above and the 41 spaces for the columns before the
  // counter. Blank rows below the last text add nothing.
  EXPECT_EQ(last.RenderText(), std::string(15, '\n') + std::string(41, ' ') + "42\n");
}

// MemoryTerminal text

TEST_F(TextScreenTest, RenderTextLeavesOutTrailingBlanksAndBlankRows) {
  screen.MoveCursor(1, 1);
  screen.WriteScreenLine("abc   ");
  screen.MoveCursor(3, 2);
  screen.WriteScreenLine("\xDA\xC4\xBF");
  screen.MoveCursor(4, 2);
  screen.WriteScreenLine("\xB3 \xB3");
  screen.MoveCursor(5, 2);
  screen.WriteScreenLine("\xC0\xC4\xD9");
  // The bytes are rendered as box-drawing characters, as in code page 437. Blank row 2 keeps its
  // empty line because text follows it, and the blanks behind "abc" are left out.
  EXPECT_EQ(terminal.RenderText(), "abc\n\n ┌─┐\n │ │\n └─┘\n");
}

TEST_F(TextScreenTest, RenderTextOfABlankScreenIsEmpty) {
  screen.MoveCursor(9, 9);
  // Blanks that were written count the same as cells that were not touched.
  screen.WriteScreenLine("   ");
  EXPECT_EQ(terminal.RenderText(), "");
}

TEST_F(TextScreenTest, RenderTextKeepsRow25) {
  screen.MoveCursor(25, 80);
  // The "z" fills the last cell without ending the line. The 24 empty rows above still give a
  // newline each, and the blanks before the "z" are kept because they are not trailing.
  screen.WriteScreenText("z");
  std::string expected(24, '\n');
  expected += std::string(79, ' ') + "z\n";
  EXPECT_EQ(terminal.RenderText(), expected);
}

}  // namespace
}  // namespace zorbel
