#include "keyboard/KittyKeys.h"

#include <algorithm>
#include <array>

#include "keyboard/KeyLayout.h"

namespace zorbel {
namespace {

// The Unicode private use area holds the protocol's numbers of keys without a character.
constexpr int kFirstPrivateUse = 57344;
constexpr int kLastPrivateUse = 63743;

// The protocol's numbers of the keys KeyOfPcKey knows.
struct PcKeyNumber {
  int number;
  PcKey key;
};

constexpr std::array<PcKeyNumber, 23> kPcKeyNumbers{{
    {13, PcKey::kEnter},           {9, PcKey::kTab},
    {127, PcKey::kBackspace},      {27, PcKey::kEsc},
    {57362, PcKey::kPause},        {57360, PcKey::kNumLock},
    {57361, PcKey::kPrintScreen},  {57399, PcKey::kKeypad0},
    {57400, PcKey::kKeypad1},      {57401, PcKey::kKeypad2},
    {57402, PcKey::kKeypad3},      {57403, PcKey::kKeypad4},
    {57404, PcKey::kKeypad5},      {57405, PcKey::kKeypad6},
    {57406, PcKey::kKeypad7},      {57407, PcKey::kKeypad8},
    {57408, PcKey::kKeypad9},      {57409, PcKey::kKeypadDecimal},
    {57410, PcKey::kKeypadDivide}, {57411, PcKey::kKeypadMultiply},
    {57412, PcKey::kKeypadMinus},  {57413, PcKey::kKeypadPlus},
    {57414, PcKey::kKeypadEnter},
}};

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
  const auto* pcKey = std::find_if(kPcKeyNumbers.begin(), kPcKeyNumbers.end(),
                                   [number](const PcKeyNumber& k) { return k.number == number; });
  if (pcKey != kPcKeyNumbers.end()) return KeyOfPcKey(pcKey->key, shiftFlags);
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
