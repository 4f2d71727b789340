#include "command/WriteEvery.h"

#include <cerrno>

namespace zorbel {

int WriteEvery(FileSystem& files, FileSystem::Handle handle, std::string_view bytes,
               std::size_t& done, FileKind kind) {
  while (done < bytes.size()) {
    const FileSystem::TransferResult sent =
        files.Write(handle, bytes.data() + done, bytes.size() - done, kind);
    if (sent.error != 0) return sent.error;
    // A write that takes nothing and reports nothing has found the medium full.
    if (sent.count == 0) return ENOSPC;
    done += sent.count;
  }
  return 0;
}

}  // namespace zorbel
