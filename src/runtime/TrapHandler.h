#pragma once

#include <functional>

namespace zorbel {

// The routine that a trap runs: the error trap's handler or a key trap's.
using TrapHandler = std::function<void()>;

}  // namespace zorbel
