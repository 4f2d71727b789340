#pragma once

#include <string_view>

#include "platform/CommandHost.h"

namespace zorbel {

// Writes a text that is a form's output, or a whole piece of it, to standard output and gives
// the exit status so far: 0 when all of it went; 128 + SIGPIPE, untold, when the reader went
// away, as filters end; 1 after any other failure, told as other tools tell it ("zorbel: write
// error: " and the host's words). A stop signal during a write that waits throws
// TerminationRequested.
int Print(CommandHost& host, std::string_view text);

}  // namespace zorbel
