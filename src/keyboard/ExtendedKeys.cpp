#include "keyboard/ExtendedKeys.h"

#include <array>

namespace zorbel {
namespace {

struct ScanRange {
  uint8_t first;
  uint8_t last;
};

// F1-F10 and their Shift, Ctrl and Alt forms; F11, F12 and theirs; the keypad block; Ctrl with
// PrtSc, Left, Right, End, PgDn, Home; Alt with digits, minus and equals; Ctrl+PgUp; Shift+Tab;
// Ctrl+2; Alt with a letter (the scan codes of the three letter rows).
constexpr std::array<ScanRange, 14> kRecognised{{
    {59, 68},
    {84, 113},
    {133, 140},
    {71, 73},
    {75, 75},
    {77, 77},
    {79, 83},
    {114, 131},
    {132, 132},
    {15, 15},
    {3, 3},
    {16, 25},
    {30, 38},
    {44, 50},
}};

}  // namespace

bool IsRecognisedExtendedKey(uint8_t scanCode) noexcept {
  for (const auto& range : kRecognised) {
    if (scanCode >= range.first && scanCode <= range.last) return true;
  }
  return false;
}

}  // namespace zorbel
