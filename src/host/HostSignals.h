#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <vector>

namespace zorbel {

// Catches the signals the program answers to and writes each one's number as one byte into a
// self-pipe, for the keyboard reader or a host call that waits in poll:
//   the dialogue:      SIGINT (the Ctrl+Break key), SIGWINCH, SIGCONT and SIGTSTP (the host
//                      changes), and the terminating ones;
//   the command line:  the terminating ones, SIGINT among them (a stop after a whole record);
//                      every other signal keeps its disposition, so that Ctrl+Z still stops the
//                      program.
// The terminating signals are every one that ends a program by default and can be caught
// without being a fault of the program itself: SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGIO, SIGSTKFLT and the real-time signals, so
// that none of them leaves the terminal raw. A stop signal (SIGINT or a terminating one) found
// ignored stays ignored, in both uses: nohup and a shell's background jobs rely on it.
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

  // The signals that end the program with 128 + n in the use, in number order; the real-time
  // ones are known only at run time.
  static std::vector<int> Terminating(Use use);
  // Every signal the use catches: the terminating ones, and in the dialogue SIGINT and the
  // host changes besides.
  static std::vector<int> Caught(Use use);
  static constexpr std::array<int, 3> kHostChanges{SIGWINCH, SIGCONT, SIGTSTP};
  static constexpr std::array<int, 2> kIgnored{SIGPIPE, SIGXFSZ};

 private:
  // The dispositions installed so far back as they were, the handler's pipe closed.
  void Uninstall() noexcept;

  int readFd_ = -1;
  int writeFd_ = -1;
  std::vector<int> installedSignals_;
  std::vector<struct sigaction> previous_;
};

}  // namespace zorbel
