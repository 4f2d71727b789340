#pragma once

namespace zorbel::exit_status {

inline constexpr int kNormal = 0;        // the normal end and the break end
inline constexpr int kFailure = 1;       // the fatal end, the end of a redirected input
inline constexpr int kUsageError = 2;    // the command line's arguments are wrong: nothing opened
inline constexpr int kSignalBase = 128;  // plus the number of the signal that ended the run

}  // namespace zorbel::exit_status
