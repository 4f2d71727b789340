#include "input/PromptedInput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/TerminationRequested.h"
#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardEvents.h"
#include "platform/KeyPress.h"
#include "screen/MemoryTerminal.h"
#include "screen/TextScreen.h"

namespace zorbel {
namespace {

constexpr std::string_view kTablePrompt = "Enter the dBASE (.DBF) file name to convert: ";
constexpr std::string_view kOutputPrompt = "Enter a name for your new fixed length file: ";

using Keys = std::vector<KeyPress>;

KeyPress Char(uint8_t code) {
  return {code, 0, 0};
}
KeyPress Ctrl(uint8_t code) {
  return {code, 0, shift::kCtrl};
}
KeyPress Extended(uint8_t scanCode) {
  return {0, scanCode, 0};
}

const KeyPress kEnter{13, scan::kEnter, 0};
const KeyPress kEsc{27, scan::kEsc, 0};
const KeyPress kBackspace{8, scan::kBackspace, 0};
const KeyPress kTab{9, scan::kTab, 0};
const KeyPress kCtrlC{3, 46, shift::kCtrl};
const KeyPress kLeft = Extended(scan::kLeft);
const KeyPress kRight = Extended(scan::kRight);
const KeyPress kHome = Extended(scan::kHome);
const KeyPress kEnd = Extended(scan::kEnd);
const KeyPress kIns = Extended(scan::kIns);
const KeyPress kDel = Extended(scan::kDel);
// As a terminal's bytes 0x1D and 0x1C arrive: the character code and the scan code of the key.
const KeyPress kCtrlRightBracket{29, 27, shift::kCtrl};
const KeyPress kCtrlBackslash{28, 43, shift::kCtrl};

Keys Text(std::string_view text) {
  Keys keys;
  for (char c : text)
    keys.push_back(Char(static_cast<uint8_t>(c)));
  return keys;
}

Keys Repeat(const KeyPress& key, int times) {
  return Keys(static_cast<std::size_t>(times), key);
}

// n letters and digits, no blank, quote or comma, so that the scan takes them as they are.
std::string Letters(std::size_t n) {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += kAlphabet[i % kAlphabet.size()];
  return text;
}

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// How the cursor showed while the editor waited for a key.
struct Wait {
  CursorPlace place;
  CursorShape shape;
  int presentsBefore;  // terminal updates between the previous wait and this one
};

// A display in memory that plays a typist: each time the editor waits with no key queued (the
// cursor is shown), the next burst of keys arrives at once. It records every wait, and names
// the waits at the checkpoints set between bursts.
class TypistTerminal : public Terminal {
 public:
  explicit TypistTerminal(Keyboard& keyboard) : keyboard_(keyboard) {}

  void AddBurst(Keys keys) { bursts_.push_back(std::move(keys)); }
  // The wait at which the next burst added will arrive.
  void AddCheckpoint(std::string name) { checkpoints_[std::move(name)] = bursts_.size(); }

  void Present(const ScreenImage& image, const ScreenDamage& damage) override {
    memory_.Present(image, damage);
    if (!image.cursorVisible) {
      ++presentsSinceWait_;
      return;
    }
    const Wait wait{{image.cursorRow, image.cursorColumn}, image.cursorShape, presentsSinceWait_};
    presentsSinceWait_ = 0;
    waits_.push_back(wait);
    if (nextBurst_ == bursts_.size() || keyboard_.KeyWaiting()) return;
    // An empty burst brings no key: the next one arrives at the same wait.
    bool delivered = false;
    while (!delivered && nextBurst_ < bursts_.size()) {
      burstWaits_.push_back(wait);
      for (const KeyPress& key : bursts_[nextBurst_])
        keyboard_.Deliver(key);
      delivered = !bursts_[nextBurst_].empty();
      ++nextBurst_;
    }
  }
  void Bell() override { memory_.Bell(); }

  const MemoryTerminal& memory() const { return memory_; }
  const std::vector<Wait>& waits() const { return waits_; }
  // How the screen stood at a checkpoint: the wait at which the burst after it arrived. Throws
  // (a test failure) for a checkpoint that was never set or never reached.
  const Wait& At(const std::string& checkpoint) const {
    return burstWaits_.at(checkpoints_.at(checkpoint));
  }

 private:
  Keyboard& keyboard_;
  MemoryTerminal memory_;
  std::vector<Keys> bursts_;
  std::map<std::string, std::size_t> checkpoints_;
  std::size_t nextBurst_ = 0;
  std::vector<Wait> waits_;
  std::vector<Wait> burstWaits_;
  int presentsSinceWait_ = 0;
};

struct BreakEnded {};

// One run of the program's console: a cleared screen, keys that end after the script, and a
// break end that notes where the cursor stood and ends by throwing.
struct Session {
  Keyboard keyboard;
  TypistTerminal terminal{keyboard};
  TextScreen screen{terminal, keyboard};
  std::string target = "previous";
  std::optional<CursorPlace> breakPlace;
  PromptedInput input{screen, [this] {
                        breakPlace = screen.CursorPosition();
                        throw BreakEnded{};
                      }};

