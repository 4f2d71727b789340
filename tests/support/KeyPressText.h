#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KeyPress.h"

namespace zorbel {

// The shift flags by one letter each, for tables of key presses.
namespace key_flags {
inline constexpr uint8_t S = shift::kShift;
inline constexpr uint8_t C = shift::kCtrl;
inline constexpr uint8_t A = shift::kAlt;
inline constexpr uint8_t X = shift::kExtended;
inline constexpr uint8_t N = shift::kNumLock;
inline constexpr uint8_t L = shift::kCapsLock;
}  // namespace key_flags

// Key presses as "(character,scan,flags)", so that a failure shows every key.
inline std::string Describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (const auto& key : keys) {
    text += "(" + std::to_string(key.character) + "," + std::to_string(key.scanCode) + "," +
            std::to_string(key.shiftFlags) + ")";
  }
  return text;
}

}  // namespace zorbel
