#include "keyboard/ConsoleKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/KeyPressText.h"

namespace zorbel {
namespace {

using namespace key_flags;

// Control-key states as the console reports them.
constexpr uint32_t kLeftCtrl = console_state::kLeftCtrlPressed;
constexpr uint32_t kRightCtrl = console_state::kRightCtrlPressed;
constexpr uint32_t kLeftAlt = console_state::kLeftAltPressed;
constexpr uint32_t kRightAlt = console_state::kRightAltPressed;
constexpr uint32_t kShift = console_state::kShiftPressed;
constexpr uint32_t kNum = console_state::kNumLockOn;
constexpr uint32_t kCaps = console_state::kCapsLockOn;
constexpr uint32_t kScroll = console_state::kScrollLockOn;
constexpr uint32_t kEnhanced = console_state::kEnhancedKey;

struct Case {
  const char* what;
  ConsoleKeyEvent event;
  std::vector<KeyPress> keys;  // none or one
};

ConsoleKeyEvent Down(uint16_t virtualKey, uint16_t scanCode, char16_t character, uint32_t state) {
  return {true, virtualKey, scanCode, character, state};
}

void ExpectKeys(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeyPress> keys;
    if (auto key = ConsoleKeyPress(c.event)) keys.push_back(*key);
    EXPECT_EQ(Describe(keys), Describe(c.keys));
  }
}

TEST(ConsoleKeysTest, CtrlSCarriesTheTrueShiftStateAndTheLocks) {
  ExpectKeys({
      {"Ctrl+S", Down('S', 31, 0x13, kLeftCtrl), {{19, 31, C}}},
      {"right Ctrl+S", Down('S', 31, 0x13, kRightCtrl), {{19, 31, C}}},
      {"with Caps Lock", Down('S', 31, 0x13, kLeftCtrl | kCaps), {{19, 31, C | L}}},
      {"with Num Lock", Down('S', 31, 0x13, kLeftCtrl | kNum), {{19, 31, C | N}}},
      {"with both locks", Down('S', 31, 0x13, kLeftCtrl | kNum | kCaps), {{19, 31, C | N | L}}},
      {"with Shift", Down('S', 31, 0x13, kLeftCtrl | kShift), {{19, 31, C | S}}},
      {"with Alt", Down('S', 31, 0, kLeftCtrl | kLeftAlt), {{19, 31, C | A}}},
      {"Scroll Lock is left out", Down('S', 31, 0x13, kLeftCtrl | kScroll), {{19, 31, C}}},
  });
}

TEST(ConsoleKeysTest, CharacterKeysWithShiftCapsLockCtrlAndAlt) {
  ExpectKeys({
      {"s", Down('S', 31, 's', 0), {{'s', 31, 0}}},
      {"Shift+S", Down('S', 31, 'S', kShift), {{'S', 31, S}}},
      {"S with Caps Lock", Down('S', 31, 'S', kCaps), {{'S', 31, L}}},
      {"Ctrl+C", Down('C', 46, 3, kLeftCtrl), {{3, 46, C}}},
      {"Ctrl+2", Down('2', 3, 0, kLeftCtrl), {{0, 3, C}}},
      {"Ctrl+6", Down('6', 7, 0x1E, kLeftCtrl), {{30, 7, C}}},
      {"Ctrl+[", Down(0xDB, 26, 0x1B, kLeftCtrl), {{27, 26, C}}},
      {"Ctrl+1 gives nothing on a PC", Down('1', 2, 0, kLeftCtrl), {}},
      {"Alt+A", Down('A', 30, 'a', kLeftAlt), {{0, 30, A}}},
      {"Shift+Alt+A", Down('A', 30, 'A', kLeftAlt | kShift), {{0, 30, A | S}}},
      {"Alt+1", Down('1', 2, '1', kLeftAlt), {{0, 120, A}}},
      {"Alt+= by its place", Down(0xBB, 13, '=', kLeftAlt), {{0, 131, A}}},
      {"Alt+- without a scan code", Down(0xBD, 0, '-', kLeftAlt), {{0, 130, A}}},
      {"Ctrl+A on AZERTY: the letter, its own key", Down('A', 16, 1, kLeftCtrl), {{1, 16, C}}},
      {"Alt+A on AZERTY", Down('A', 16, 'a', kLeftAlt), {{0, 16, A}}},
      {"Ctrl+Space", Down(vk::kSpace, 57, ' ', kLeftCtrl), {{32, 57, C}}},
  });
}

TEST(ConsoleKeysTest, AltGrDeadKeysAndCharactersBeyondAscii) {
  ExpectKeys({
      {"AltGr+Q on a German layout", Down('Q', 16, '@', kLeftCtrl | kRightAlt), {{'@', 16, C | A}}},
      {"Ctrl with left Alt and a character",
       Down('Q', 16, '@', kRightCtrl | kLeftAlt),
       {{'@', 16, C | A}}},
      {"Ctrl with left Alt and none: Ctrl first",
       Down(0xDC, 43, 0, kLeftCtrl | kLeftAlt),
       {{28, 43, C | A}}},
      {"a dead key gives nothing by itself", Down(0xDD, 13, 0, 0), {}},
      {"a dead key with AltGr", Down(0xBF, 43, 0, kLeftCtrl | kRightAlt), {}},
      {"the letter after it brings the accent", Down('E', 18, u'é', 0), {{130, 18, 0}}},
      {"a capital with Caps Lock", Down('E', 18, u'É', kCaps), {{144, 18, L}}},
      {"outside code page 437: ignored", Down('E', 18, u'€', kLeftCtrl | kRightAlt), {}},
      {"a surrogate half: ignored", Down(0, 0, u'\xD83D', 0), {}},
      {"pasted, without a key", Down(0xE7, 0, 'x', 0), {{'x', 45, 0}}},
      {"pasted beyond ASCII", Down(0xE7, 0, u'ß', 0), {{225, 0, 0}}},
      {"Alt with a code on the keypad: the keypad's keys give nothing",
       Down(vk::kNumpad0 + 1, 79, 0, kLeftAlt | kNum),
       {}},
      {"the character comes as Alt is let go", {false, vk::kMenu, 56, u'é', kNum}, {{130, 0, N}}},
      {"other releases give nothing", {false, 'A', 30, 'a', 0}, {}},
      {"Alt let go alone", {false, vk::kMenu, 56, 0, 0}, {}},
  });
}

TEST(ConsoleKeysTest, EnterTabBackspaceAndEsc) {
  ExpectKeys({
      {"Enter", Down(vk::kReturn, 28, 13, 0), {{13, 28, 0}}},
      {"the keypad's Enter", Down(vk::kReturn, 28, 13, kEnhanced), {{13, 28, X}}},
      {"Ctrl+Enter", Down(vk::kReturn, 28, 10, kLeftCtrl), {{10, 28, C}}},
      {"Alt+Enter", Down(vk::kReturn, 28, 13, kLeftAlt), {{0, 28, A}}},
      {"Tab", Down(vk::kTab, 15, 9, 0), {{9, 15, 0}}},
      {"Shift+Tab", Down(vk::kTab, 15, 9, kShift), {{0, 15, S}}},
      {"Backspace", Down(vk::kBack, 14, 8, 0), {{8, 14, 0}}},
      {"Ctrl+Backspace", Down(vk::kBack, 14, 0x7F, kLeftCtrl), {{127, 14, C}}},
      {"Esc", Down(vk::kEscape, 1, 27, 0), {{27, 1, 0}}},
  });
}

TEST(ConsoleKeysTest, CursorBlockKeypadAndFunctionKeys) {
  ExpectKeys({
      {"Up of the cursor block", Down(vk::kUp, 72, 0, kEnhanced), {{0, 72, X}}},
      {"Up of the keypad", Down(vk::kUp, 72, 0, 0), {{0, 72, 0}}},
      {"Ctrl+Left", Down(vk::kLeft, 75, 0, kLeftCtrl | kEnhanced), {{0, 115, C | X}}},
      {"Ctrl+Up: no PC code of the table",
       Down(vk::kUp, 72, 0, kLeftCtrl | kEnhanced),
       {{0, 141, C | X}}},
      {"Alt+Del", Down(vk::kDelete, 83, 0, kLeftAlt | kEnhanced), {{0, 163, A | X}}},
      {"Home with Num Lock on", Down(vk::kHome, 71, 0, kNum | kEnhanced), {{0, 71, N | X}}},
      {"Ctrl+PgUp", Down(vk::kPrior, 73, 0, kLeftCtrl | kEnhanced), {{0, 132, C | X}}},
      {"F1", Down(vk::kF1, 59, 0, 0), {{0, 59, 0}}},
      {"Shift+F1", Down(vk::kF1, 59, 0, kShift), {{0, 84, S}}},
      {"Ctrl+F10", Down(vk::kF1 + 9, 68, 0, kLeftCtrl), {{0, 103, C}}},
      {"Alt+F12", Down(vk::kF1 + 11, 88, 0, kLeftAlt), {{0, 140, A}}},
      {"F11 with Num Lock", Down(vk::kF1 + 10, 87, 0, kNum), {{0, 133, N}}},
      {"keypad 7 with Num Lock", Down(vk::kNumpad0 + 7, 71, '7', kNum), {{'7', 71, N}}},
      {"keypad /", Down(vk::kDivide, 53, '/', kNum | kEnhanced), {{'/', 53, N | X}}},
      {"keypad -", Down(vk::kSubtract, 74, '-', kNum), {{'-', 74, N}}},
      {"Ctrl with a keypad digit", Down(vk::kNumpad0 + 7, 71, 0, kLeftCtrl | kNum), {}},
      {"the keypad's 5 without Num Lock", Down(0x0C, 76, 0, 0), {}},
  });
}

TEST(ConsoleKeysTest, PauseIsThePauseCombinationAndCancelIsCtrlBreak) {
  ExpectKeys({
      {"Pause", Down(vk::kPause, 69, 0, 0), {kPauseKey}},
      {"Pause with Num Lock on", Down(vk::kPause, 69, 0, kNum), {{0, 69, C | N}}},
      {"Ctrl+Num Lock, which the console reports as Pause",
       Down(vk::kPause, 69, 0, kLeftCtrl),
       {kPauseKey}},
      {"Ctrl+Num Lock where the console leaves it alone",
       Down(vk::kNumLock, 69, 0, kLeftCtrl),
       {kPauseKey}},
      {"Num Lock alone", Down(vk::kNumLock, 69, 0, kNum | kEnhanced), {}},
      {"Ctrl+Pause", Down(vk::kCancel, 70, 0, kLeftCtrl | kEnhanced), {kCtrlBreak}},
      {"Ctrl+Scroll Lock", Down(vk::kCancel, 70, 0, kLeftCtrl), {kCtrlBreak}},
      {"Ctrl+PrtSc", Down(vk::kSnapshot, 55, 0, kLeftCtrl | kEnhanced), {{0, 114, C | X}}},
      {"PrtSc alone", Down(vk::kSnapshot, 55, 0, kEnhanced), {}},
  });
  for (const uint32_t state : {0u, kLeftCtrl, kNum | kCaps}) {
    EXPECT_TRUE(IsPauseKey(*ConsoleKeyPress(Down(vk::kPause, 69, 0, state))));
  }
  EXPECT_FALSE(IsPauseKey(*ConsoleKeyPress(Down(vk::kCancel, 70, 0, kLeftCtrl))));
}

TEST(ConsoleKeysTest, ShiftAndLockKeysGiveNoKeyPress) {
  ExpectKeys({
      {"Shift", Down(vk::kShift, 42, 0, kShift), {}},
      {"right Shift", Down(vk::kShift, 54, 0, kShift), {}},
      {"Ctrl", Down(vk::kControl, 29, 0, kLeftCtrl), {}},
      {"right Ctrl", Down(vk::kControl, 29, 0, kRightCtrl | kEnhanced), {}},
      {"Alt", Down(vk::kMenu, 56, 0, kLeftAlt), {}},
      {"AltGr", Down(vk::kMenu, 56, 0, kLeftCtrl | kRightAlt | kEnhanced), {}},
      {"Caps Lock", Down(0x14, 58, 0, kCaps), {}},
      {"Scroll Lock", Down(0x91, 70, 0, kScroll), {}},
      {"the Windows key", Down(0x5B, 91, 0, kEnhanced), {}},
  });
}

TEST(ConsoleKeysTest, ConsoleCtrlCIsTheCtrlCKey) {
  EXPECT_EQ(ConsoleCtrlC(), (KeyPress{3, 46, C}));
  EXPECT_EQ(ConsoleCtrlC(), *ConsoleKeyPress(Down('C', 46, 3, kLeftCtrl)));
}

TEST(ConsoleShiftFlagsTest, EachStateBitHasItsFlag) {
  EXPECT_EQ(ConsoleShiftFlags(0), 0);
  EXPECT_EQ(ConsoleShiftFlags(kShift), S);
  EXPECT_EQ(ConsoleShiftFlags(kLeftCtrl), C);
  EXPECT_EQ(ConsoleShiftFlags(kRightCtrl), C);
  EXPECT_EQ(ConsoleShiftFlags(kLeftAlt), A);
  EXPECT_EQ(ConsoleShiftFlags(kRightAlt), A);
  EXPECT_EQ(ConsoleShiftFlags(kNum), N);
  EXPECT_EQ(ConsoleShiftFlags(kCaps), L);
  EXPECT_EQ(ConsoleShiftFlags(kScroll), 0);
  EXPECT_EQ(ConsoleShiftFlags(kEnhanced), X);
  EXPECT_EQ(ConsoleShiftFlags(0x088), C | L);  // Ctrl+S with Caps Lock, as wineconsole says it
}

using Source = BreakPairing::Source;
using Clock = BreakPairing::Clock;

TEST(BreakPairingTest, OnePressReportedByBothSourcesIsOnePress) {
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  const auto ms = [t0](int n) { return t0 + std::chrono::milliseconds(n); };
  struct Report {
    Source source;
    int at;
    bool newPress;
  };
  const std::vector<std::vector<Report>> runs = {
      // The key, then the control event: one press; and the other way round.
      {{Source::kKeyEvent, 0, true}, {Source::kControlEvent, 5, false}},
      {{Source::kControlEvent, 0, true}, {Source::kKeyEvent, 5, false}},
      // Two presses each reported twice.
      {{Source::kKeyEvent, 0, true},
       {Source::kControlEvent, 1, false},
       {Source::kKeyEvent, 100, true},
       {Source::kControlEvent, 101, false}},
      // A console that reports only one way: every report is a press.
      {{Source::kKeyEvent, 0, true}, {Source::kKeyEvent, 10, true}, {Source::kKeyEvent, 20, true}},
      {{Source::kControlEvent, 0, true}, {Source::kControlEvent, 10, true}},
      // Too late to be the same press.
      {{Source::kKeyEvent, 0, true}, {Source::kControlEvent, 501, true}},
      // Paired once, a third report is a press of its own.
      {{Source::kKeyEvent, 0, true},
       {Source::kControlEvent, 1, false},
       {Source::kControlEvent, 2, true}},
  };
  for (std::size_t run = 0; run < runs.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    BreakPairing pairing;
    for (const Report& report : runs[run]) {
      EXPECT_EQ(pairing.IsNewPress(report.source, ms(report.at)), report.newPress)
          << "at " << report.at;
    }
  }
}

}  // namespace
}  // namespace zorbel