  Session() {
    screen.ClearScreen();
    keyboard.EndInput();  // keys still arrive from the typist; without them ReadKey throws
  }

  Session& Then(Keys burst) {
    terminal.AddBurst(std::move(burst));
    return *this;
  }

  Session& Then(std::initializer_list<Keys> bursts) {
    for (const Keys& burst : bursts)
      terminal.AddBurst(burst);
    return *this;
  }

  // Names the wait before the next burst; At gives how the screen stood there.
  Session& Checkpoint(std::string name) {
    terminal.AddCheckpoint(std::move(name));
    return *this;
  }
  const Wait& At(const std::string& checkpoint) const { return terminal.At(checkpoint); }
  CursorPlace CursorAt(const std::string& checkpoint) const { return At(checkpoint).place; }

  void TypeAhead(const Keys& keys) {
    for (const KeyPress& key : keys)
      keyboard.Deliver(key);
  }

  void Ask(int row = 7, int column = 4, std::string_view prompt = kTablePrompt) {
    screen.MoveCursor(row, column);
    input.Ask(prompt, target);
  }

  std::string Cells(int row, int column, int count) const {
    return screen.RowText(row).substr(static_cast<std::size_t>(column - 1),
                                      static_cast<std::size_t>(count));
  }

  std::string Row(int row) const { return screen.RowText(row); }

  // Every row the terminal was last given is the screen's row.
  testing::AssertionResult TerminalShowsTheScreen() const {
    for (int row = 1; row <= kScreenRows; ++row) {
      const auto& cells = terminal.memory().image().cells[static_cast<std::size_t>(row - 1)];
      if (std::string(cells.begin(), cells.end()) != screen.RowText(row)) {
        return testing::AssertionFailure() << "the terminal's row " << row << " differs";
      }
    }
    return testing::AssertionSuccess();
  }

  int bells() const { return terminal.memory().bells(); }
  bool cursorShown() const { return terminal.memory().image().cursorVisible; }
};

struct PromptPlace {
  int row;
  std::string_view prompt;
};

const PromptPlace kBothPrompts[] = {{7, kTablePrompt}, {9, kOutputPrompt}};

TEST(PromptedInputTest, TypingStartsInColumn51AfterEitherPrompt) {
  for (const PromptPlace& place : kBothPrompts) {
    SCOPED_TRACE(place.row);
    Session session;
    session.Checkpoint("start").Then(Text("abc")).Checkpoint("after abc").Then({kEnter});
    session.Ask(place.row, 4, place.prompt);

    EXPECT_EQ(session.target, "abc");
    EXPECT_EQ(session.Row(place.row), Padded("   " + std::string(place.prompt) + "? abc"));
    EXPECT_TRUE(session.TerminalShowsTheScreen());
    EXPECT_EQ(session.CursorAt("start"), (CursorPlace{place.row, 51}));
    EXPECT_EQ(session.CursorAt("after abc"), (CursorPlace{place.row, 54}));
    EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{place.row + 1, 1}));
    EXPECT_FALSE(session.cursorShown());
  }
}

TEST(PromptedInputTest, ThirtiethCharacterFillsColumn80AndTheCursorShowsOnTheNextRow) {
  Session session;
  session.Then(Text(Letters(30))).Checkpoint("after 30").Then({kLeft});
  session.Checkpoint("after Left").Then({kEnter});
  session.Ask();

  EXPECT_EQ(session.Cells(7, 51, 30), Letters(30));
  EXPECT_EQ(session.CursorAt("after 30"), (CursorPlace{8, 1}));
  EXPECT_EQ(session.Row(8), Padded(""));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  // Left steps back from column 1 to column 80 of the row above.
  EXPECT_EQ(session.CursorAt("after Left"), (CursorPlace{7, 80}));
  EXPECT_EQ(session.target, Letters(30));
  // The line end goes from the row where the cursor stood at Enter.
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{8, 1}));
}

