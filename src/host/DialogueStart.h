#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/StandardStreams.h"
#include "platform/FileSystem.h"
#include "runtime/ChannelTable.h"

namespace zorbel {

// Why the dialogue cannot start on these standard streams, as the line to print, or nothing: a
// closed standard input or output (it reads its keys from the one and leaves its screen on the
// other), a terminal that cannot place its cursor (TERM=dumb), or one smaller than 80 x 25.
// `term` is the TERM variable, or null.
std::optional<std::string> DialogueStartRefused(const ClosedStandardStreams& closed, int output,
                                                const char* term);

// The program's own descriptors that a typed name could reach (/proc/self/fd/N, /dev/stdout),
// which the channels must refuse: writing into a pipe of its own would signal or stop the
// program, a redirected standard input that is a pipe carries the typed keys, and standard
// output as a file receives the final screen at the end, so it is held for output only.
HeldFiles FilesHeldByTheDialogue(FileSystem& files, std::span<const int> ownPipes, int input,
                                 bool inputIsTerminal, int output);

}  // namespace zorbel
