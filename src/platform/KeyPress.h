#pragma once

#include <cstdint>

namespace zorbel {

// One key press as the keyboard gives it: a character key has its character code and the scan
// code of its key; an extended key has character code 0 and its scan code. Ctrl+Break is (0, 0).
struct KeyPress {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  uint8_t shiftFlags = 0;

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The bits of KeyPress::shiftFlags.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kShift = kRightShift | kLeftShift;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kExtended = 0x80;
}  // namespace shift

inline constexpr KeyPress kCtrlBreak{0, 0, shift::kCtrl};

// Scan codes of the standard PC keyboard that the program names.
namespace scan {
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kShiftF1 = 84;
inline constexpr uint8_t kCtrlF1 = 94;
inline constexpr uint8_t kAltF1 = 104;
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;
inline constexpr uint8_t kShiftF11 = 135;
inline constexpr uint8_t kShiftF12 = 136;
inline constexpr uint8_t kCtrlF11 = 137;
inline constexpr uint8_t kCtrlF12 = 138;
inline constexpr uint8_t kAltF11 = 139;
inline constexpr uint8_t kAltF12 = 140;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kCtrlPrtSc = 114;
inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;
inline constexpr uint8_t kCtrlEnd = 117;
inline constexpr uint8_t kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119;
inline constexpr uint8_t kAlt1 = 120;  // Alt+1 … Alt+9, Alt+0, Alt+-, Alt+= are 120-131
inline constexpr uint8_t kCtrlPgUp = 132;
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kCtrl2 = 3;
inline constexpr uint8_t kCtrlUp = 141;
inline constexpr uint8_t kCtrlDown = 145;
inline constexpr uint8_t kCtrlIns = 146;
inline constexpr uint8_t kCtrlDel = 147;
inline constexpr uint8_t kEsc = 1;
inline constexpr uint8_t kBackspace = 14;
inline constexpr uint8_t kTab = 15;
inline constexpr uint8_t kEnter = 28;
inline constexpr uint8_t kNumLock = 69;
}  // namespace scan

// The pause combination: the Pause key sends the bytes of Ctrl with Num Lock on a PC, and so
// arrives as that press. The key traps take it; it never reaches the keyboard queue.
inline constexpr KeyPress kPauseKey{0, scan::kNumLock, shift::kCtrl};

inline constexpr bool IsPauseKey(const KeyPress& key) noexcept {
  return key.character == 0 && key.scanCode == scan::kNumLock && (key.shiftFlags & shift::kCtrl);
}

}  // namespace zorbel
