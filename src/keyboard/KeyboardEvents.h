#pragma once

namespace zorbel {

// Thrown by a blocking key read when standard input has ended and no key is left.
struct InputEnded {};

// Thrown by the keyboard once a terminating signal (SIGTERM, SIGHUP) has arrived.
struct TerminationRequested {
  int signal;
};

}  // namespace zorbel
