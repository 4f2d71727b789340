#pragma once

// Asking the host how large a terminal window is.

#include <optional>

#include "platform/TerminalSize.h"

namespace zorbel {

// The size of the terminal on fd; nothing when fd is not a terminal or reports no size.
std::optional<TerminalSize> QueryTerminalSize(int fd);

}  // namespace zorbel
