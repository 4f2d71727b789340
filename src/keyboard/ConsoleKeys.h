#pragma once

// The Windows console's key events as the key presses of a PC keyboard. The host copies the
// fields of each KEY_EVENT_RECORD into a ConsoleKeyEvent; the mapping is plain values, so that it
// is tested on any host. The console reports the true shift state, the locks included, and each
// key's scan code: the key presses carry both as a PC gives them.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/KeyPress.h"

namespace zorbel {

// The bits of a key event's dwControlKeyState.
namespace console_state {
inline constexpr uint32_t kRightAltPressed = 0x0001;
inline constexpr uint32_t kLeftAltPressed = 0x0002;
inline constexpr uint32_t kRightCtrlPressed = 0x0004;
inline constexpr uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr uint32_t kShiftPressed = 0x0010;
inline constexpr uint32_t kNumLockOn = 0x0020;
inline constexpr uint32_t kScrollLockOn = 0x0040;
inline constexpr uint32_t kCapsLockOn = 0x0080;
inline constexpr uint32_t kEnhancedKey = 0x0100;  // the key came with the E0 prefix
}  // namespace console_state

// The virtual-key codes the mapping names; the letters and digits are their ASCII capitals.
namespace vk {
inline constexpr uint16_t kCancel = 0x03;  // Ctrl+Pause (Ctrl+Break) and Ctrl+Scroll Lock
inline constexpr uint16_t kBack = 0x08;
inline constexpr uint16_t kTab = 0x09;
inline constexpr uint16_t kReturn = 0x0D;
inline constexpr uint16_t kShift = 0x10;
inline constexpr uint16_t kControl = 0x11;
inline constexpr uint16_t kMenu = 0x12;  // Alt
inline constexpr uint16_t kPause = 0x13;
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kSpace = 0x20;
inline constexpr uint16_t kPrior = 0x21;
inline constexpr uint16_t kNext = 0x22;
inline constexpr uint16_t kEnd = 0x23;
inline constexpr uint16_t kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kSnapshot = 0x2C;  // Print Screen
inline constexpr uint16_t kInsert = 0x2D;
inline constexpr uint16_t kDelete = 0x2E;
inline constexpr uint16_t kNumpad0 = 0x60;  // 0x60-0x69: the keypad's digits with Num Lock on
inline constexpr uint16_t kMultiply = 0x6A;
inline constexpr uint16_t kAdd = 0x6B;
inline constexpr uint16_t kSubtract = 0x6D;
inline constexpr uint16_t kDecimal = 0x6E;
inline constexpr uint16_t kDivide = 0x6F;
inline constexpr uint16_t kF1 = 0x70;  // 0x70-0x7B: F1-F12
inline constexpr uint16_t kNumLock = 0x90;
}  // namespace vk

// What the mapping reads of one KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;  // 0 for an event no key made (pasted text, a program's own input)
  char16_t character = 0;
  uint32_t controlKeyState = 0;
};

// The shift flags of a control-key state: Shift (the console tells no side: both bits), Ctrl,
// Alt, Num Lock, Caps Lock and the extended prefix; Scroll Lock is left out.
uint8_t ConsoleShiftFlags(uint32_t controlKeyState) noexcept;

// The key press one key event gives, once (the host repeats it for the event's repeat count), or
// none: a release (except Alt's, which brings a character typed by its code on the keypad), a
// shift or lock key, a dead key, a character code page 437 lacks. Pause, and Ctrl with Num Lock,
// which the console reports as Pause, are the pause combination; VK_CANCEL is Ctrl+Break. A
// character typed with AltGr (Ctrl and Alt) is that character; any other key with Ctrl or Alt
// gives what the PC gives for it.
std::optional<KeyPress> ConsoleKeyPress(const ConsoleKeyEvent& event) noexcept;

// Ctrl+C as the key: what a console's CTRL_C_EVENT stands for where it comes in place of the key
// event (wine sends it even with processed input off).
KeyPress ConsoleCtrlC() noexcept;

// A console may report one Ctrl+Break twice, as a VK_CANCEL key event and as its CTRL_BREAK_EVENT,
// in either order and on different threads. Each report is asked here whether it is a new press;
// the other source's report of the same press, within kPairWindow, is not. Not thread-safe: the
// host serialises the two sources.
class BreakPairing {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Source : uint8_t { kKeyEvent, kControlEvent };

  static constexpr std::chrono::milliseconds kPairWindow{500};

  bool IsNewPress(Source source, Clock::time_point now);

 private:
  std::optional<Source> unpaired_;  // the source of the last press no report has paired yet
  Clock::time_point unpairedAt_{};
};

}  // namespace zorbel
