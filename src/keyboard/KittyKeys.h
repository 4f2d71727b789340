#pragma once

#include <cstdint>
#include <optional>

#include "platform/KeyPress.h"

namespace zorbel {

// The key numbers and modifiers of the kitty keyboard protocol (CSI number ; modifiers u), as
// the key presses of a PC keyboard.

// The shift flags of a protocol modifier parameter, 1 + the bits of Shift 1, Alt 2, Ctrl 4,
// Caps Lock 64 and Num Lock 128. None for a parameter outside 1-256 or one holding Super, Hyper
// or Meta, which a PC keyboard lacks.
std::optional<uint8_t> KittyModifierFlags(int parameter) noexcept;

// The key press of a key number pressed with these shift flags: a main-block character, Enter,
// Tab, Backspace, Esc, the keypad (its digits with Num Lock on, its cursor keys with it off),
// Pause (the pause combination; with Ctrl, Ctrl+Break), Ctrl with Num Lock (the pause too) and
// Ctrl+PrtSc. None for the keys that give no key press by themselves (Shift, Ctrl, Alt, the
// locks), for the keys a PC keyboard lacks, and for an unknown number.
std::optional<KeyPress> KittyKeyPress(int number, uint8_t shiftFlags) noexcept;

}  // namespace zorbel
