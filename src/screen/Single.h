#pragma once

#include <limits>

namespace zorbel {

// The program's one numeric type: IEEE-754 single precision, exact for whole numbers up to
// 16,777,216.
using Single = float;
static_assert(std::numeric_limits<Single>::is_iec559, "Single must be IEEE-754 single precision");

}  // namespace zorbel
