#pragma once

#include <functional>

#include "error/RunError.h"

namespace zorbel {

// The number of the RunError the action raises, 0 when it raises none.
inline int RunErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace zorbel
