#include "host/HostSignals.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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
  unsigned char bytes[256];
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
  const std::vector<int> caught = HostSignals::Caught(HostSignals::Use::kDialogue);
  for (int signal : caught)
    ASSERT_EQ(raise(signal), 0) << signal;
  EXPECT_EQ(ReadSignals(signals.ReadFd()), caught);
  // Drained and non-blocking: nothing more to read, and reading does not wait.
  unsigned char byte;
  EXPECT_EQ(read(signals.ReadFd(), &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
}

// Each signal that ends a program by default ends the dialogue through the handler, so that the
// terminal is handed back; SIGINT is the Ctrl+Break key there, the faults are the program's own,
// and SIGPIPE and SIGXFSZ are ignored.
TEST(HostSignalsTest, TheTerminatingSignalsAreThoseThatEndAProgramByDefault) {
  std::vector<int> expected = {SIGHUP,    SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM, SIGTERM,
                               SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    expected.push_back(signal);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostSignals::Terminating(HostSignals::Use::kDialogue), expected);
  expected.push_back(SIGINT);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostSignals::Terminating(HostSignals::Use::kCommandLine), expected);
  EXPECT_EQ(HostSignals::Caught(HostSignals::Use::kCommandLine), expected);
  expected.insert(expected.end(), {SIGWINCH, SIGCONT, SIGTSTP});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostSignals::Caught(HostSignals::Use::kDialogue), expected);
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
  std::vector<int> touched = HostSignals::Caught(HostSignals::Use::kDialogue);
  touched.insert(touched.end(), HostSignals::kIgnored.begin(), HostSignals::kIgnored.end());
  std::vector<struct sigaction> before;
  for (int signal : touched)
    before.push_back(Disposition(signal));
  {
    HostSignals signals;
    for (std::size_t i = 0; i < touched.size(); ++i) {
      EXPECT_NE(Disposition(touched[i]).sa_handler, before[i].sa_handler) << touched[i];
    }
  }
  for (std::size_t i = 0; i < touched.size(); ++i) {
    EXPECT_EQ(Disposition(touched[i]).sa_handler, before[i].sa_handler) << touched[i];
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
  const std::vector<int> terminating = HostSignals::Terminating(HostSignals::Use::kDialogue);
  for (int signal : HostSignals::Caught(HostSignals::Use::kDialogue)) {
    const bool ends =
        std::find(terminating.begin(), terminating.end(), signal) != terminating.end();
    EXPECT_EQ((Disposition(signal).sa_flags & SA_RESTART) == 0, ends) << signal;
  }
}

// Each is kept as the one that ends the run, the real-time ones and the highest number too.
TEST(HostSignalsTest, EveryTerminatingSignalRequestsTheEnd) {
  for (int signal : HostSignals::Terminating(HostSignals::Use::kDialogue)) {
    HostSignals signals;
    ASSERT_EQ(raise(signal), 0) << signal;
    EXPECT_EQ(HostSignals::TerminationSignal(), signal);
    EXPECT_EQ(ReadSignals(signals.ReadFd()), (std::vector<int>{signal}));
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

// On the command line every terminating signal, SIGINT too, stops the copy, and every other
// signal keeps what it did: Ctrl+Z still stops the program, a resize is nothing to it.
TEST(HostSignalsTest, TheCommandLineCatchesOnlyItsStopSignalsAndEachOneInterrupts) {
  const std::vector<int> all = HostSignals::Caught(HostSignals::Use::kDialogue);
  const std::vector<int> stops = HostSignals::Caught(HostSignals::Use::kCommandLine);
  std::vector<struct sigaction> before;
  for (int signal : all)
    before.push_back(Disposition(signal));
  {
    HostSignals signals(HostSignals::Use::kCommandLine);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const struct sigaction now = Disposition(all[i]);
      if (std::find(stops.begin(), stops.end(), all[i]) != stops.end()) {
        EXPECT_NE(now.sa_handler, before[i].sa_handler) << all[i];
        EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << all[i];
      } else {
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << all[i];
      }
    }
    for (int signal : HostSignals::kHostChanges)
      EXPECT_EQ(std::find(stops.begin(), stops.end(), signal), stops.end()) << signal;
    EXPECT_EQ(Disposition(SIGPIPE).sa_handler, SIG_IGN);
    EXPECT_EQ(Disposition(SIGXFSZ).sa_handler, SIG_IGN);

    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), SIGINT) << "SIGINT stops the command line";
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(HostSignals::TerminationSignal(), SIGINT) << "the first one is kept";
    ASSERT_EQ(raise(SIGUSR1), 0);
    EXPECT_EQ(ReadSignals(signals.ReadFd()), (std::vector<int>{SIGINT, SIGHUP, SIGUSR1}));
  }
  EXPECT_EQ(HostSignals::TerminationSignal(), 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(Disposition(all[i]).sa_handler, before[i].sa_handler) << all[i];
  }
  // The dialogue's set again after the command line's: SIGINT is a key there, not a stop.
  HostSignals dialogue;
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(HostSignals::TerminationSignal(), 0);
}

// nohup and a background job start the program with stop signals ignored: they stay ignored,
// in both uses, every signal that would end the program included, and are ignored again after
// the handlers go.
TEST(HostSignalsTest, StopSignalsFoundIgnoredStayIgnored) {
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  for (const auto use : {HostSignals::Use::kDialogue, HostSignals::Use::kCommandLine}) {
    std::vector<int> stops = HostSignals::Terminating(use);
    stops.push_back(SIGINT);
    for (const int ignored : stops) {
      SCOPED_TRACE(ignored);
      struct sigaction before {};
      ASSERT_EQ(sigaction(ignored, &ignoring, &before), 0);
      {
        HostSignals signals(use);
        EXPECT_EQ(Disposition(ignored).sa_handler, SIG_IGN);
        ASSERT_EQ(raise(ignored), 0);
        EXPECT_EQ(HostSignals::TerminationSignal(), 0);
        // The other stop signals are still caught.
        for (const int other : stops) {
          if (other != ignored) {
            EXPECT_NE(Disposition(other).sa_handler, SIG_IGN) << other;
          }
        }
        const int another = SIGTERM == ignored ? SIGHUP : SIGTERM;
        ASSERT_EQ(raise(another), 0);
        EXPECT_EQ(ReadSignals(signals.ReadFd()), (std::vector<int>{another}))
            << "nothing came through the pipe for the ignored signal";
      }
      EXPECT_EQ(Disposition(ignored).sa_handler, SIG_IGN);
      ASSERT_EQ(sigaction(ignored, &before, nullptr), 0);
    }
  }
}

}  // namespace
}  // namespace zorbel
