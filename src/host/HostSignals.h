#pragma once

#include <signal.h>

#include <array>
#include <atomic>

namespace zorbel {

// Catches the signals the program answers to and writes each one's number as one byte into a
// self-pipe, for the keyboard reader or a host call that waits in poll:
//   the dialogue:      SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT and SIGTSTP; the
//                      terminating ones are SIGTERM, SIGHUP and SIGQUIT;
//   the command line:  SIGINT, SIGTERM, SIGHUP and SIGQUIT, all terminating (a stop after a
//                      whole record); every other signal keeps its disposition, so that Ctrl+Z
//                      still stops the program.
// A stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) found ignored stays ignored, in both uses:
// nohup and a shell's background jobs rely on it.
// A terminating signal also interrupts the call the thread it lands on is waiting in, and the
// first of them is kept for TerminationSignal(). SIGPIPE and SIGXFSZ are ignored, so that writes
// to a closed pipe or past the file size limit fail with an error instead of ending the program.
// The dispositions found at construction come back at destruction. One at a time per process.
class HostSignals {
 public:
  enum class Use { kDialogue, kCommandLine };

  // Throws std::system_error when the pipe or a handler cannot be set up, std::logic_error
  // when another HostSignals is alive.
  explicit HostSignals(Use use = Use::kDialogue);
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
  // The same as the flag itself, for a loop that looks at it once per step.
  static const std::atomic<int>& TerminationFlag() noexcept;

  static constexpr std::array<int, 7> kCaught{SIGINT,   SIGTERM, SIGHUP, SIGQUIT,
                                              SIGWINCH, SIGCONT, SIGTSTP};
  static constexpr std::array<int, 3> kTerminating{SIGTERM, SIGHUP, SIGQUIT};
  static constexpr std::array<int, 4> kCommandLineCaught{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  // Not caught when the program starts with them ignored.
  static constexpr std::array<int, 4> kKeptWhenIgnored{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  static constexpr std::array<int, 2> kIgnored{SIGPIPE, SIGXFSZ};

 private:
  // The dispositions installed so far back as they were, the handler's pipe closed.
  void Uninstall() noexcept;

  int readFd_ = -1;
  int writeFd_ = -1;
  std::array<int, kCaught.size() + kIgnored.size()> installedSignals_{};
  std::array<struct sigaction, kCaught.size() + kIgnored.size()> previous_{};
  std::size_t installed_ = 0;
};

}  // namespace zorbel
