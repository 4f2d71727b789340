#pragma once

namespace zorbel {

// Thrown by a blocking key read when standard input has ended and no key is left.
struct InputEnded {};

}  // namespace zorbel
