#include "host/SignalFreeThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>

namespace zorbel {
namespace {

bool Blocked(const sigset_t& mask, int signal) {
  return sigismember(&mask, signal) == 1;
}

sigset_t MaskHere() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

// The caught signals must never land on the worker: they would interrupt nothing there. The
// caller keeps the mask it had.
TEST(SignalFreeThread, BlocksEverySignalOnTheThreadOnlyFromItsStart) {
  const sigset_t before = MaskHere();
  ASSERT_FALSE(Blocked(before, SIGTERM));
  sigset_t inside;
  sigemptyset(&inside);
  std::thread worker = StartSignalFreeThread([&inside] { inside = MaskHere(); });
  worker.join();
  for (const int signal : std::array{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT})
    EXPECT_TRUE(Blocked(inside, signal)) << signal;
  const sigset_t after = MaskHere();
  for (const int signal : std::array{SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    EXPECT_EQ(Blocked(after, signal), Blocked(before, signal)) << signal;
}

}  // namespace
}  // namespace zorbel
