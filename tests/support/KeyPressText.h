#pragma once

#include <string>
#include <vector>

#include "platform/KeyPress.h"

namespace zorbel {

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
