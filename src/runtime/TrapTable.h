#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "error/RunError.h"
#include "keyboard/KeyPress.h"
#include "keyboard/Keyboard.h"
#include "runtime/ChannelTable.h"
#include "screen/TextScreen.h"

namespace zorbel {

using TrapHandler = std::function<void()>;

enum class KeyTrapState : uint8_t { kOff, kOn, kHeld };

// One user-definable key trap.
struct KeyTrapSlot {
  uint8_t shiftFlags = 0;  // both Shift bits when either was given
  uint8_t scanCode = 0;
  bool defined = false;
  TrapHandler handler;
  KeyTrapState state = KeyTrapState::kOff;
  bool pressed = false;  // set by the keyboard side, turned into pending by ServiceKeyboard
  bool pending = false;  // waits to be served at a polling point
};

// How the ends of the program behave on this host.
struct EndSetting {
  // The "Hit any key to return to system" wait; only when neither standard input nor standard
  // output is redirected.
  bool keyWait = true;
  // Before that wait, so that a key still on its way is not taken for the answer.
  std::chrono::milliseconds pause{100};
};

// The error trap, the key traps 15-25 with their polling points, and the ends of the program.
// Every end throws ProgramExit once its end sequence is done; RunProgram turns it into the
// exit status.
class TrapTable {
 public:
  static constexpr int kFirstKeyTrap = 15;
  static constexpr int kLastKeyTrap = 25;
  // errorNumber of the break end: not 0, and no number a RunError carries.
  static constexpr int kBreakCode = -1;

  // Attaches the keyboard side to the keyboard; it stays attached until the end.
  TrapTable(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels, EndSetting setting);
  ~TrapTable();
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
  [[noreturn]] static void RaiseRunError(int number, SourcePlace where = SourcePlace::current());

  bool errorTrapArmed() const { return static_cast<bool>(errorHandler_); }
  bool inErrorHandler() const { return inErrorHandler_; }
  int errorNumber() const { return errorNumber_; }

  // --- Key traps ---

  // Turns presses seen by the keyboard side into pending traps; serves none.
  void ServiceKeyboard();
  // The trap-polling point: ServiceKeyboard, then at most one pending trap is served, unless
  // the error handler runs.
  void PollTraps();
  // The code is two bytes: shift flags, then scan code. RunError 5 for any other length or a
  // key number outside 15-25, as for the other two.
  void DefineKeyTrap(int keyNumber, std::string_view twoByteCode);
  void SetKeyTrapHandler(int keyNumber, TrapHandler handler);
  void EnableKeyTrap(int keyNumber);

  KeyTrapSlot Slot(int keyNumber) const;  // a copy, for inspection
  std::vector<int> SlotsToServe() const;

  // --- Ends of the program; each throws ProgramExit ---

  [[noreturn]] void EndProgram();                       // status 0
  [[noreturn]] void BreakEnd();                         // "*Break*", status 0
  [[noreturn]] void FatalEnd(const RunError& failure);  // the report, status 1
  // A redirected standard input has ended: "Input past end of file", status 1, no key wait.
  [[noreturn]] void InputEndedEnd();
  // SIGTERM, SIGHUP: the end sequence without the key wait, status 128 + signal.
  [[noreturn]] void SignalEnd(int signal);

 private:
  struct EndRules {
    int status;
    bool keyWait;
    bool fatal;  // the fatal report was given: a close failure now only reports and ends
  };

  bool TakesRunError(const RunError& failure) const;
  void RunErrorHandler(const RunError& failure);

  bool TakeTrappedKey(const KeyPress& key);  // the arrival filter; keyboard reader thread
  static size_t SlotIndex(int keyNumber);    // RunError 5 outside 15-25
  KeyTrapSlot& SlotOf(int keyNumber);        // caller holds the lock
  void QueueToServe(int keyNumber);          // caller holds the lock

  void WriteFatalReport(const RunError& failure);
  void CloseChannelsForEnd(EndRules& rules);
  void CloseRemainingQuietly();
  void WaitForKey(EndRules& rules);
  [[noreturn]] void RunEndSequence(EndRules rules);

  TextScreen& screen_;
  Keyboard& keyboard_;
  ChannelTable& channels_;
  EndSetting setting_;

  TrapHandler errorHandler_;
  bool inErrorHandler_ = false;
  int errorNumber_ = 0;

  // The keyboard side reads and writes the slots from the reader thread.
  mutable std::mutex slotMutex_;
  std::array<KeyTrapSlot, kLastKeyTrap - kFirstKeyTrap + 1> slots_;
  std::deque<int> slotsToServe_;
};

}  // namespace zorbel
