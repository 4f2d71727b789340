#include "host/TerminalSizeQuery.h"

#include <sys/ioctl.h>

namespace zorbel {

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  // A pty nobody has sized yet reports 0 x 0: no usable size.
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace zorbel
