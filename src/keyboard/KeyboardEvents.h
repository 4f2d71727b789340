#pragma once

namespace zorbel {

// Thrown by a blocking key read when standard input has ended and no key is left.
struct InputEnded {};

// Thrown by the keyboard, or by a host call it interrupted, once a terminating signal has arrived.
struct TerminationRequested {
  int signal;
};

}  // namespace zorbel
