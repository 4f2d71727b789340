#pragma once

#include <functional>

#include "host/PosixTerminal.h"
#include "host/RawMode.h"

namespace zorbel {

// The dialogue's answer to a stop (SIGTSTP: the terminal handed back, then the program stops
// itself), a continue (SIGCONT: raw mode taken again and the screen repainted) or a resize
// (SIGWINCH: repainted, or the one-line message while the window is too small). `tty` is null
// when standard output is no terminal. Runs on the keyboard reader's thread.
void AnswerHostChange(int signal, RawMode& rawMode, PosixTerminal* tty, int output);

// Interrupts the thread that calls this, from any thread, with the signal given: how the
// keyboard reader hands a caught stop signal to the program's thread, whose wait it must end.
std::function<void(int)> InterruptsThisThread();

}  // namespace zorbel
