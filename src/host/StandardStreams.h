#pragma once

#include <array>
#include <string_view>

namespace zorbel {

// By descriptor: whether 0, 1 or 2 was closed when the program started.
using ClosedStandardStreams = std::array<bool, 3>;

// For each of descriptors 0, 1 and 2 that is closed, /dev/null opened onto it, so that no pipe or
// file the program opens later takes a standard stream's number (a read of standard input would
// then drain the signal pipe). Call it first in main, before anything opens a descriptor.
ClosedStandardStreams MendClosedStandardStreams();

// Every byte to the descriptor, waiting in poll on it and on HostSignals' pipe (signalFd) in
// turn, so that a stream nobody reads never holds the program past a stop: a stop signal that
// comes while it waits throws TerminationRequested. Once a stop was requested before the call,
// only what the descriptor takes without waiting goes out, and the rest is dropped. Any failure
// of the descriptor drops the rest quietly.
void WriteUnlessStopped(int fd, int signalFd, std::string_view text);

}  // namespace zorbel