// The dialogue asks again on the same row after a refused name: what the earlier attempt left
// beyond the new text stays. A text of 29 characters fills columns 51-79 and ends in column
// 80, where the cursor rests on the earlier attempt's 30th character.
TEST(PromptedInputTest, AnEarlierAttemptsCharacterInColumn80StaysWhenTheNewTextEndsThere) {
  const std::string earlier = Letters(31);
  const std::string text(29, 'N');
  Session session;
  session.Then({Text(earlier), {kEnter}});
  session.Ask();
  ASSERT_EQ(session.Cells(7, 80, 1), earlier.substr(29, 1));
  session.Then(Text(text)).Checkpoint("after the new text").Then({kEnter});
  session.Ask();

  EXPECT_EQ(session.target, text);
  EXPECT_EQ(session.CursorAt("after the new text"), (CursorPlace{7, 80}));
  EXPECT_EQ(session.Cells(7, 51, 30), text + earlier.substr(29, 1));
  EXPECT_EQ(session.Cells(8, 1, 2), earlier.substr(30, 1) + " ");
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{8, 1}));
}

TEST(PromptedInputTest, PromptEndingInColumn80StartsTheTextOnTheNextRow) {
  Session session;
  session.Checkpoint("start").Then({Text("ab"), {kEnter}});
  session.Ask(5, 34);  // 45 characters, "?" in column 79, the blank in column 80

  EXPECT_EQ(session.CursorAt("start"), (CursorPlace{6, 1}));
  EXPECT_EQ(session.Cells(5, 79, 2), "? ");
  EXPECT_EQ(session.Cells(6, 1, 3), "ab ");
  EXPECT_EQ(session.target, "ab");
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{7, 1}));
}

TEST(PromptedInputTest, RefusedLineSaysRedoFromStartAndPromptsAgainThreeRowsLower) {
  Session session;
  session.screen.MoveCursor(8, 60);
  session.screen.WriteScreenText("keep");
  session.Then({Text("a,b"), {kEnter}}).Checkpoint("second attempt").Then({Text("ok"), {kEnter}});
  session.Ask();

  EXPECT_EQ(session.target, "ok");
  EXPECT_EQ(session.Row(7), Padded("   " + std::string(kTablePrompt) + "? a,b"));
  EXPECT_EQ(session.Row(8), Padded(std::string(59, ' ') + "keep"));
  EXPECT_EQ(session.Row(9), Padded("Redo from start"));
  EXPECT_EQ(session.Row(10), Padded(std::string(kTablePrompt) + "? ok"));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.Cells(10, 46, 2), "? ");
  EXPECT_EQ(session.CursorAt("second attempt"), (CursorPlace{10, 48}));
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{11, 1}));
}

TEST(PromptedInputTest, RepeatedRefusalsScrollRows1To24AndLeaveRow25) {
  constexpr int kRefusals = 8;
  Session session;
  session.screen.MoveCursor(25, 1);
  session.screen.WriteScreenText("status row");
  for (int i = 0; i < kRefusals; ++i)
    session.Then({Text("a,b"), {kEnter}});
  session.Then({Text("ok"), {kEnter}});
  session.Ask();

  EXPECT_EQ(session.target, "ok");
  // Attempt k writes its prompt on line 7 + 3k of the unscrolled dialogue and its message on
  // line 9 + 3k; the last attempt's line end reached line 8 + 3 * kRefusals.
  const int scrolled = 8 + 3 * kRefusals - kScrollingRows;
  for (int row = 1; row <= kScrollingRows; ++row) {
    const int line = row + scrolled;
    std::string expected;
    if (line == 7 + 3 * kRefusals) {
      expected = std::string(kTablePrompt) + "? ok";
    } else if (line >= 7 && (line - 7) % 3 == 0) {
      expected = std::string(kTablePrompt) + "? a,b";
    } else if (line >= 9 && (line - 9) % 3 == 0) {
      expected = "Redo from start";
    }
    EXPECT_EQ(session.Row(row), Padded(expected)) << "row " << row;
  }
  EXPECT_EQ(session.Row(25), Padded("status row"));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{24, 1}));
}

TEST(PromptedInputTest, CharacterPastTheLimitIsRefusedButOverwritingStillWorks) {
  Session session;
  session.Then(Text(Letters(255))).Checkpoint("after 255").Then(Text("!"));
  session.Checkpoint("after the refused one").Then({{kHome}, Text("XYZ"), {kEnter}});
  session.Ask();

  EXPECT_EQ(session.bells(), 1);
  // 30 characters on row 7, 80 on each of rows 8 and 9, 65 on row 10.
  EXPECT_EQ(session.CursorAt("after 255"), (CursorPlace{10, 66}));
  EXPECT_EQ(session.CursorAt("after the refused one"), (CursorPlace{10, 66}));
  EXPECT_EQ(session.Row(10), Padded(Letters(255).substr(190)));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.Cells(7, 51, 3), "XYZ");
  EXPECT_EQ(session.target, "XYZ" + Letters(255).substr(3));
}

