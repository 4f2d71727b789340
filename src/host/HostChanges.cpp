#include "host/HostChanges.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <optional>

#include "host/TerminalSizeQuery.h"
#include "platform/TerminalSize.h"

namespace zorbel {

void AnswerHostChange(int signal, RawMode& rawMode, PosixTerminal* tty, int output) {
  if (signal == SIGTSTP) {
    // A stopped program leaves the terminal as the shell expects it; SIGCONT takes it again.
    if (tty) tty->Suspend();
    rawMode.Suspend();
    ::kill(::getpid(), SIGSTOP);
    return;
  }
  if (signal == SIGCONT) rawMode.Reapply();
  if (!tty) return;
  const std::optional<TerminalSize> size = QueryTerminalSize(output);
  // A size the host cannot tell is taken as fitting: it was large enough at the start.
  tty->Repaint(!size || HoldsScreen(*size));
}

std::function<void(int)> InterruptsThisThread() {
  return [thread = ::pthread_self()](int signal) { ::pthread_kill(thread, signal); };
}

}  // namespace zorbel
