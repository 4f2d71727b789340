#pragma once

#include <signal.h>

#include <array>

namespace zorbel {

// Catches the signals the program answers to and hands them to the keyboard reader through a
// self-pipe: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT and SIGTSTP each write their
// number as one byte. The terminating ones (SIGTERM, SIGHUP, SIGQUIT) also interrupt the call
// the thread they land on is waiting in, and the first of them is kept for TerminationSignal().
// SIGPIPE and SIGXFSZ are ignored, so that writes to a closed pipe or past the file size limit
// fail with an error instead of ending the program. The dispositions found at construction
// come back at destruction. One at a time per process.
class HostSignals {
 public:
  // Throws std::system_error when the pipe or a handler cannot be set up, std::logic_error
  // when another HostSignals is alive.
  HostSignals();
  ~HostSignals();

  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // Non-blocking; each byte read is the number of a caught signal.
  int ReadFd() const noexcept { return readFd_; }
  // Both ends of the self-pipe, which no file channel may open.
  std::array<int, 2> PipeFds() const noexcept { return {readFd_, writeFd_}; }

  // The first terminating signal caught while a HostSignals was alive, or 0. Lock-free, so
  // that a host call interrupted by EINTR can ask.
  static int TerminationSignal() noexcept;

  static constexpr std::array<int, 7> kCaught{SIGINT,   SIGTERM, SIGHUP, SIGQUIT,
                                              SIGWINCH, SIGCONT, SIGTSTP};
  static constexpr std::array<int, 3> kTerminating{SIGTERM, SIGHUP, SIGQUIT};
  static constexpr std::array<int, 2> kIgnored{SIGPIPE, SIGXFSZ};

 private:
  // The dispositions installed so far back as they were, the handler's pipe closed.
  void Uninstall() noexcept;

  int readFd_ = -1;
  int writeFd_ = -1;
  std::array<struct sigaction, kCaught.size() + kIgnored.size()> previous_{};
  std::size_t installed_ = 0;
};

}  // namespace zorbel
