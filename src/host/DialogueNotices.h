#pragma once

// What the dialogue says outside its screen: the one line before it starts with its screen
// redirected, and the final screen left readable after a window too small for it.

#include <optional>
#include <string>

#include "host/PosixTerminal.h"

namespace zorbel {

// Said once on standard error when the keys come from the terminal but the screen goes
// elsewhere: nothing shows on the terminal, and the program would look hung.
std::optional<std::string> RedirectedScreenNotice(bool inputIsTerminal, bool outputIsTerminal);

// Written to the terminal once it is handed back: the final screen's rows as plain lines when
// the window was too small to show them at the end; nothing otherwise.
std::string FinalScreenLeftReadable(const PosixTerminal& tty);

}  // namespace zorbel
