#pragma once

// The final screen left readable after a window too small for it.

#include <string>

#include "host/PosixTerminal.h"

namespace zorbel {

// Written to the terminal once it is handed back: the final screen's rows as plain lines when
// the window was too small to show them at the end; nothing otherwise.
std::string FinalScreenLeftReadable(const PosixTerminal& tty);

}  // namespace zorbel
