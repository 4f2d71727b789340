#pragma once

#include <cstddef>
#include <string_view>

#include "platform/FileSystem.h"

namespace zorbel {

// Hands every byte to the handle, which holds a file of the kind given, and gives the host's
// error number, ENOSPC for a write that took nothing, or 0. `done` counts the bytes taken, from
// where it stands on the call, also when a stop signal throws TerminationRequested from a write
// that waits.
int WriteEvery(FileSystem& files, FileSystem::Handle handle, std::string_view bytes,
               std::size_t& done, FileKind kind);

}  // namespace zorbel
