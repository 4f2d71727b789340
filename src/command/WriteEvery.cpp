#include "command/WriteEvery.h"

#include <cerrno>

#include "platform/WholeWrite.h"

namespace zorbel {

int WriteEvery(FileSystem& files, FileSystem::Handle handle, std::string_view bytes,
               std::size_t& done, FileKind kind) {
  const WriteEnd end = WriteAll(files, handle, kind, bytes, done);
  // A write that takes nothing and reports nothing has found the medium full.
  return end.reason == WriteEnd::kTookNothing ? ENOSPC : end.error;
}

}  // namespace zorbel
