#include "host/StandardStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "host/HostSignals.h"
#include "keyboard/KeyboardEvents.h"

namespace zorbel {
namespace {

void ThrowIfStopped() {
  if (const int signal = HostSignals::TerminationSignal(); signal != 0) {
    throw TerminationRequested{signal};
  }
}

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

ClosedStandardStreams MendClosedStandardStreams() {
  ClosedStandardStreams closed{};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed[static_cast<std::size_t>(fd)] = true;
    // The lowest free number, which is this one: the lower ones are open by now.
    const int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

void WriteUnlessStopped(int fd, int signalFd, std::string_view text) {
  const bool afterStop = HostSignals::TerminationSignal() != 0;
  // A ready pipe or terminal takes PIPE_BUF bytes without waiting, most of the time; a write
  // that waits all the same is interrupted by the stop signal.
  const bool regular = IsRegularFile(fd);
  while (!text.empty()) {
    pollfd ready[2] = {{fd, POLLOUT, 0}, {signalFd, POLLIN, 0}};
    // After a stop the signal pipe stays ready: only the stream is asked, without waiting.
    const nfds_t watched = afterStop || signalFd < 0 ? 1 : 2;
    const int result = ::poll(ready, watched, afterStop ? 0 : -1);
    if (result == 0) return;
    if (result < 0) {
      if (errno != EINTR) return;
      if (!afterStop) ThrowIfStopped();
      continue;
    }
    // A stream that is ready takes the bytes even after a stop; only a wait gives up.
    if (ready[0].revents == 0) {
      ThrowIfStopped();
      // The byte of a signal that ends nothing: taken, so that the pipe does not stay ready.
      unsigned char byte;
      [[maybe_unused]] const ssize_t taken = ::read(signalFd, &byte, 1);
      continue;
    }
    const std::size_t count = regular ? text.size() : std::min<std::size_t>(text.size(), PIPE_BUF);
    const ssize_t written = ::write(fd, text.data(), count);
    if (written < 0 && errno == EINTR) {
      if (!afterStop) ThrowIfStopped();
      continue;
    }
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zorbel
