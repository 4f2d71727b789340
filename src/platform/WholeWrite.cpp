#include "platform/WholeWrite.h"

namespace zorbel {

WriteEnd WriteAll(FileSystem& files, FileSystem::Handle handle, FileKind kind,
                  std::string_view bytes, std::size_t& done, ShortWrite shortWrite) {
  return WriteAll(
      bytes, done,
      [&](const char* from, std::size_t count) { return files.Write(handle, from, count, kind); },
      NeverAgain{}, shortWrite);
}

}  // namespace zorbel
