#pragma once

#include <string>

#include "command/LineWriter.h"
#include "platform/CommandHost.h"
#include "platform/FileSystem.h"

namespace zorbel {

// Opens the output after making sure it is not the table: by the name's identity before the
// open, and again on the open file, since the name may have changed hands in between. Only
// then is an existing file cut. A table that is no regular file has nothing to lose. Standard
// output is written from where it stands and never cut below its former length, nor past it
// but back to its last whole line.
// `table` is what the open table's handle holds. Throws CommandFailure.
LineWriter OpenOutput(const std::string& name, const FileFacts& table, LineForm lines,
                      CommandHost& host);

}  // namespace zorbel
