#pragma once

namespace zorbel {

// Thrown by the keyboard, or by a host call that waited, once a terminating signal has arrived:
// file reads and writes throw it as well as key reads.
struct TerminationRequested {
  int signal;
};

}  // namespace zorbel
