#include "command/HostErrorWords.h"

#include <cerrno>
#include <cstring>

namespace zorbel {

std::string HostErrorWords(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "no such file (a part of the path is no folder)";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "a directory";
    case ENOSPC:
      return "the medium is full";
    case EFBIG:
      return "file too large";
    case EPIPE:
      return "the reader went away";
    case EROFS:
      return "a read-only file system";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "too many links on the way";
    case EIO:
      return "an input or output error of the device";
    // Another program holds the file (on Windows a sharing or lock violation).
    case ETXTBSY:
      return "the file is in use by another program";
    case EILSEQ:
      return "a name the file system does not take";
    default: {
      std::string words = std::strerror(error);
      if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
      return words;
    }
  }
}

}  // namespace zorbel
