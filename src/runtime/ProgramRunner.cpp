/*
 * Turns however the main routine stops into an exit status: the inner try chooses the matching
 * end, the outer one catches the ProgramExit it throws.
 */
#include "runtime/ProgramRunner.h"

#include "error/TerminationRequested.h"
#include "keyboard/KeyboardEvents.h"
#include "runtime/ProgramExit.h"

namespace zorbel {

int RunProgram(TrapTable& traps, const std::function<void()>& mainRoutine) {
  try {
    try {
      mainRoutine();
      traps.EndProgram();
    } catch (const RunError& failure) {
      traps.FatalEnd(failure);
    } catch (const InputEnded&) {
      traps.InputEndedEnd();
    } catch (const TerminationRequested& request) {
      traps.SignalEnd(request.signal);
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace zorbel
