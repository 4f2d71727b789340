#pragma once

#include <cstdint>

namespace zorbel {

// Whether PollKey reports an extended key with this scan code.
bool IsRecognisedExtendedKey(uint8_t scanCode) noexcept;

}  // namespace zorbel
