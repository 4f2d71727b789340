#pragma once

#include <chrono>

#include "error/RunError.h"
#include "keyboard/Keyboard.h"
#include "runtime/ChannelTable.h"
#include "runtime/KeyTraps.h"
#include "screen/TextScreen.h"

namespace zorbel {

// How the ends of the program behave on this host.
struct EndSetting {
  // The "Hit any key to return to system" wait; only when neither standard input nor standard
  // output is redirected.
  bool keyWait = true;
  // Before that wait, so that a key still on its way is not taken for the answer.
  std::chrono::milliseconds pause{100};
};

// The ends of the program and the end sequence they share: close every channel, the key wait
// after an end with an error, hand the screen back, detach the key traps' keyboard side. Every
// end throws ProgramExit once its sequence is done; RunProgram turns it into the exit status.
class ProgramEnds {
 public:
  ProgramEnds(TextScreen& screen, Keyboard& keyboard, ChannelTable& channels, KeyTraps& keyTraps,
              EndSetting setting);

  [[noreturn]] void EndProgram();                       // status 0
  [[noreturn]] void BreakEnd();                         // "*Break*", status 0
  [[noreturn]] void FatalEnd(const RunError& failure);  // the report, status 1
  // A redirected standard input has ended: "Input past end of file", status 1, no key wait.
  [[noreturn]] void InputEndedEnd();
  // SIGTERM, SIGHUP: the end sequence without the key wait, status 128 + signal.
  [[noreturn]] void SignalEnd(int signal);

 private:
  // The state of one end, from its start to its ProgramExit; the sequence may turn it into the
  // fatal end.
  struct EndRules {
    int errorNumber;  // not 0: the key wait is shown (when the end and the host allow it)
    int status;
    bool keyWait;
    bool fatal;  // the fatal report was given: a close failure now only reports and ends
  };

  void WriteFatalReport(const RunError& failure);
  void CloseChannelsForEnd(EndRules& rules);
  void CloseRemainingQuietly();
  void WaitForKey(EndRules& rules);
  [[noreturn]] void RunEndSequence(EndRules rules);

  TextScreen& screen_;
  Keyboard& keyboard_;
  ChannelTable& channels_;
  KeyTraps& keyTraps_;
  EndSetting setting_;
};

}  // namespace zorbel
