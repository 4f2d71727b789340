#pragma once

#include <functional>

namespace zorbel {

// The routine that a trap runs: the error trap's handler or a key trap's. Copied only when a
// trap is armed or fires, never on the copy's bytes.
using TrapHandler = std::function<void()>;

}  // namespace zorbel
