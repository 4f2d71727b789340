#include "command/Print.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "command/WriteEvery.h"
#include "error/ExitStatus.h"

namespace zorbel {

int Print(CommandHost& host, std::string_view text) {
  // Texts this short go as well in pieces, whatever standard output is.
  std::size_t done = 0;
  const int error = WriteEvery(host.Files(), host.StandardOutput(), text, done, FileKind::kOther);
  if (error == 0) return exit_status::kNormal;
  if (error == EPIPE) return exit_status::kSignalBase + host.BrokenPipeSignal();
  host.WriteStandardError("zorbel: write error: " + std::string(std::strerror(error)) + "\n");
  return exit_status::kFailure;
}

}  // namespace zorbel
