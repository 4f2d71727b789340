#include "host/HostSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <span>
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

std::uint64_t Bit(int signal) {
  return std::uint64_t{1} << signal;
}

bool Terminates(int signal) {
  return signal >= 0 && signal < 64 &&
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

// A stop signal the shell ignored (nohup, a background job without job control) is not the
// program's to take back.
bool KeptWhenIgnored(int signal) {
  if (std::find(HostSignals::kKeptWhenIgnored.begin(), HostSignals::kKeptWhenIgnored.end(),
                signal) == HostSignals::kKeptWhenIgnored.end()) {
    return false;
  }
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

HostSignals::HostSignals(Use use) {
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
  const bool dialogue = use == Use::kDialogue;
  std::uint64_t terminating = 0;
  for (int signal : dialogue ? std::span<const int>(kTerminating) : kCommandLineCaught)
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
    if (sigaction(signal, &action, &previous_[installed_]) != 0) {
      int error = errno;
      Uninstall();
      throw std::system_error(error, std::generic_category(), "installing a signal handler");
    }
    installedSignals_[installed_++] = signal;
  };
  for (int signal : dialogue ? std::span<const int>(kCaught) : kCommandLineCaught)
    install(signal, Terminates(signal) ? interrupting : catching);
  for (int signal : kIgnored)
    install(signal, ignoring);
}

HostSignals::~HostSignals() {
  Uninstall();
}

void HostSignals::Uninstall() noexcept {
  while (installed_ > 0) {
    --installed_;
    sigaction(installedSignals_[installed_], &previous_[installed_], nullptr);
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
