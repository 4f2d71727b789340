/*
 * Joins the error trap, the key traps and the program's ends, mostly by passing calls on; the
 * resume loop adds the restart after an error.
 */
#include "runtime/TrapTable.h"

#include <utility>

namespace zorbel {

TrapTable::TrapTable(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels,
                     EndSetting setting)
    : keyTraps_(keyboard), ends_(screen, keyboard, channels, keyTraps_, setting) {}

// --- Error trap ---

void TrapTable::ArmErrorTrap(TrapHandler handler) {
  errorTrap_.Arm(std::move(handler));
}

void TrapTable::ContinueAfterError() {
  errorTrap_.Continue();
}

void TrapTable::RunWithResumePoint(const std::function<void()>& body) {
  for (;;) {
    try {
      body();
      return;
    } catch (const RunError& failure) {
      // FatalEnd leaves the loop by throwing ProgramExit, so Handle is reached only for a failure
      // the trap took.
      if (!errorTrap_.Takes(failure)) FatalEnd(failure);
      // A RunError thrown inside a catch block escapes that block's own try, hence this second
      // one.
      try {
        errorTrap_.Handle(failure);
      } catch (const RunError& second) {
        FatalEnd(second);
      }
    }
  }
}

// --- Ends of the program ---

void TrapTable::EndProgram() {
  ends_.EndProgram();
}

void TrapTable::BreakEnd() {
  ends_.BreakEnd();
}

void TrapTable::FatalEnd(const RunError& failure) {
  ends_.FatalEnd(failure);
}

void TrapTable::InputEndedEnd() {
  ends_.InputEndedEnd();
}

void TrapTable::SignalEnd(int signal) {
  ends_.SignalEnd(signal);
}

}  // namespace zorbel
