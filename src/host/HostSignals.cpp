#include "host/HostSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zorbel {
namespace {

// The write end of the self-pipe, the terminating signals as a bit per number, and the first
// terminating signal caught, for the handler: the statics it needs.
std::atomic<int> signalPipeWriteFd{-1};
std::atomic<std::uint64_t> terminatingSignals{0};
std::atomic<int> terminationSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free fd");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// Signal numbers run from 1 to 64 on Linux, SIGRTMAX included.
static_assert(NSIG - 1 <= 64, "one bit per signal number");

std::uint64_t Bit(int signal) {
  return std::uint64_t{1} << (signal - 1);
}

bool Terminates(int signal) {
  return signal >= 1 && signal < NSIG &&
         (terminatingSignals.load(std::memory_order_relaxed) & Bit(signal)) != 0;
}

extern "C" void WriteSignalToPipe(int signal) {
  int savedErrno = errno;
  if (Terminates(signal)) {
    int none = 0;
    terminationSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  }
  int fd = signalPipeWriteFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up for the reader; losing this one is harmless.
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

// Those that end a program by default, but the faults of the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS), SIGINT and the two that are ignored.
constexpr int kTerminatingByName[] = {
    SIGHUP,    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
};

bool IsHostChange(int signal) {
  return std::find(HostSignals::kHostChanges.begin(), HostSignals::kHostChanges.end(), signal) !=
         HostSignals::kHostChanges.end();
}

// A stop signal the shell ignored (nohup, a background job without job control) is not the
// program's to take back.
bool KeptWhenIgnored(int signal) {
  if (IsHostChange(signal)) return false;
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::vector<int> HostSignals::Terminating(Use use) {
  std::vector<int> signals(std::begin(kTerminatingByName), std::end(kTerminatingByName));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    signals.push_back(signal);
  // The command line has no Ctrl+Break: SIGINT stops it as the others do.
  if (use == Use::kCommandLine) signals.push_back(SIGINT);
  std::sort(signals.begin(), signals.end());
  return signals;
}

std::vector<int> HostSignals::Caught(Use use) {
  std::vector<int> signals = Terminating(use);
  if (use == Use::kDialogue) {
    signals.push_back(SIGINT);
    signals.insert(signals.end(), kHostChanges.begin(), kHostChanges.end());
    std::sort(signals.begin(), signals.end());
  }
  return signals;
}

HostSignals::HostSignals(Use use) {
  const std::vector<int> caught = Caught(use);
  installedSignals_.reserve(caught.size() + kIgnored.size());
  previous_.reserve(caught.size() + kIgnored.size());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) ThrowSystemError("creating the signal pipe");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  int expected = -1;
  if (!signalPipeWriteFd.compare_exchange_strong(expected, writeFd_)) {
    close(readFd_);
    close(writeFd_);
    throw std::logic_error("HostSignals is already installed");
  }
  std::uint64_t terminating = 0;
  for (int signal : Terminating(use))
    terminating |= Bit(signal);
  terminatingSignals.store(terminating);

  struct sigaction catching {};
  catching.sa_handler = WriteSignalToPipe;
  sigemptyset(&catching.sa_mask);
  // The program's own calls go on; only the reader's poll wakes up.
  catching.sa_flags = SA_RESTART;
  // A terminating signal interrupts the call the program waits in (an open or read that may
  // never return); the host calls then see EINTR with TerminationSignal() set and give up.
  struct sigaction interrupting = catching;
  interrupting.sa_flags = 0;
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);

  auto install = [this](int signal, const struct sigaction& action) {
    if (KeptWhenIgnored(signal)) return;
    struct sigaction previous {};
    if (sigaction(signal, &action, &previous) != 0) {
      int error = errno;
      Uninstall();
      throw std::system_error(error, std::generic_category(), "installing a signal handler");
    }
    installedSignals_.push_back(signal);
    previous_.push_back(previous);
  };
  for (int signal : caught)
    install(signal, Terminates(signal) ? interrupting : catching);
  for (int signal : kIgnored)
    install(signal, ignoring);
}

HostSignals::~HostSignals() {
  Uninstall();
}

void HostSignals::Uninstall() noexcept {
  while (!installedSignals_.empty()) {
    sigaction(installedSignals_.back(), &previous_.back(), nullptr);
    installedSignals_.pop_back();
    previous_.pop_back();
  }
  signalPipeWriteFd.store(-1);
  terminationSignal.store(0);
  terminatingSignals.store(0);
  close(readFd_);
  close(writeFd_);
}

const std::atomic<int>& HostSignals::TerminationFlag() noexcept {
  return terminationSignal;
}

int HostSignals::TerminationSignal() noexcept {
  return terminationSignal.load(std::memory_order_relaxed);
}

}  // namespace zorbel
