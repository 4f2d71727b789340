#include "host/HostSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace zorbel {
namespace {

// The write end of the self-pipe, and the first terminating signal, for the handler: the
// statics it needs.
std::atomic<int> signalPipeWriteFd{-1};
std::atomic<int> terminationSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free fd");

bool Terminates(int signal) {
  for (int terminating : HostSignals::kTerminating) {
    if (signal == terminating) return true;
  }
  return false;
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

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

HostSignals::HostSignals() {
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

  struct sigaction catching {};
  catching.sa_handler = WriteSignalToPipe;
  sigemptyset(&catching.sa_mask);
  // The program's own calls go on; only the reader's poll wakes up.
  catching.sa_flags = SA_RESTART;
  // A terminating signal interrupts the call the program waits in (an open or read that may
  // never return); the host calls then see EINTR with TerminationSignal() set and give up.
  struct sigaction terminating = catching;
  terminating.sa_flags = 0;
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);

  auto install = [this](int signal, const struct sigaction& action) {
    if (sigaction(signal, &action, &previous_[installed_]) != 0) {
      int error = errno;
      Uninstall();
      throw std::system_error(error, std::generic_category(), "installing a signal handler");
    }
    ++installed_;
  };
  for (int signal : kCaught)
    install(signal, Terminates(signal) ? terminating : catching);
  for (int signal : kIgnored)
    install(signal, ignoring);
}

HostSignals::~HostSignals() {
  Uninstall();
}

void HostSignals::Uninstall() noexcept {
  auto signalAt = [](std::size_t index) {
    return index < kCaught.size() ? kCaught[index] : kIgnored[index - kCaught.size()];
  };
  while (installed_ > 0) {
    --installed_;
    sigaction(signalAt(installed_), &previous_[installed_], nullptr);
  }
  signalPipeWriteFd.store(-1);
  terminationSignal.store(0);
  close(readFd_);
  close(writeFd_);
}

int HostSignals::TerminationSignal() noexcept {
  return terminationSignal.load(std::memory_order_relaxed);
}

}  // namespace zorbel
