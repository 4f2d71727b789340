#include "host/HostSignals.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <vector>

namespace zorbel {
namespace {

std::vector<int> ReadSignals(int fd) {
  std::vector<int> signals;
  pollfd ready{fd, POLLIN, 0};
  // The handler has run when raise returns; the poll is only a guard.
  if (poll(&ready, 1, 5000) <= 0) return signals;
  unsigned char bytes[16];
  ssize_t count = read(fd, bytes, sizeof bytes);
  for (ssize_t i = 0; i < count; ++i)
    signals.push_back(bytes[i]);
  return signals;
}

struct sigaction Disposition(int signal) {
  struct sigaction action {};
  EXPECT_EQ(sigaction(signal, nullptr, &action), 0);
  return action;
}

TEST(HostSignalsTest, CaughtSignalsArriveThroughThePipeInOrder) {
  HostSignals signals;
  for (int signal : HostSignals::kCaught)
    ASSERT_EQ(raise(signal), 0);
  EXPECT_EQ(ReadSignals(signals.ReadFd()),
            (std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP}));
  // Drained and non-blocking: nothing more to read, and reading does not wait.
  unsigned char byte;
  EXPECT_EQ(read(signals.ReadFd(), &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST(HostSignalsTest, WritingToAClosedPipeFailsInsteadOfEndingTheProgram) {
  HostSignals signals;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
  EXPECT_EQ(Disposition(SIGXFSZ).sa_handler, SIG_IGN);
}

TEST(HostSignalsTest, PreviousDispositionsComeBack) {
  std::vector<struct sigaction> before;
  for (int signal : HostSignals::kCaught)
    before.push_back(Disposition(signal));
  for (int signal : HostSignals::kIgnored)
    before.push_back(Disposition(signal));
  {
    HostSignals signals;
    EXPECT_NE(Disposition(SIGINT).sa_handler, before[0].sa_handler);
  }
  std::size_t index = 0;
  for (int signal : HostSignals::kCaught) {
    EXPECT_EQ(Disposition(signal).sa_handler, before[index++].sa_handler) << signal;
  }
  for (int signal : HostSignals::kIgnored) {
    EXPECT_EQ(Disposition(signal).sa_handler, before[index++].sa_handler) << signal;
  }
}

TEST(HostSignalsTest, OnlyOneAtATime) {
  HostSignals signals;
  EXPECT_THROW(HostSignals second, std::logic_error);
  // The first one still works.
  ASSERT_EQ(raise(SIGWINCH), 0);
  EXPECT_EQ(ReadSignals(signals.ReadFd()), (std::vector<int>{SIGWINCH}));
}

TEST(HostSignalsTest, OnlyTheTerminatingSignalsInterruptTheCallTheyLandOn) {
  HostSignals signals;
  for (int signal : HostSignals::kCaught) {
    const bool terminating = signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
    EXPECT_EQ((Disposition(signal).sa_flags & SA_RESTART) == 0, terminating) << signal;
  }
}

TEST(HostSignalsTest, TheFirstTerminatingSignalIsKeptUntilTheHandlersGo) {
  {
    HostSignals signals;
    EXPECT_EQ(HostSignals::TerminationSignal(), 0);
    ASSERT_EQ(raise(SIGWINCH), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), 0) << "only terminating signals count";
    ASSERT_EQ(raise(SIGQUIT), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), SIGQUIT);
    EXPECT_EQ(ReadSignals(signals.ReadFd()),
              (std::vector<int>{SIGWINCH, SIGINT, SIGQUIT, SIGTERM}));
  }
  HostSignals again;
  EXPECT_EQ(HostSignals::TerminationSignal(), 0);
}

// On the command line SIGINT, SIGTERM, SIGHUP and SIGQUIT each stop the copy, and every other
// signal keeps what it did: Ctrl+Z still stops the program, a resize is nothing to it.
TEST(HostSignalsTest, TheCommandLineCatchesOnlyItsStopSignalsAndEachOneInterrupts) {
  std::vector<struct sigaction> before;
  for (int signal : HostSignals::kCaught)
    before.push_back(Disposition(signal));
  {
    HostSignals signals(HostSignals::Use::kCommandLine);
    std::size_t index = 0;
    for (int signal : HostSignals::kCaught) {
      const struct sigaction now = Disposition(signal);
      const bool stop =
          signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
      if (stop) {
        EXPECT_NE(now.sa_handler, before[index].sa_handler) << signal;
        EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << signal;
      } else {
        EXPECT_EQ(now.sa_handler, before[index].sa_handler) << signal;
      }
      ++index;
    }
    EXPECT_EQ(Disposition(SIGPIPE).sa_handler, SIG_IGN);
    EXPECT_EQ(Disposition(SIGXFSZ).sa_handler, SIG_IGN);

    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), SIGINT) << "SIGINT stops the command line";
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), SIGINT) << "the first one is kept";
    ASSERT_EQ(raise(SIGQUIT), 0);
    EXPECT_EQ(ReadSignals(signals.ReadFd()), (std::vector<int>{SIGINT, SIGHUP, SIGQUIT}));
  }
  EXPECT_EQ(HostSignals::TerminationSignal(), 0);
  std::size_t index = 0;
  for (int signal : HostSignals::kCaught) {
    EXPECT_EQ(Disposition(signal).sa_handler, before[index++].sa_handler) << signal;
  }
  // The dialogue's set again after the command line's: SIGINT is a key there, not a stop.
  HostSignals dialogue;
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(HostSignals::TerminationSignal(), 0);
}

// nohup and a background job start the program with stop signals ignored: they stay ignored,
// in both uses, and are ignored again after the handlers go.
TEST(HostSignalsTest, StopSignalsFoundIgnoredStayIgnored) {
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  for (const auto use : {HostSignals::Use::kDialogue, HostSignals::Use::kCommandLine}) {
    for (const int ignored : HostSignals::kKeptWhenIgnored) {
      struct sigaction before {};
      ASSERT_EQ(sigaction(ignored, &ignoring, &before), 0);
      {
        HostSignals signals(use);
        EXPECT_EQ(Disposition(ignored).sa_handler, SIG_IGN) << ignored;
        ASSERT_EQ(raise(ignored), 0);
        EXPECT_EQ(HostSignals::TerminationSignal(), 0) << ignored;
        // The other stop signals are still caught.
        for (const int other : HostSignals::kCommandLineCaught) {
          if (other != ignored) {
            EXPECT_NE(Disposition(other).sa_handler, SIG_IGN) << other;
          }
        }
        ASSERT_EQ(raise(SIGTERM == ignored ? SIGHUP : SIGTERM), 0);
        EXPECT_EQ(ReadSignals(signals.ReadFd()),
                  (std::vector<int>{SIGTERM == ignored ? SIGHUP : SIGTERM}))
            << "nothing came through the pipe for the ignored signal";
      }
      EXPECT_EQ(Disposition(ignored).sa_handler, SIG_IGN) << ignored;
      ASSERT_EQ(sigaction(ignored, &before, nullptr), 0);
    }
  }
}

}  // namespace
}  // namespace zorbel
