#pragma once

#include <functional>
#include <string_view>

#include "error/RunError.h"
#include "keyboard/Keyboard.h"
#include "runtime/ChannelTable.h"
#include "runtime/ErrorTrap.h"
#include "runtime/KeyTraps.h"
#include "runtime/ProgramEnds.h"
#include "runtime/TrapHandler.h"
#include "screen/TextScreen.h"

namespace zorbel {

// The program's control outside its straight line: the error trap, the key traps 15-25 with
// their polling points, and the ends of the program. Each of the three is a part of its own;
// this table is where the main routine meets them, and where they meet each other: a polling
// point serves no key trap while the error handler runs, and a RunError the error trap does
// not take gives the fatal end. The one-line forwards are the price of that: the dialogue holds
// one object and cannot call a part past the rules that tie the three together.
class TrapTable {
 public:
  // Attaches the keyboard side of the key traps to the keyboard; it stays attached until an
  // end or the destructor.
  TrapTable(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels, EndSetting setting);
  TrapTable(const TrapTable&) = delete;
  TrapTable& operator=(const TrapTable&) = delete;

  // --- Error trap ---

  void ArmErrorTrap(TrapHandler handler);
  // The handler's last step: leave the error handler; RunWithResumePoint then starts its body
  // again from the top.
  void ContinueAfterError();
  // Runs body, the part of the main routine that begins at the resume point. A RunError from
  // it that the armed trap takes runs the handler, then body again from the top; any other
  // RunError (no handler armed, a number outside 1-255, or one raised by the handler itself)
  // gives the fatal end. Returns when body returns.
  void RunWithResumePoint(const std::function<void()>& body);

  // --- Key traps ---

  // Turns presses seen by the keyboard side into pending traps; serves none.
  void ServiceKeyboard() { keyTraps_.ServiceKeyboard(); }
  // The trap-polling point: ServiceKeyboard, then at most one pending trap is served, unless
  // the error handler runs. Inline: it comes on every counted byte.
  void PollTraps() {
    keyTraps_.ServiceKeyboard();
    if (!errorTrap_.Handling()) keyTraps_.ServeNext();
  }
  // The code is two bytes: shift flags, then scan code. RunError 5 for any other length or a
  // key number outside 15-25, as for the other two.
  void DefineKeyTrap(int keyNumber, std::string_view twoByteCode) {
    keyTraps_.Define(keyNumber, twoByteCode);
  }
  void SetKeyTrapHandler(int keyNumber, TrapHandler handler) {
    keyTraps_.SetHandler(keyNumber, handler);
  }
  void EnableKeyTrap(int keyNumber) { keyTraps_.Enable(keyNumber); }

  // --- Ends of the program, as ProgramEnds gives them; each throws ProgramExit ---

  [[noreturn]] void EndProgram();
  [[noreturn]] void BreakEnd();
  [[noreturn]] void FatalEnd(const RunError& failure);
  [[noreturn]] void InputEndedEnd();
  [[noreturn]] void SignalEnd(int signal);

 private:
  ErrorTrap errorTrap_;
  KeyTraps keyTraps_;
  ProgramEnds ends_;
};

}  // namespace zorbel
