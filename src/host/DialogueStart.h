#pragma once

#include <optional>
#include <string>

#include "host/StandardStreams.h"

namespace zorbel {

// Why the dialogue cannot start on these standard streams, as the line to print, or nothing: a
// closed standard input or output (it reads its keys from the one and leaves its screen on the
// other), a terminal that cannot place its cursor (TERM=dumb), or one smaller than 80 x 25.
// `term` is the TERM variable, or null.
std::optional<std::string> DialogueStartRefused(const ClosedStandardStreams& closed, int output,
                                                const char* term);

}  // namespace zorbel
