#include "keyboard/KittyKeys.h"

#include <algorithm>
#include <array>

#include "keyboard/KeyLayout.h"

namespace zorbel {
namespace {

// The Unicode private use area holds the protocol's numbers of keys without a character.
constexpr int kFirstPrivateUse = 57344;
constexpr int kLastPrivateUse = 63743;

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

// A key by itself and with each shift key, as a PC gives it (Ctrl before Alt before Shift).
// extraFlags: flags the key press carries whatever is held.
struct KeyRow {
  int number;
  Code plain;
  Code shifted;
  Code ctrl;
  Code alt;
  uint8_t extraFlags;
};

// clang-format off
constexpr std::array<KeyRow, 23> kKeyRows{{
    {13, Gives(13, 28), Gives(13, 28), Gives(10, 28), Gives(0, 28), 0},      // Enter
    {9, Gives(9, 15), Gives(0, 15), Gives(0, 148), Gives(0, 165), 0},        // Tab
    {127, Gives(8, 14), Gives(8, 14), Gives(127, 14), Gives(0, 14), 0},      // Backspace
    {27, Gives(27, 1), Gives(27, 1), Gives(27, 1), Gives(0, 1), 0},          // Esc
    // Pause is Ctrl with Num Lock to a PC; Ctrl+Pause is Ctrl+Break, the empty key code.
    {57362, Gives(0, scan::kNumLock), Gives(0, scan::kNumLock), Gives(0, 0),
     Gives(0, scan::kNumLock), shift::kCtrl},
    {57360, kNoKey, kNoKey, Gives(0, scan::kNumLock), kNoKey, 0},            // Num Lock
    {57361, kNoKey, kNoKey, Gives(0, scan::kCtrlPrtSc), kNoKey, 0},          // Print Screen
    // The keypad's characters, which a PC gives only without Ctrl and Alt.
    {57399, Gives('0', 82), Gives('0', 82), kNoKey, kNoKey, 0},
    {57400, Gives('1', 79), Gives('1', 79), kNoKey, kNoKey, 0},
    {57401, Gives('2', 80), Gives('2', 80), kNoKey, kNoKey, 0},
    {57402, Gives('3', 81), Gives('3', 81), kNoKey, kNoKey, 0},
    {57403, Gives('4', 75), Gives('4', 75), kNoKey, kNoKey, 0},
    {57404, Gives('5', 76), Gives('5', 76), kNoKey, kNoKey, 0},
    {57405, Gives('6', 77), Gives('6', 77), kNoKey, kNoKey, 0},
    {57406, Gives('7', 71), Gives('7', 71), kNoKey, kNoKey, 0},
    {57407, Gives('8', 72), Gives('8', 72), kNoKey, kNoKey, 0},
    {57408, Gives('9', 73), Gives('9', 73), kNoKey, kNoKey, 0},
    {57409, Gives('.', 83), Gives('.', 83), kNoKey, kNoKey, 0},
    {57410, Gives('/', 53), Gives('/', 53), kNoKey, kNoKey, shift::kExtended},
    {57411, Gives('*', 55), Gives('*', 55), kNoKey, kNoKey, 0},
    {57412, Gives('-', 74), Gives('-', 74), kNoKey, kNoKey, 0},
    {57413, Gives('+', 78), Gives('+', 78), kNoKey, kNoKey, 0},
    {57414, Gives(13, 28), Gives(13, 28), Gives(10, 28), Gives(0, 166), shift::kExtended},
}};
// clang-format on

// The keypad's cursor keys (Num Lock off): the named keys, without the extended prefix that
// marks the separate cursor block.
struct KeypadCursorKey {
  int number;
  NamedKey key;
};

constexpr std::array<KeypadCursorKey, 10> kKeypadCursorKeys{{
    {57417, NamedKey::kLeft},
    {57418, NamedKey::kRight},
    {57419, NamedKey::kUp},
    {57420, NamedKey::kDown},
    {57421, NamedKey::kPgUp},
    {57422, NamedKey::kPgDn},
    {57423, NamedKey::kHome},
    {57424, NamedKey::kEnd},
    {57425, NamedKey::kIns},
    {57426, NamedKey::kDel},
}};

std::optional<KeyPress> KeyOfRow(const KeyRow& row, uint8_t shiftFlags) {
  const Code& code = (shiftFlags & shift::kCtrl)    ? row.ctrl
                     : (shiftFlags & shift::kAlt)   ? row.alt
                     : (shiftFlags & shift::kShift) ? row.shifted
                                                    : row.plain;
  if (!code.given) return std::nullopt;
  return KeyPress{code.character, code.scanCode, static_cast<uint8_t>(shiftFlags | row.extraFlags)};
}

}  // namespace

std::optional<uint8_t> KittyModifierFlags(int parameter) noexcept {
  constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4, kCapsLockBit = 64, kNumLockBit = 128;
  constexpr int kAbsentKeys = 8 | 16 | 32;  // Super, Hyper, Meta
  if (parameter < 1 || parameter > 256) return std::nullopt;
  const int bits = parameter - 1;
  if (bits & kAbsentKeys) return std::nullopt;
  uint8_t flags = 0;
  if (bits & kShiftBit) flags |= shift::kShift;
  if (bits & kAltBit) flags |= shift::kAlt;
  if (bits & kCtrlBit) flags |= shift::kCtrl;
  if (bits & kCapsLockBit) flags |= shift::kCapsLock;
  if (bits & kNumLockBit) flags |= shift::kNumLock;
  return flags;
}

std::optional<KeyPress> KittyKeyPress(int number, uint8_t shiftFlags) noexcept {
  const auto* row = std::find_if(kKeyRows.begin(), kKeyRows.end(),
                                 [number](const KeyRow& r) { return r.number == number; });
  if (row != kKeyRows.end()) return KeyOfRow(*row, shiftFlags);
  const auto* cursor =
      std::find_if(kKeypadCursorKeys.begin(), kKeypadCursorKeys.end(),
                   [number](const KeypadCursorKey& k) { return k.number == number; });
  if (cursor != kKeypadCursorKeys.end()) {
    KeyPress key = KeyOfNamedKey(cursor->key, shiftFlags);
    key.shiftFlags = static_cast<uint8_t>(key.shiftFlags & ~shift::kExtended);
    return key;
  }
  if (number >= 0x20 && number < 0x7F)
    return KeyOfMainBlockKey(static_cast<char>(number), shiftFlags);
  // Every other key without a character (the locks, Shift, Ctrl, Alt, F13 and on, media keys)
  // gives no key press; so does a character with Ctrl or Alt that code page 437 cannot pair
  // with a scan code.
  if (number < 0x80 || (number >= kFirstPrivateUse && number <= kLastPrivateUse)) {
    return std::nullopt;
  }
  if (shiftFlags & (shift::kCtrl | shift::kAlt)) return std::nullopt;
  auto key = KeyOfCodePoint(static_cast<char32_t>(number));
  if (key) key->shiftFlags = shiftFlags;
  return key;
}

}  // namespace zorbel