TEST(PromptedInputTest, SixteenCharactersEnteredTogetherAreDroppedTogether) {
  struct Case {
    std::string burst;
    std::string stored;  // after the 250 letters
  };
  const Case cases[] = {
      // All 16 would pass 255: none enters, one beep.
      {std::string(16, 'q'), ""},
      // The first 16 are entered as one group and dropped; the last four fit.
      {std::string(16, 'q') + "rstu", "rstu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.burst);
    Session session;
    session.Then({Text(Letters(250)), Text(c.burst), {kEnter}});
    session.Ask();
    EXPECT_EQ(session.target, Letters(250) + c.stored);
    EXPECT_EQ(session.bells(), 1);
  }
}

TEST(PromptedInputTest, EscBlanksATextOverTwoRowsAndReturnsToTheOrigin) {
  for (const PromptPlace& place : kBothPrompts) {
    SCOPED_TRACE(place.row);
    Session session;
    session.Then({Text(Letters(35)), {kEsc}}).Checkpoint("after Esc").Then({Text("x"), {kEnter}});
    session.Ask(place.row, 4, place.prompt);

    const Wait& afterEsc = session.At("after Esc");
    EXPECT_EQ(afterEsc.place, (CursorPlace{place.row, 51}));
    EXPECT_EQ(afterEsc.presentsBefore, 1);  // the whole erasure reached the terminal at once
    EXPECT_EQ(session.Row(place.row), Padded("   " + std::string(place.prompt) + "? x"));
    EXPECT_EQ(session.Row(place.row + 1), Padded(""));
    EXPECT_TRUE(session.TerminalShowsTheScreen());
    EXPECT_EQ(session.target, "x");
  }
}

TEST(PromptedInputTest, EditingStaysRightAfterTheScreenScrolledUnderTheText) {
  Session session;
  session.Then(Text(Letters(35))).Checkpoint("after the text").Then(Repeat(kLeft, 6));
  session.Checkpoint("after six Lefts").Then({kEsc}).Checkpoint("after Esc");
  session.Then({Text("ok"), {kEnter}});
  session.Ask(24, 4);

  // The 31st character scrolled the prompt up to row 23.
  EXPECT_EQ(session.CursorAt("after the text"), (CursorPlace{24, 6}));
  EXPECT_EQ(session.CursorAt("after six Lefts"), (CursorPlace{23, 80}));
  EXPECT_EQ(session.CursorAt("after Esc"), (CursorPlace{23, 51}));
  EXPECT_EQ(session.Row(23), Padded("   " + std::string(kTablePrompt) + "? ok"));
  EXPECT_EQ(session.Row(24), Padded(""));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.target, "ok");
}

TEST(PromptedInputTest, InsertModeInsertsUntilLeftAndTheCursorShapeFollows) {
  const struct {
    const char* checkpoint;
    Keys keys;  // typed after the checkpoint
    CursorShape shape;
  } steps[] = {
      {"start", Text("abc"), CursorShape::kUnderline},
      {"after abc", {kHome}, CursorShape::kUnderline},
      {"after Home", {kIns}, CursorShape::kUnderline},
      {"after Ins", Text("XY"), CursorShape::kBlock},
      {"after XY", {kLeft}, CursorShape::kBlock},
      {"after Left", Text("Q"), CursorShape::kUnderline},
      {"after Q", {kEnter}, CursorShape::kUnderline},
  };
  Session session;
  for (const auto& step : steps)
    session.Checkpoint(step.checkpoint).Then(step.keys);
  session.Ask();

  EXPECT_EQ(session.target, "XQabc");
  for (const auto& step : steps) {
    EXPECT_EQ(session.At(step.checkpoint).shape, step.shape) << step.checkpoint;
  }
}

