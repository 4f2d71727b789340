#pragma once

namespace zorbel {

// Thrown by every end of the program once its end sequence is done; it unwinds to main, which
// returns the status. Deliberately not a std::exception, so that no handler for failures takes
// it by mistake.
struct ProgramExit {
  int status;
};

}  // namespace zorbel
