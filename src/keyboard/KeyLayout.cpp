#include "keyboard/KeyLayout.h"

#include <algorithm>
#include <array>

#include "codepage/Cp437.h"

namespace zorbel {
namespace {

// One key of the main block: its scan code, what it types alone and with Shift, and the scan
// code it gives with Alt (character 0). Alt with a key of the digit row gives that key's code of
// 120-131 whether Shift is held or not.
struct KeyCap {
  uint8_t scanCode;
  char plain;
  char shifted;
  uint8_t altScanCode;
};

// clang-format off
constexpr std::array<KeyCap, 48> kKeyCaps{{
    {2, '1', '!', 120}, {3, '2', '@', 121}, {4, '3', '#', 122}, {5, '4', '$', 123},
    {6, '5', '%', 124}, {7, '6', '^', 125}, {8, '7', '&', 126}, {9, '8', '*', 127},
    {10, '9', '(', 128}, {11, '0', ')', 129}, {12, '-', '_', 130}, {13, '=', '+', 131},
    {16, 'q', 'Q', 16}, {17, 'w', 'W', 17}, {18, 'e', 'E', 18}, {19, 'r', 'R', 19},
    {20, 't', 'T', 20}, {21, 'y', 'Y', 21}, {22, 'u', 'U', 22}, {23, 'i', 'I', 23},
    {24, 'o', 'O', 24}, {25, 'p', 'P', 25}, {26, '[', '{', 26}, {27, ']', '}', 27},
    {30, 'a', 'A', 30}, {31, 's', 'S', 31}, {32, 'd', 'D', 32}, {33, 'f', 'F', 33},
    {34, 'g', 'G', 34}, {35, 'h', 'H', 35}, {36, 'j', 'J', 36}, {37, 'k', 'K', 37},
    {38, 'l', 'L', 38}, {39, ';', ':', 39}, {40, '\'', '"', 40}, {41, '`', '~', 41},
    {43, '\\', '|', 43}, {44, 'z', 'Z', 44}, {45, 'x', 'X', 45}, {46, 'c', 'C', 46},
    {47, 'v', 'V', 47}, {48, 'b', 'B', 48}, {49, 'n', 'N', 49}, {50, 'm', 'M', 50},
    {51, ',', '<', 51}, {52, '.', '>', 52}, {53, '/', '?', 53}, {57, ' ', ' ', 57},
}};
// clang-format on

// Control bytes that are not simply Ctrl with a letter: the real keys a terminal sends them for,
// and the Ctrl combinations of the keys that are no letters. altScanCode 0: no Alt form.
struct ControlForm {
  uint8_t byte;
  KeyPress key;
  uint8_t altScanCode;
};

constexpr std::array<ControlForm, 10> kControlForms{{
    {0x00, {0, scan::kCtrl2, shift::kCtrl}, 0},
    {0x08, {8, scan::kBackspace, 0}, scan::kBackspace},
    {0x09, {9, scan::kTab, 0}, 165},  // Alt+Tab
    {0x0D, {13, scan::kEnter, 0}, scan::kEnter},
    {0x1B, {27, scan::kEsc, 0}, 0},
    {0x1C, {28, 43, shift::kCtrl}, 0},  // Ctrl+\ .
    {0x1D, {29, 27, shift::kCtrl}, 0},  // Ctrl+]
    {0x1E, {30, 7, shift::kCtrl}, 0},   // Ctrl+^ : Ctrl with the 6 key
    {0x1F, {31, 12, shift::kCtrl}, 0},  // Ctrl+_ : Ctrl with the minus key
    {0x7F, {8, scan::kBackspace, 0}, scan::kBackspace},
}};

// The control codes of the main-block keys other than the letters that give one with Ctrl.
struct CtrlCode {
  char plain;
  uint8_t code;
};

constexpr std::array<CtrlCode, 7> kCtrlCodes{{
    {'2', 0},
    {'6', 30},
    {'-', 31},
    {'[', 27},
    {'\\', 28},
    {']', 29},
    {' ', 32},
}};

struct ByteKeys {
  std::optional<KeyPress> plain;
  std::optional<KeyPress> alt;
};

constexpr std::array<ByteKeys, 128> BuildByteKeys() {
  std::array<ByteKeys, 128> keys{};
  for (const auto& cap : kKeyCaps) {
    auto plain = static_cast<uint8_t>(cap.plain);
    auto shifted = static_cast<uint8_t>(cap.shifted);
    keys[shifted].plain = KeyPress{shifted, cap.scanCode, shift::kShift};
    keys[shifted].alt = KeyPress{0, cap.altScanCode, shift::kAlt | shift::kShift};
    keys[plain].plain = KeyPress{plain, cap.scanCode, 0};
    keys[plain].alt = KeyPress{0, cap.altScanCode, shift::kAlt};
    if (cap.shifted >= 'A' && cap.shifted <= 'Z') {
      uint8_t control = shifted - 0x40;
      keys[control].plain = KeyPress{control, cap.scanCode, shift::kCtrl};
    }
  }
  for (const auto& form : kControlForms) {
    keys[form.byte].plain = form.key;
    keys[form.byte].alt = std::nullopt;
    if (form.altScanCode != 0) keys[form.byte].alt = KeyPress{0, form.altScanCode, shift::kAlt};
  }
  return keys;
}

constexpr std::array<ByteKeys, 128> kByteKeys = BuildByteKeys();

// The scan codes of a named key alone and with each shift key, as a PC gives them.
struct NamedKeyCodes {
  uint8_t plain;
  uint8_t shifted;
  uint8_t ctrl;
  uint8_t alt;
  bool cursorBlock;
};

// Indexed by NamedKey: the PC keyboard's scan codes, as its BIOS gives them, so that each row can
// be checked against the PC's table. Back tab is Tab with Shift.
constexpr std::array<NamedKeyCodes, 23> kNamedKeyCodes{{
    //  plain shifted ctrl alt cursor block
    {72, 72, 141, 152, true},     // Up
    {80, 80, 145, 160, true},     // Down
    {77, 77, 116, 157, true},     // Right
    {75, 75, 115, 155, true},     // Left
    {71, 71, 119, 151, true},     // Home
    {79, 79, 117, 159, true},     // End
    {82, 82, 146, 162, true},     // Ins
    {83, 83, 147, 163, true},     // Del
    {73, 73, 132, 153, true},     // PgUp
    {81, 81, 118, 161, true},     // PgDn
    {59, 84, 94, 104, false},     // F1
    {60, 85, 95, 105, false},     // F2
    {61, 86, 96, 106, false},     // F3
    {62, 87, 97, 107, false},     // F4
    {63, 88, 98, 108, false},     // F5
    {64, 89, 99, 109, false},     // F6
    {65, 90, 100, 110, false},    // F7
    {66, 91, 101, 111, false},    // F8
    {67, 92, 102, 112, false},    // F9
    {68, 93, 103, 113, false},    // F10
    {133, 135, 137, 139, false},  // F11
    {134, 136, 138, 140, false},  // F12
    {15, 15, 148, 165, false},    // Tab
}};

static_assert(kNamedKeyCodes.size() == static_cast<std::size_t>(NamedKey::kBackTab) + 1);

// What a key gives, as character code and scan code; `given` false: no key press.
struct Code {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool given = false;
};

constexpr Code Gives(uint8_t character, uint8_t scanCode) {
  return Code{character, scanCode, true};
}
constexpr Code kNoKey{};

// A PcKey by itself and with each shift key, as a PC gives it (Ctrl before Alt before Shift).
// extraFlags: flags the key press carries whatever is held.
struct KeyRow {
  Code plain;
  Code shifted;
  Code ctrl;
  Code alt;
  uint8_t extraFlags;
};

// Indexed by PcKey.
// clang-format off
constexpr std::array<KeyRow, 23> kPcKeyRows{{
    {Gives(13, 28), Gives(13, 28), Gives(10, 28), Gives(0, 28), 0},    // Enter
    {Gives(9, 15), Gives(0, 15), Gives(0, 148), Gives(0, 165), 0},     // Tab
    {Gives(8, 14), Gives(8, 14), Gives(127, 14), Gives(0, 14), 0},     // Backspace
    {Gives(27, 1), Gives(27, 1), Gives(27, 1), Gives(0, 1), 0},        // Esc
    // Pause is Ctrl with Num Lock to a PC; Ctrl+Pause is Ctrl+Break, the empty key code.
    {Gives(0, scan::kNumLock), Gives(0, scan::kNumLock), Gives(0, 0),
     Gives(0, scan::kNumLock), shift::kCtrl},
    {kNoKey, kNoKey, Gives(0, scan::kNumLock), kNoKey, 0},             // Num Lock
    {kNoKey, kNoKey, Gives(0, scan::kCtrlPrtSc), kNoKey, 0},           // Print Screen
    // The keypad's characters, which a PC gives only without Ctrl and Alt.
    {Gives('0', 82), Gives('0', 82), kNoKey, kNoKey, 0},
    {Gives('1', 79), Gives('1', 79), kNoKey, kNoKey, 0},
    {Gives('2', 80), Gives('2', 80), kNoKey, kNoKey, 0},
    {Gives('3', 81), Gives('3', 81), kNoKey, kNoKey, 0},
    {Gives('4', 75), Gives('4', 75), kNoKey, kNoKey, 0},
    {Gives('5', 76), Gives('5', 76), kNoKey, kNoKey, 0},
    {Gives('6', 77), Gives('6', 77), kNoKey, kNoKey, 0},
    {Gives('7', 71), Gives('7', 71), kNoKey, kNoKey, 0},
    {Gives('8', 72), Gives('8', 72), kNoKey, kNoKey, 0},
    {Gives('9', 73), Gives('9', 73), kNoKey, kNoKey, 0},
    {Gives('.', 83), Gives('.', 83), kNoKey, kNoKey, 0},
    {Gives('/', 53), Gives('/', 53), kNoKey, kNoKey, shift::kExtended},
    {Gives('*', 55), Gives('*', 55), kNoKey, kNoKey, 0},
    {Gives('-', 74), Gives('-', 74), kNoKey, kNoKey, 0},
    {Gives('+', 78), Gives('+', 78), kNoKey, kNoKey, 0},
    {Gives(13, 28), Gives(13, 28), Gives(10, 28), Gives(0, 166), shift::kExtended},  // Enter
}};
// clang-format on

static_assert(kPcKeyRows.size() == static_cast<std::size_t>(PcKey::kKeypadEnter) + 1);

}  // namespace

std::optional<KeyPress> KeyOfPcKey(PcKey key, uint8_t shiftFlags) noexcept {
  const KeyRow& row = kPcKeyRows[static_cast<std::size_t>(key)];
  const Code& code = (shiftFlags & shift::kCtrl)    ? row.ctrl
                     : (shiftFlags & shift::kAlt)   ? row.alt
                     : (shiftFlags & shift::kShift) ? row.shifted
                                                    : row.plain;
  if (!code.given) return std::nullopt;
  return KeyPress{code.character, code.scanCode, static_cast<uint8_t>(shiftFlags | row.extraFlags)};
}

std::optional<KeyPress> KeyOfByte(uint8_t byte) noexcept {
  if (byte >= kByteKeys.size()) return std::nullopt;
  return kByteKeys[byte].plain;
}

std::optional<KeyPress> AltKeyOfByte(uint8_t byte) noexcept {
  if (byte >= kByteKeys.size()) return std::nullopt;
  return kByteKeys[byte].alt;
}

std::optional<KeyPress> KeyOfCodePoint(char32_t codePoint) noexcept {
  if (codePoint < 0x80) return KeyOfByte(static_cast<uint8_t>(codePoint));
  auto code = Cp437FromCodePoint(codePoint);
  if (!code) return std::nullopt;
  return KeyPress{*code, 0, 0};
}

std::optional<KeyPress> KeyOfMainBlockKey(char plain, uint8_t shiftFlags) noexcept {
  const auto* cap = std::find_if(kKeyCaps.begin(), kKeyCaps.end(),
                                 [plain](const KeyCap& c) { return c.plain == plain; });
  if (cap == kKeyCaps.end()) return std::nullopt;
  const bool letter = plain >= 'a' && plain <= 'z';
  if (shiftFlags & shift::kCtrl) {
    if (letter)
      return KeyPress{static_cast<uint8_t>(cap->shifted - 0x40), cap->scanCode, shiftFlags};
    const auto* ctrl = std::find_if(kCtrlCodes.begin(), kCtrlCodes.end(),
                                    [plain](const CtrlCode& c) { return c.plain == plain; });
    if (ctrl == kCtrlCodes.end()) return std::nullopt;
    return KeyPress{ctrl->code, cap->scanCode, shiftFlags};
  }
  if (shiftFlags & shift::kAlt) return KeyPress{0, cap->altScanCode, shiftFlags};
  const bool shifted =
      ((shiftFlags & shift::kShift) != 0) != (letter && (shiftFlags & shift::kCapsLock));
  return KeyPress{static_cast<uint8_t>(shifted ? cap->shifted : cap->plain), cap->scanCode,
                  shiftFlags};
}

std::optional<char> MainBlockKeyAt(uint8_t scanCode) noexcept {
  const auto* cap = std::find_if(kKeyCaps.begin(), kKeyCaps.end(),
                                 [scanCode](const KeyCap& c) { return c.scanCode == scanCode; });
  if (cap == kKeyCaps.end()) return std::nullopt;
  return cap->plain;
}

std::optional<uint8_t> ModifierFlags(int parameter) noexcept {
  if (parameter < 1 || parameter > 8) return std::nullopt;
  int bits = parameter - 1;
  uint8_t flags = 0;
  if (bits & 1) flags |= shift::kShift;
  if (bits & 2) flags |= shift::kAlt;
  if (bits & 4) flags |= shift::kCtrl;
  return flags;
}

KeyPress KeyOfNamedKey(NamedKey key, uint8_t shiftFlags) noexcept {
  const auto& codes = kNamedKeyCodes[static_cast<std::size_t>(key)];
  uint8_t scanCode = codes.plain;
  if (shiftFlags & shift::kAlt) {
    scanCode = codes.alt;
  } else if (shiftFlags & shift::kCtrl) {
    scanCode = codes.ctrl;
  } else if (shiftFlags & shift::kShift) {
    scanCode = codes.shifted;
  }
  if (codes.cursorBlock) shiftFlags |= shift::kExtended;
  return KeyPress{0, scanCode, shiftFlags};
}

}  // namespace zorbel