// The key table, one key at a time: typed "abc", insert mode on, then the key. The shape at the
// next wait shows what the key did to insert mode.
TEST(PromptedInputTest, EachKeyKeepsSwitchesOrEndsInsertModeAndBeepsAsItsRowSays) {
  struct Case {
    const char* name;
    KeyPress key;
    CursorShape shapeAfter;
    int bells;
    std::string stored;
  };
  constexpr CursorShape kOff = CursorShape::kUnderline;
  constexpr CursorShape kOn = CursorShape::kBlock;
  const Case cases[] = {
      {"Left", kLeft, kOff, 0, "abc"},
      {"Ctrl+]", Ctrl(29), kOff, 0, "abc"},
      {"Right", kRight, kOff, 0, "abc"},  // at the end: a blank, cut again by the scan
      {"Ctrl+\\", Ctrl(28), kOff, 0, "abc"},
      {"Home", kHome, kOff, 0, "abc"},
      {"Ctrl+K", Ctrl(11), kOff, 0, "abc"},
      {"End", kEnd, kOff, 0, "abc"},
      {"Ctrl+N", Ctrl(14), kOff, 0, "abc"},
      {"Ctrl+Left", Extended(scan::kCtrlLeft), kOff, 0, "abc"},
      {"Ctrl+B", Ctrl(2), kOff, 0, "abc"},
      {"Ctrl+Right", Extended(scan::kCtrlRight), kOff, 0, "abc"},
      {"Ctrl+F", Ctrl(6), kOff, 0, "abc"},
      {"Ctrl+End", Extended(scan::kCtrlEnd), kOff, 0, "abc"},
      {"Ctrl+E", Ctrl(5), kOff, 0, "abc"},
      {"Esc", kEsc, kOff, 0, ""},
      {"Ctrl+U", Ctrl(21), kOff, 0, ""},
      {"Ctrl+J", Ctrl(10), kOff, 0, "abc"},
      {"Ins", kIns, kOff, 0, "abc"},
      {"Ctrl+R", Ctrl(18), kOff, 0, "abc"},
      {"Backspace", kBackspace, kOn, 0, "ab"},
      {"Del", kDel, kOn, 0, "abc"},
      {"Tab", kTab, kOn, 0, "abc"},
      {"a character", Char('d'), kOn, 0, "abcd"},
      {"Ctrl+W types code 23", Ctrl(23), kOn, 0, "abc\x17"},
      {"Ctrl+A types code 1", Ctrl(1), kOn, 0, "abc\x01"},
      {"Ctrl+T", Ctrl(20), kOn, 0, "abc"},
      {"F1", Extended(scan::kF1), kOn, 0, "abc"},
      {"F10", Extended(scan::kF1 + 9), kOn, 0, "abc"},
      {"F12", Extended(scan::kF12), kOn, 0, "abc"},
      {"Up", Extended(scan::kUp), kOn, 1, "abc"},
      {"Down", Extended(scan::kDown), kOn, 1, "abc"},
      {"Ctrl+Home", Extended(scan::kCtrlHome), kOn, 1, "abc"},
      {"Ctrl+PgDn", Extended(scan::kCtrlPgDn), kOn, 1, "abc"},
      {"Ctrl+G", Ctrl(7), kOn, 1, "abc"},
      {"Ctrl+L", Ctrl(12), kOn, 1, "abc"},
      {"Ctrl+^", Ctrl(30), kOn, 1, "abc"},
      {"Ctrl+_", Ctrl(31), kOn, 1, "abc"},
      {"PgUp", Extended(scan::kPgUp), kOn, 1, "abc"},
      {"PgDn", Extended(scan::kPgDn), kOn, 1, "abc"},
      {"Ctrl+PgUp", Extended(scan::kCtrlPgUp), kOn, 1, "abc"},
      {"Shift+Tab", Extended(scan::kShiftTab), kOn, 1, "abc"},
      {"Ctrl+2", Extended(scan::kCtrl2), kOn, 1, "abc"},
      {"Alt+Q", Extended(16), kOn, 1, "abc"},
      {"Alt+A", Extended(30), kOn, 1, "abc"},
      {"Alt+M", Extended(50), kOn, 1, "abc"},
      {"Alt+1", Extended(scan::kAlt1), kOn, 1, "abc"},
      {"Alt+=", Extended(scan::kAlt1 + 11), kOn, 1, "abc"},
      {"Shift+F1", Extended(scan::kShiftF1), kOn, 1, "abc"},
      {"Ctrl+F5", Extended(scan::kCtrlF1 + 4), kOn, 1, "abc"},
      {"Alt+F10", Extended(scan::kAltF1 + 9), kOn, 1, "abc"},
      {"Shift+F11", Extended(scan::kShiftF11), kOn, 1, "abc"},
      {"Alt+F12", Extended(scan::kAltF12), kOn, 1, "abc"},
      {"the character 253", Char(253), kOn, 0, "abc"},
      {"Ctrl+PrtSc", Extended(scan::kCtrlPrtSc), kOn, 0, "abc"},
      {"Ctrl+Up", Extended(scan::kCtrlUp), kOn, 0, "abc"},
      {"Alt+Enter", Extended(scan::kEnter), kOn, 0, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.Then({Text("abc"), {kIns}, {c.key}}).Checkpoint("after the key").Then({kEnter});
    session.Ask();
    EXPECT_EQ(session.At("after the key").shape, c.shapeAfter);
    EXPECT_EQ(session.bells(), c.bells);
    EXPECT_EQ(session.target, c.stored);
  }
}

struct EditCase {
  const char* name;
  std::vector<Keys> bursts;  // Enter follows
  std::string stored;
};

TEST(PromptedInputTest, EditingKeysChangeTheLineAsTyped) {
  const EditCase cases[] = {
      {"Backspace deletes left of the cursor", {Text("abcd"), {kLeft, kBackspace}}, "abd"},
      {"Backspace at index 0 deletes the first character",
       {Text("abc"), {kHome}, {kBackspace}},
       "bc"},
      {"Backspace on an empty text does nothing", {{kBackspace}, Text("x")}, "x"},
      {"Ctrl+H is Backspace", {Text("abc"), {Ctrl(8)}}, "ab"},
      {"Del deletes at the cursor", {Text("abcd"), {kHome, kRight, kDel}}, "acd"},
      {"Del at the end does nothing", {Text("abc"), {kDel}}, "abc"},
      {"typing overwrites from the cursor", {Text("abcd"), {kHome, kRight}, Text("XYZW")}, "aXYZW"},
      {"Left at index 0 does nothing", {Text("ab"), {kHome, kLeft}, Text("X")}, "Xb"},
      {"Ctrl+] is Left", {Text("abc"), {kCtrlRightBracket}, Text("X")}, "abX"},
      {"Ctrl+] at index 0 does nothing", {Text("ab"), {kHome, kCtrlRightBracket}, Text("X")}, "Xb"},
      {"Ctrl+\\ is Right", {Text("abc"), {kHome, kCtrlBackslash}, Text("X")}, "aXc"},
      {"Ctrl+\\ at the end appends a blank", {Text("ab"), {kCtrlBackslash}, Text("c")}, "ab c"},
      {"Ctrl+] ends insert mode", {Text("abc"), {kIns, kCtrlRightBracket}, Text("X")}, "abX"},
      {"Ctrl+\\ ends insert mode", {Text("abc"), {kHome, kIns, kCtrlBackslash}, Text("X")}, "aXc"},
      {"Right inside moves", {Text("abc"), {kHome, kRight}, Text("X")}, "aXc"},
      {"Right at the end appends a blank", {Text("ab"), {kRight}, Text("c")}, "ab c"},
      {"the appended blank stays in a quoted item", {Text("\"ab"), {kRight}}, "ab "},
      {"End after Home", {Text("abc"), {kHome, kEnd}, Text("d")}, "abcd"},
      {"Ctrl+K and Ctrl+N", {Text("abc"), {Ctrl(11)}, Text("X"), {Ctrl(14)}, Text("Y")}, "XbcY"},
      {"Ins inserts", {Text("abc"), {kHome, kIns}, Text("XY")}, "XYabc"},
      {"Ins twice overwrites", {Text("abc"), {kHome, kIns, kIns}, Text("X")}, "Xbc"},
      {"insert mode stays over Del", {Text("abc"), {kHome, kIns, kDel}, Text("X")}, "Xbc"},
      {"Home ends insert mode", {Text("abc"), {kIns, kHome}, Text("X")}, "Xbc"},
      {"Ctrl+End erases to the end", {Text("abcdef"), Repeat(kLeft, 3), {Extended(117)}}, "abc"},
      {"Ctrl+E erases to the end", {Text("abcdef"), {kHome, Ctrl(5)}, Text("z")}, "z"},
      {"Esc erases the line", {Text("abc"), {kEsc}, Text("x")}, "x"},
      {"Ctrl+U erases the line", {Text("abc"), {Ctrl(21)}, Text("x")}, "x"},
      {"Tab inserts in insert mode", {Text("\"abc"), Repeat(kLeft, 3), {kIns, kTab}}, "       abc"},
      {"Tab overwrites in overwrite mode", {Text("abcdefghij"), {kHome, kTab}}, "ij"},
      {"codes below 32 are typed",
       {Text("a"), {Ctrl(26), Ctrl(4)}, Text("b")},
       "a\x1a\x04"
       "b"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    for (const Keys& burst : c.bursts)
      session.Then(burst);
    session.Then({kEnter});
    session.Ask();
    EXPECT_EQ(session.target, c.stored);
    EXPECT_EQ(session.bells(), 0);
  }
}

TEST(PromptedInputTest, EditsRewriteTheShownLineAndBlankWhatItNoLongerReaches) {
  struct Case {
    const char* name;
    std::vector<Keys> bursts;
    std::string shown;  // columns 51-58
    int cursorColumn;
  };
  const Case cases[] = {
      {"Backspace in the middle", {Text("abcd"), {kLeft, kBackspace}}, "abd     ", 53},
      {"Backspace at index 0", {Text("abcd"), {kHome, kBackspace}}, "bcd     ", 51},
      {"Del in the middle", {Text("abcd"), {kHome, kDel}}, "bcd     ", 51},
      {"insert moves the rest right",
       {Text("abcd"), {kHome, kRight, kIns}, Text("XY")},
       "aXYbcd  ",
       54},
      {"Ctrl+End",
       {Text("abcdef"), {kHome, kRight, kRight, Extended(scan::kCtrlEnd)}},
       "ab      ",
       53},
      {"Right over the text", {Text("abcd"), {kHome, kRight, kRight}}, "abcd    ", 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    for (const Keys& burst : c.bursts)
      session.Then(burst);
    session.Checkpoint("after the edit").Then({kEnter});
    session.Ask();
    EXPECT_EQ(session.Cells(7, 51, 8), c.shown);
    EXPECT_EQ(session.CursorAt("after the edit"), (CursorPlace{7, c.cursorColumn}));
  }
}

TEST(PromptedInputTest, TabEntersBlanksUpToTheNextMultipleOf8OfTheTextIndex) {
  struct Case {
    std::string before;
    int indexAfter;
    std::string stored;
  };
  const Case cases[] = {
      {"", 8, ""},
      {"abc", 8, "abc"},
      {"abcdefgh", 16, "abcdefgh"},
      {"\"", 8, std::string(7, ' ')},
      {"\"abcdefgh", 16, "abcdefgh" + std::string(7, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Session session;
    session.Then({Text(c.before), {kTab}}).Checkpoint("after Tab").Then({kEnter});
    session.Ask();
    EXPECT_EQ(session.CursorAt("after Tab"), (CursorPlace{7, 51 + c.indexAfter}));
    EXPECT_EQ(session.target, c.stored);
  }
}

TEST(PromptedInputTest, TabPastTheLimitIsDroppedWithOneBeep) {
  Session session;
  session.Then({Text(Letters(250)), {kTab}, {kEnter}});  // six blanks would make 256
  session.Ask();
  EXPECT_EQ(session.bells(), 1);
  EXPECT_EQ(session.target, Letters(250));
}

TEST(PromptedInputTest, EnterOnTheFirstCharacterTakesTheWholeTextAndEndsTheLineBelowIt) {
  Session session;
  session.Then({Text(Letters(35)), {kHome}, {kEnter}});
  session.Ask();

  EXPECT_EQ(session.target, Letters(35));
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{8, 1}));
  EXPECT_FALSE(session.cursorShown());
  // The second row keeps its characters until something is written over them.
  EXPECT_EQ(session.Row(8), Padded(Letters(35).substr(30)));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
}

TEST(PromptedInputTest, KeysTypedBeforeThePromptAreTakenInTheirOrder) {
  Session session;
  session.TypeAhead(Text("abc"));
  session.TypeAhead({kLeft});
  session.TypeAhead(Text("X"));
  session.TypeAhead({kEnter});
  session.TypeAhead(Text("d"));
  session.Ask();

  EXPECT_EQ(session.target, "abX");
  EXPECT_EQ(session.Cells(7, 51, 4), "abX ");
  // A key typed after Enter waits for whatever reads the keyboard next.
  ASSERT_TRUE(session.keyboard.KeyWaiting());
  EXPECT_EQ(session.keyboard.ReadKey(), Char('d'));
}

TEST(PromptedInputTest, WordMovesGoToTheStartsOfRunsOfLettersAndDigits) {
  struct Case {
    const char* name;
    Keys moves;  // from the end of the text
    std::size_t index;
  };
  const std::string text =
      "ab; cd  e\x82"
      "f";  // 0x82 (é) separates words
  const Case cases[] = {
      {"Ctrl+Left", {Extended(scan::kCtrlLeft)}, 10},
      {"Ctrl+Left twice", Repeat(Extended(scan::kCtrlLeft), 2), 8},
      {"Ctrl+Left three times", Repeat(Extended(scan::kCtrlLeft), 3), 4},
      {"Ctrl+B to the start", Repeat(Ctrl(2), 5), 0},
      {"Ctrl+Left from inside a word", {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, Ctrl(2)}, 4},
      {"Ctrl+Right", {kHome, Extended(scan::kCtrlRight)}, 4},
      {"Ctrl+Right twice", {kHome, Ctrl(6), Ctrl(6)}, 8},
      {"Ctrl+Right over a separator character", {kHome, Ctrl(6), Ctrl(6), Ctrl(6)}, 10},
      {"Ctrl+F with no word after goes to the end",
       {kHome, Ctrl(6), Ctrl(6), Ctrl(6), Ctrl(6)},
       11},
      {"Ctrl+Right from inside a word", {kHome, kRight, Ctrl(6)}, 4},
      {"Ctrl+Right from separators", {kHome, kRight, kRight, Ctrl(6)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.Then({Text(text), c.moves}).Checkpoint("after the moves").Then({kEnter});
    session.Ask();
    EXPECT_EQ(session.CursorAt("after the moves"),
              (CursorPlace{7, 51 + static_cast<int>(c.index)}));
    EXPECT_EQ(session.target, text);
  }
}

TEST(PromptedInputTest, CtrlEndErasesToTheEndOverTwoRows) {
  Session session;
  session.Then({Text(Letters(35)), {kHome, kRight}, {Extended(scan::kCtrlEnd)}});
  session.Checkpoint("after Ctrl+End").Then({kEnter});
  session.Ask();

  EXPECT_EQ(session.CursorAt("after Ctrl+End"), (CursorPlace{7, 52}));
  EXPECT_EQ(session.Row(7), Padded("   " + std::string(kTablePrompt) + "? a"));
  EXPECT_EQ(session.Row(8), Padded(""));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.target, "a");
}

TEST(PromptedInputTest, BreakEntersPendingCharactersMovesToTheEndAndStoresNothing) {
  const KeyPress breakKeys[] = {kCtrlC, kCtrlBreak};
  for (const KeyPress& breakKey : breakKeys) {
    SCOPED_TRACE(static_cast<int>(breakKey.character));
    Session session;
    session.Then({Text("xyz"), {kHome}, {Char('a'), Char('b'), breakKey}});
    EXPECT_THROW(session.Ask(), BreakEnded);

    ASSERT_TRUE(session.breakPlace.has_value());
    EXPECT_EQ(*session.breakPlace, (CursorPlace{7, 54}));  // right after "abz"
    EXPECT_EQ(session.Cells(7, 51, 4), "abz ");
    EXPECT_EQ(session.target, "previous");
  }
}

TEST(PromptedInputTest, BreakAfterATextEndingInColumn80EndsInColumn1OfTheNextRow) {
  Session session;
  session.Then({Text(Letters(30)), {kHome}, {kCtrlC}});
  EXPECT_THROW(session.Ask(), BreakEnded);
  ASSERT_TRUE(session.breakPlace.has_value());
  EXPECT_EQ(*session.breakPlace, (CursorPlace{8, 1}));
}

TEST(PromptedInputTest, BreakEndThatReturnsIsALogicError) {
  Session session;
  PromptedInput input(session.screen, [] {});
  session.Then({Text("abc"), {kCtrlC}});
  session.screen.MoveCursor(7, 4);
  EXPECT_THROW(input.Ask(kTablePrompt, session.target), std::logic_error);
  EXPECT_EQ(session.target, "previous");
}

TEST(PromptedInputTest, EndOfInputPassesThroughAndLeavesTheTargetAlone) {
  Session session;
  session.Then(Text("abc"));
  EXPECT_THROW(session.Ask(), InputEnded);
  EXPECT_EQ(session.target, "previous");
  EXPECT_FALSE(session.cursorShown());
  EXPECT_EQ(session.Cells(7, 51, 3), "abc");
}

TEST(PromptedInputTest, TerminationRequestPassesThrough) {
  Session session;
  session.TypeAhead(Text("abc"));
  session.keyboard.RequestTermination(15);
  EXPECT_THROW(session.Ask(), TerminationRequested);
  EXPECT_EQ(session.target, "previous");
}

TEST(PromptedInputTest, ItemThatCannotBeStoredShowsTheMessageAndPromptsAgain) {
  Session session;
  std::vector<std::string> offered;
  std::string stored = "previous";
  auto store = [&](std::string_view item) {
    offered.emplace_back(item);
    if (offered.size() == 1) throw std::bad_alloc();
    stored.assign(item);
  };
  session.Then({Text("abc"), {kEnter}, Text("def"), {kEnter}});
  session.screen.MoveCursor(7, 4);
  session.input.Ask(kTablePrompt, store);

  EXPECT_EQ(offered, (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(stored, "def");
  EXPECT_EQ(session.Row(8), Padded(""));
  EXPECT_EQ(session.Row(9), Padded("Out of string space"));
  EXPECT_EQ(session.Row(10), Padded("Redo from start"));
  EXPECT_EQ(session.Row(11), Padded(std::string(kTablePrompt) + "? def"));
  EXPECT_TRUE(session.TerminalShowsTheScreen());
  EXPECT_EQ(session.screen.CursorPosition(), (CursorPlace{12, 1}));
}

TEST(PromptedInputTest, EveryAttemptStartsEmptyInOverwriteMode) {
  Session session;
  session.Then({Text("abc"), {kIns}, Text(",x"), {kEnter}}).Checkpoint("second attempt");
  session.Then({Text("yz"), {kEnter}});
  session.Ask();
  EXPECT_EQ(session.target, "yz");
  EXPECT_EQ(session.At("second attempt").shape, CursorShape::kUnderline);
  EXPECT_EQ(session.CursorAt("second attempt"), (CursorPlace{10, 48}));
}

}  // namespace
}  // namespace zorbel
