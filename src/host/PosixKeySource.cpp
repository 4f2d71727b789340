#include "host/PosixKeySource.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

namespace zorbel {
namespace {

using Clock = InputDecoder::Clock;

constexpr std::size_t kReadSize = 256;

}  // namespace

PosixKeySource::PosixKeySource(KeySink& keyboard, int inputFd,
                               std::unique_ptr<InputDecoder> decoder, int signalFd,
                               HostChangeHandler onHostChange, Interrupter interruptProgram,
                               std::string typedAhead)
    : keyboard_(keyboard),
      inputFd_(inputFd),
      signalFd_(signalFd),
      decoder_(std::move(decoder)),
      onHostChange_(std::move(onHostChange)),
      interruptProgram_(std::move(interruptProgram)),
      typedAhead_(std::move(typedAhead)),
      inputIsTerminal_(isatty(inputFd) == 1) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "creating the keyboard stop pipe");
  }
  stopReadFd_ = fds[0];
  stopWriteFd_ = fds[1];
  thread_ = std::thread([this] { Run(); });
}

PosixKeySource::~PosixKeySource() {
  Stop();
  close(stopReadFd_);
  close(stopWriteFd_);
}

void PosixKeySource::Stop() {
  if (!thread_.joinable()) return;
  char byte = 0;
  [[maybe_unused]] ssize_t written = write(stopWriteFd_, &byte, 1);
  thread_.join();
}

void PosixKeySource::Run() {
  // The caught signals land on the program's thread, whose waiting calls they must interrupt.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  // Typed before the reader started, so before anything it reads.
  if (!typedAhead_.empty()) Decode(std::exchange(typedAhead_, {}));

  enum { kInput, kSignals, kStop };
  std::array<pollfd, 3> fds{{
      {inputFd_, POLLIN, 0},
      {signalFd_, POLLIN, 0},
      {stopReadFd_, POLLIN, 0},
  }};
  for (;;) {
    Clock::time_point now = Clock::now();
    SettleDeadline(now);
    InterruptWhenDue(now);
    int ready = poll(fds.data(), fds.size(), PollTimeout(now));
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Nothing can be waited for any more.
      if (fds[kInput].fd >= 0) EndInput();
      return;
    }
    if (fds[kStop].revents != 0) return;
    // A negative fd is left out by poll: that is how a finished input or signal pipe retires.
    if (fds[kInput].revents != 0 && !ReadInput()) fds[kInput].fd = -1;
    if (fds[kSignals].revents != 0 && !ServeSignals()) fds[kSignals].fd = -1;
  }
}

void PosixKeySource::SettleDeadline(Clock::time_point now) {
  if (auto key = decoder_->Timeout(now)) keyboard_.Deliver(*key);
}

int PosixKeySource::PollTimeout(Clock::time_point now) const {
  auto deadline = decoder_->Deadline();
  if (terminationSignal_ != 0 && interruptProgram_ && (!deadline || nextInterrupt_ < *deadline)) {
    deadline = nextInterrupt_;
  }
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  // Rounded up, so that the wake-up never comes before the deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
}

void PosixKeySource::LeaveInputUnread() {
  std::lock_guard lock(inputMutex_);
  inputLeft_ = true;
}

bool PosixKeySource::ReadInput() {
  // Held over the read, so that none is under way once LeaveInputUnread returns.
  std::lock_guard lock(inputMutex_);
  if (inputLeft_) return false;
  std::array<char, kReadSize> buffer;
  ssize_t count = read(inputFd_, buffer.data(), buffer.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (count <= 0) {
    if (inputIsTerminal_ && (count == 0 || errno == EIO)) {
      // The terminal hung up; its SIGHUP may come later or never.
      RequestTermination(SIGHUP);
    } else {
      // End of file: no key will come any more.
      EndInput();
    }
    return false;
  }
  Decode(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
  return true;
}

void PosixKeySource::Decode(std::string_view bytes) {
  for (const KeyPress& key : decoder_->Feed(bytes, Clock::now()))
    keyboard_.Deliver(key);
}

void PosixKeySource::RequestTermination(int signal) {
  keyboard_.RequestTermination(signal);
  if (terminationSignal_ != 0) return;
  terminationSignal_ = signal;
  nextInterrupt_ = Clock::now();
}

void PosixKeySource::InterruptWhenDue(Clock::time_point now) {
  if (terminationSignal_ == 0 || !interruptProgram_ || now < nextInterrupt_) return;
  interruptProgram_(terminationSignal_);
  nextInterrupt_ = now + kInterruptInterval;
}

void PosixKeySource::EndInput() {
  // What is pending (a lone ESC, a last line without its line end) was the last key.
  if (auto key = decoder_->Finish()) keyboard_.Deliver(*key);
  keyboard_.EndInput();
}

bool PosixKeySource::ServeSignals() {
  std::array<unsigned char, 32> signals;
  ssize_t count = read(signalFd_, signals.data(), signals.size());
  if (count < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (count == 0) return false;
  for (ssize_t i = 0; i < count; ++i) {
    int signal = signals[static_cast<std::size_t>(i)];
    if (signal == SIGINT) {
      keyboard_.Deliver(kCtrlBreak);
    } else if (signal == SIGWINCH || signal == SIGCONT || signal == SIGTSTP) {
      if (onHostChange_) onHostChange_(signal);
    } else {
      // Every other signal the pipe carries is caught to end the program.
      RequestTermination(signal);
    }
  }
  return true;
}

}  // namespace zorbel
