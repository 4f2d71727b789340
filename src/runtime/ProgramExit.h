#pragma once

namespace zorbel {

// Thrown by every end of the program once its end sequence is done; it unwinds to main, which
// returns the status. Deliberately not a std::exception, so that no handler for failures takes
// it by mistake.
struct ProgramExit {
  int status;
};

namespace exit_status {
inline constexpr int kNormal = 0;        // the normal end and the break end
inline constexpr int kFailure = 1;       // the fatal end, the end of a redirected input
inline constexpr int kSignalBase = 128;  // plus the number of the signal that ended the run
}  // namespace exit_status

}  // namespace zorbel
