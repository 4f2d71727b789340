#pragma once

#include <functional>

#include "runtime/TrapTable.h"

namespace zorbel {

// Runs the main routine and gives the exit status of the end it reached: ProgramExit as it
// says, the end of a redirected input, a terminating signal, or a RunError nobody took (the
// fatal end). A main routine that returns ends normally.
int RunProgram(TrapTable& traps, const std::function<void()>& mainRoutine);

}  // namespace zorbel
