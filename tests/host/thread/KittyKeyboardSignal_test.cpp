// The start's wait for the terminal's answers when a signal comes during it: the resize a user
// makes while the program starts must not cut the wait short and leave the answers to be typed.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "host/KittyKeyboard.h"

namespace zorbel {
namespace {

constexpr std::string_view kAnswers = "\x1b[?0u\x1b[?62;c";

// Where the handler writes the terminal's answers: they come only once the signal has.
std::atomic<int> answersFd{-1};

void AnswerOnSignal(int) {
  const int fd = answersFd.load();
  if (write(fd, kAnswers.data(), kAnswers.size()) < 0) return;
}

// Whether a thread of this process is blocked in poll.
bool WaitsInPoll(pid_t thread) {
  std::ifstream syscallFile("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  if (!(syscallFile >> number)) return false;  // "running"
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

TEST(AskForKittyKeyboardSignalTest, ASignalDuringTheWaitDoesNotEndIt) {
  int toTerminal[2];
  int fromTerminal[2];
  ASSERT_EQ(pipe2(toTerminal, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(fromTerminal, O_CLOEXEC), 0);
  answersFd = fromTerminal[1];
  struct sigaction answering {};
  answering.sa_handler = AnswerOnSignal;
  sigemptyset(&answering.sa_mask);
  answering.sa_flags = 0;  // no restart: the poll sees EINTR
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGWINCH, &answering, &before), 0);

  const pthread_t asker = pthread_self();
  const auto askerId = static_cast<pid_t>(syscall(SYS_gettid));
  bool sawTheWait = false;
  std::thread resizer([&] {
    for (int tries = 0; tries < 10000 && !(sawTheWait = WaitsInPoll(askerId)); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pthread_kill(asker, SIGWINCH);
  });
  // Long enough that only the answers end the wait; a wait cut short returns without them.
  const KittyKeyboardStart start =
      AskForKittyKeyboard(fromTerminal[0], toTerminal[1], std::chrono::seconds(10));
  resizer.join();
  sigaction(SIGWINCH, &before, nullptr);
  for (int fd : {toTerminal[0], toTerminal[1], fromTerminal[0], fromTerminal[1]})
    close(fd);

  ASSERT_TRUE(sawTheWait) << "the signal did not come during the wait";
  EXPECT_TRUE(start.spoken);
  EXPECT_EQ(start.typedAhead, "");
}

}  // namespace
}  // namespace zorbel
