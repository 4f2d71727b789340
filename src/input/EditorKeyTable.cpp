#include "input/EditorKeyTable.h"

#include <array>

namespace zorbel {
namespace {

enum class KeySource : uint8_t { kCharacter, kExtended };

// A run of character codes or scan codes that share one rule. A later entry overrides an
// earlier one for the codes they share.
struct KeyEntry {
  KeySource source;
  uint8_t first;
  uint8_t last;
  KeyRule rule;
};

constexpr KeySource kChar = KeySource::kCharacter;
constexpr KeySource kExt = KeySource::kExtended;

constexpr KeyRule Rule(EditAction action, InsertModeEffect insertMode) {
  return {action, insertMode};
}

using A = EditAction;
constexpr InsertModeEffect kKept = InsertModeEffect::kKept;
constexpr InsertModeEffect kOff = InsertModeEffect::kOff;
constexpr InsertModeEffect kSwitched = InsertModeEffect::kSwitched;

// Enter and the break leave the edit, so insert mode does not matter for them: kept.
// clang-format off
constexpr KeyEntry kKeyTable[] = {
    // Character keys 32-255 (253 below) and Ctrl+A, D, O, P, Q, S, V, W, X, Y, Z: typed.
    {kChar, 32, 255, Rule(A::kTypeCharacter, kKept)},
    {kChar, 1, 1, Rule(A::kTypeCharacter, kKept)},
    {kChar, 4, 4, Rule(A::kTypeCharacter, kKept)},
    {kChar, 15, 17, Rule(A::kTypeCharacter, kKept)},
    {kChar, 19, 19, Rule(A::kTypeCharacter, kKept)},
    {kChar, 22, 26, Rule(A::kTypeCharacter, kKept)},
    // Enter, Ctrl+M.
    {kChar, 13, 13, Rule(A::kEnter, kKept)},
    // Backspace, Ctrl+H.
    {kChar, 8, 8, Rule(A::kBackspace, kKept)},
    // Del.
    {kExt, scan::kDel, scan::kDel, Rule(A::kDelete, kKept)},
    // Left, Ctrl+].
    {kExt, scan::kLeft, scan::kLeft, Rule(A::kLeft, kOff)},
    {kChar, 29, 29, Rule(A::kLeft, kOff)},
    // Right, Ctrl+\ .
    {kExt, scan::kRight, scan::kRight, Rule(A::kRight, kOff)},
    {kChar, 28, 28, Rule(A::kRight, kOff)},
    // Home, Ctrl+K.
    {kExt, scan::kHome, scan::kHome, Rule(A::kHome, kOff)},
    {kChar, 11, 11, Rule(A::kHome, kOff)},
    // End, Ctrl+N.
    {kExt, scan::kEnd, scan::kEnd, Rule(A::kEnd, kOff)},
    {kChar, 14, 14, Rule(A::kEnd, kOff)},
    // Ctrl+Left, Ctrl+B.
    {kExt, scan::kCtrlLeft, scan::kCtrlLeft, Rule(A::kWordLeft, kOff)},
    {kChar, 2, 2, Rule(A::kWordLeft, kOff)},
    // Ctrl+Right, Ctrl+F.
    {kExt, scan::kCtrlRight, scan::kCtrlRight, Rule(A::kWordRight, kOff)},
    {kChar, 6, 6, Rule(A::kWordRight, kOff)},
    // Ctrl+End, Ctrl+E.
    {kExt, scan::kCtrlEnd, scan::kCtrlEnd, Rule(A::kEraseToEnd, kOff)},
    {kChar, 5, 5, Rule(A::kEraseToEnd, kOff)},
    // Esc, Ctrl+U.
    {kChar, 27, 27, Rule(A::kEraseLine, kOff)},
    {kChar, 21, 21, Rule(A::kEraseLine, kOff)},
    // Tab, Ctrl+I.
    {kChar, 9, 9, Rule(A::kTab, kKept)},
    // Ins, Ctrl+R: the switch is all they do.
    {kExt, scan::kIns, scan::kIns, Rule(A::kNothing, kSwitched)},
    {kChar, 18, 18, Rule(A::kNothing, kSwitched)},
    // Ctrl+J, Ctrl+Enter.
    {kChar, 10, 10, Rule(A::kNothing, kOff)},
    // Ctrl+T.
    {kChar, 20, 20, Rule(A::kNothing, kKept)},
    // Ctrl+C, Ctrl+Break.
    {kChar, 3, 3, Rule(A::kBreak, kKept)},
    {kExt, 0, 0, Rule(A::kBreak, kKept)},
    // F1-F12: silent.
    {kExt, scan::kF1, scan::kF1 + 9, Rule(A::kNothing, kKept)},
    {kExt, scan::kF11, scan::kF12, Rule(A::kNothing, kKept)},
    // Up, Down, Ctrl+Home, Ctrl+PgDn, Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_: beep.
    {kExt, scan::kUp, scan::kUp, Rule(A::kBeep, kKept)},
    {kExt, scan::kDown, scan::kDown, Rule(A::kBeep, kKept)},
    {kExt, scan::kCtrlHome, scan::kCtrlHome, Rule(A::kBeep, kKept)},
    {kExt, scan::kCtrlPgDn, scan::kCtrlPgDn, Rule(A::kBeep, kKept)},
    {kChar, 7, 7, Rule(A::kBeep, kKept)},
    {kChar, 12, 12, Rule(A::kBeep, kKept)},
    {kChar, 30, 31, Rule(A::kBeep, kKept)},
    // PgUp, PgDn, Ctrl+PgUp, Shift+Tab, Ctrl+2; Alt with a letter, a digit, minus or equals;
    // Shift, Ctrl or Alt with F1-F12: beep.
    {kExt, scan::kPgUp, scan::kPgUp, Rule(A::kBeep, kKept)},
    {kExt, scan::kPgDn, scan::kPgDn, Rule(A::kBeep, kKept)},
    {kExt, scan::kCtrlPgUp, scan::kCtrlPgUp, Rule(A::kBeep, kKept)},
    {kExt, scan::kShiftTab, scan::kShiftTab, Rule(A::kBeep, kKept)},
    {kExt, scan::kCtrl2, scan::kCtrl2, Rule(A::kBeep, kKept)},
    {kExt, 16, 25, Rule(A::kBeep, kKept)},  // Alt+Q … Alt+P
    {kExt, 30, 38, Rule(A::kBeep, kKept)},  // Alt+A … Alt+L
    {kExt, 44, 50, Rule(A::kBeep, kKept)},  // Alt+Z … Alt+M
    {kExt, scan::kAlt1, scan::kAlt1 + 11, Rule(A::kBeep, kKept)},
    {kExt, scan::kShiftF1, scan::kAltF1 + 9, Rule(A::kBeep, kKept)},
    {kExt, scan::kShiftF11, scan::kAltF12, Rule(A::kBeep, kKept)},
    // The character 253: ignored. Every key not named here is ignored as well.
    {kChar, 253, 253, Rule(A::kIgnore, kKept)},
};
// clang-format on

struct RuleTables {
  std::array<KeyRule, 256> byCharacter;
  std::array<KeyRule, 256> byScanCode;
};

constexpr RuleTables BuildRuleTables() {
  RuleTables tables{};
  tables.byCharacter.fill(Rule(A::kIgnore, kKept));
  tables.byScanCode.fill(Rule(A::kIgnore, kKept));
  for (const KeyEntry& entry : kKeyTable) {
    auto& rules = entry.source == kChar ? tables.byCharacter : tables.byScanCode;
    for (int code = entry.first; code <= entry.last; ++code)
      rules[code] = entry.rule;
  }
  return tables;
}

constexpr RuleTables kRuleTables = BuildRuleTables();

}  // namespace

KeyRule RuleOfKey(const KeyPress& key) noexcept {
  if (key.character != 0) return kRuleTables.byCharacter[key.character];
  return kRuleTables.byScanCode[key.scanCode];
}

}  // namespace zorbel
