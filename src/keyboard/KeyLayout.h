#pragma once

#include <cstdint>
#include <optional>

#include "platform/KeyPress.h"

namespace zorbel {

// The key presses that the host's key forms stand for, as a PC keyboard with the US layout gives
// them. The decoders find a host form; these tables say which key press it is.

// Keys a terminal names by an escape sequence.
enum class NamedKey : uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kIns,
  kDel,
  kPgUp,
  kPgDn,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab,
};

// Keys whose key press the shift keys change in ways the main block's do not, named as a PC
// keyboard has them; each host finds them by its own key numbers.
enum class PcKey : uint8_t {
  kEnter,
  kTab,
  kBackspace,
  kEsc,
  kPause,
  kNumLock,
  kPrintScreen,
  kKeypad0,  // the keypad's digits 0-9 follow in order
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadDecimal,
  kKeypadDivide,
  kKeypadMultiply,
  kKeypadMinus,
  kKeypadPlus,
  kKeypadEnter,
};

// The key press of such a key pressed with these shift flags, as a PC gives it (Ctrl before Alt
// before Shift): Pause is the pause combination, with Ctrl Ctrl+Break; Num Lock gives a key
// press only with Ctrl (the pause too) and Print Screen only with Ctrl (Ctrl+PrtSc); the keypad
// gives its characters (Num Lock on) only without Ctrl and Alt. None where a PC gives none.
std::optional<KeyPress> KeyOfPcKey(PcKey key, uint8_t shiftFlags) noexcept;

// The key of an ASCII byte typed by itself (byte below 0x80): the printable characters with
// their key's scan code, the control bytes as the Ctrl keys or the real keys that send them.
// None for a byte without a key.
std::optional<KeyPress> KeyOfByte(uint8_t byte) noexcept;

// The key that an ESC followed by this byte stands for: the byte's key with Alt held. None when
// a PC keyboard gives no key press for that combination.
std::optional<KeyPress> AltKeyOfByte(uint8_t byte) noexcept;

// A character beyond ASCII: its code page 437 code, with scan code 0 as for a character typed
// by its code; none when code page 437 has no such character.
std::optional<KeyPress> KeyOfCodePoint(char32_t codePoint) noexcept;

// The main-block key whose unshifted character is `plain` (US layout), pressed with exactly
// these shift flags: with Ctrl its control code (none for a key a PC gives none for), else with
// Alt its Alt scan code, else its character, shifted when Shift or, for a letter, Caps Lock
// says so. The key press carries the flags as given. None for a character no key types.
std::optional<KeyPress> KeyOfMainBlockKey(char plain, uint8_t shiftFlags) noexcept;

// The unshifted character (US layout) of the main-block key with this scan code; none for a scan
// code outside the main block's character keys.
std::optional<char> MainBlockKeyAt(uint8_t scanCode) noexcept;

// The shift flags an xterm modifier parameter stands for (1 none, 2 Shift, 3 Alt, 5 Ctrl and
// their sums); none for a parameter outside 1-8.
std::optional<uint8_t> ModifierFlags(int parameter) noexcept;

// A named key with the given shift flags held. The scan code follows the PC's precedence: Alt,
// then Ctrl, then Shift; the keys of the cursor block carry the extended-prefix flag.
KeyPress KeyOfNamedKey(NamedKey key, uint8_t shiftFlags) noexcept;

}  // namespace zorbel
