#pragma once

#include <array>

namespace zorbel {

// By descriptor: whether 0, 1 or 2 was closed when the program started.
using ClosedStandardStreams = std::array<bool, 3>;

// For each of descriptors 0, 1 and 2 that is closed, /dev/null opened onto it, so that no pipe or
// file the program opens later takes a standard stream's number (a read of standard input would
// then drain the signal pipe). Call it first in main, before anything opens a descriptor.
ClosedStandardStreams MendClosedStandardStreams();

}  // namespace zorbel
