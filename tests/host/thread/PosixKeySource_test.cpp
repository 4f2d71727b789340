#include "host/PosixKeySource.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <stdlib.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "error/TerminationRequested.h"
#include "host/HostSignals.h"
#include "keyboard/KeyDecoder.h"
#include "keyboard/Keyboard.h"
#include "keyboard/TextKeyDecoder.h"
#include "support/PseudoTerminal.h"

namespace zorbel {
namespace {

// Ends the keyboard's input if the test has not finished in time, so that a key that never
// arrives fails the test (ReadKey throws InputEnded) instead of hanging it.
class HangGuard {
 public:
  explicit HangGuard(Keyboard& keyboard)
      : thread_([this, &keyboard] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; })) {
            keyboard.EndInput();
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// The keyboard's next read ends the program by the signal instead of giving a key.
::testing::AssertionResult ReadEndsBy(Keyboard& keyboard, int signal) {
  try {
    const KeyPress key = keyboard.ReadKey();
    return ::testing::AssertionFailure() << "ReadKey returned the key " << int{key.character};
  } catch (const TerminationRequested& request) {
    if (request.signal == signal) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ended by signal " << request.signal;
  } catch (const InputEnded&) {
    return ::testing::AssertionFailure() << "the termination request never arrived";
  }
}

class KeyboardReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
  void TearDown() override {
    close(readFd_);
    CloseWriteEnd();
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(writeFd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriteEnd() {
    if (writeFd_ >= 0) close(writeFd_);
    writeFd_ = -1;
  }

  Keyboard keyboard_;
  HangGuard guard_{keyboard_};
  int readFd_ = -1;
  int writeFd_ = -1;
};

TEST_F(KeyboardReaderTest, BytesArriveAsKeyPressesInOrder) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>());
  Type("ab\x1b[A");
  Type("\x1b[1;");  // the rest of this sequence comes with the next write
  Type("5Cc\x13");
  const std::vector<KeyPress> expected = {{'a', 30, 0},
                                          {'b', 48, 0},
                                          {0, 72, shift::kExtended},
                                          {0, 116, shift::kExtended | shift::kCtrl},
                                          {'c', 46, 0},
                                          {19, 31, shift::kCtrl}};
  for (const auto& key : expected)
    EXPECT_EQ(keyboard_.ReadKey(), key);
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyboardReaderTest, KeysTypedAheadComeFirstAndMayEndInWhatIsRead) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>(KeyForms::kKittyProtocol),
                        -1, {}, {}, "a\x1b[115;");
  Type("69ub");
  const std::vector<KeyPress> expected = {
      {'a', 30, 0}, {19, 31, shift::kCtrl | shift::kCapsLock}, {'b', 48, 0}};
  for (const auto& key : expected)
    EXPECT_EQ(keyboard_.ReadKey(), key);
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyboardReaderTest, LoneEscArrivesOnceTheTimeoutPassed) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>());
  Type("\x1b");
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{27, scan::kEsc, 0}));
  Type("x");
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'x', 45, 0}));
}

TEST_F(KeyboardReaderTest, ClosingTheInputEndsItOnceTheQueueIsDrained) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>());
  Type("z\x1b");
  CloseWriteEnd();
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'z', 44, 0}));
  // The ESC left pending at the end is the last key.
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{27, scan::kEsc, 0}));
  EXPECT_THROW(keyboard_.ReadKey(), InputEnded);
}

TEST_F(KeyboardReaderTest, TextInputMakesEveryLineEndOneEnter) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<TextKeyDecoder>());
  Type("h\xc3\xa9\r\n\x1b");
  CloseWriteEnd();
  // The last line, an ESC without its line end, is ended by Enter when the input ends.
  const std::vector<KeyPress> expected = {
      {'h', 35, 0}, {130, 0, 0}, {13, scan::kEnter, 0}, {27, scan::kEsc, 0}, {13, scan::kEnter, 0}};
  for (const auto& key : expected)
    EXPECT_EQ(keyboard_.ReadKey(), key);
  EXPECT_THROW(keyboard_.ReadKey(), InputEnded);
}

TEST_F(KeyboardReaderTest, ArrivalFilterSwallowsKeysOnTheReadersThread) {
  std::mutex seenMutex;
  std::vector<KeyPress> swallowed;
  std::thread::id filterThread;
  keyboard_.SetArrivalFilter([&](const KeyPress& key) {
    if (key != KeyPress{19, 31, shift::kCtrl}) return false;
    std::lock_guard lock(seenMutex);
    swallowed.push_back(key);
    filterThread = std::this_thread::get_id();
    return true;
  });
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>());
  Type("\023a\023");
  Type("b");
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'a', 30, 0}));
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'b', 48, 0}));
  reader.Stop();
  EXPECT_FALSE(keyboard_.KeyWaiting());
  std::lock_guard lock(seenMutex);
  EXPECT_EQ(swallowed.size(), 2u);
  EXPECT_NE(filterThread, std::this_thread::get_id());
}

TEST_F(KeyboardReaderTest, StopJoinsWhileTheReaderWaits) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>());
  reader.Stop();
  reader.Stop();
  // Nothing reads the input any more.
  Type("a");
  CloseWriteEnd();
  EXPECT_FALSE(keyboard_.KeyWaiting());
  // Nor is the input taken as ended: a read still waits for a key, which comes later.
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds{50});
    keyboard_.Deliver(KeyPress{'b', 48, 0});
  });
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'b', 48, 0}));
  later.join();
}

class KeyboardReaderSignalTest : public KeyboardReaderTest {
 protected:
  // Caught before anything raises them, so that the test process lives on.
  HostSignals signals_;
};

TEST_F(KeyboardReaderSignalTest, SigintIsTheCtrlBreakKeyPress) {
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>(), signals_.ReadFd());
  Type("a");
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'a', 30, 0}));
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(keyboard_.ReadKey(), kCtrlBreak);
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

// SIGTERM, SIGHUP, SIGQUIT and every other one that ends a program by default.
TEST_F(KeyboardReaderSignalTest, EveryTerminatingSignalRequestsTermination) {
  for (int signal : HostSignals::Terminating(HostSignals::Use::kDialogue)) {
    SCOPED_TRACE(signal);
    Keyboard keyboard;
    HangGuard guard(keyboard);
    PosixKeySource reader(keyboard, readFd_, std::make_unique<KeyDecoder>(), signals_.ReadFd());
    ASSERT_EQ(raise(signal), 0);
    EXPECT_TRUE(ReadEndsBy(keyboard, signal));
  }
}

// The signal came just before the program's thread began a read that nothing will end: the
// reader interrupts it all the same.
TEST_F(KeyboardReaderSignalTest, ACallBegunAfterTheSignalIsInterrupted) {
  std::atomic<int> interruptions{0};
  const pthread_t programThread = pthread_self();
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>(), signals_.ReadFd(), {},
                        [&](int signal) {
                          ++interruptions;
                          pthread_kill(programThread, signal);
                        });
  ASSERT_EQ(raise(SIGTERM), 0);
  int blocked[2];
  ASSERT_EQ(pipe2(blocked, O_CLOEXEC), 0);
  // Unblocks the read if no interruption came within the guard, so that a failure cannot hang
  // the test; woken as soon as the read returns.
  std::mutex lock;
  std::condition_variable returned;
  bool readReturned = false;
  std::thread rescue([&] {
    std::unique_lock hold(lock);
    if (!returned.wait_for(hold, std::chrono::seconds(10), [&] { return readReturned; }))
        [[maybe_unused]]
      ssize_t written = write(blocked[1], "x", 1);
  });
  char byte = 0;
  const ssize_t count = read(blocked[0], &byte, 1);
  const int error = errno;
  {
    std::lock_guard hold(lock);
    readReturned = true;
  }
  returned.notify_one();
  EXPECT_EQ(count, -1);
  EXPECT_EQ(error, EINTR);
  EXPECT_GE(interruptions.load(), 1);
  EXPECT_THROW(keyboard_.ReadKey(), TerminationRequested);
  reader.Stop();
  rescue.join();
  close(blocked[0]);
  close(blocked[1]);
}

// After the hand-back the input is left to the shell, while a stop still interrupts the
// program's last writes.
TEST_F(KeyboardReaderSignalTest, InputLeftUnreadWhileSignalsAreStillServed) {
  std::atomic<int> interruptions{0};
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>(), signals_.ReadFd(), {},
                        [&](int) { ++interruptions; });
  Type("a");
  EXPECT_EQ(keyboard_.ReadKey(), (KeyPress{'a', 30, 0}));
  reader.LeaveInputUnread();
  Type("bc");
  ASSERT_EQ(raise(SIGUSR1), 0);
  EXPECT_TRUE(ReadEndsBy(keyboard_, SIGUSR1)) << "nothing read after the input was left";
  reader.Stop();
  EXPECT_GE(interruptions.load(), 1);
  // Without waiting: a reader that took the bytes leaves the pipe empty.
  ASSERT_EQ(fcntl(readFd_, F_SETFL, O_NONBLOCK), 0);
  char typed[4] = {};
  EXPECT_EQ(read(readFd_, typed, sizeof typed), 2) << "what was typed stays for the next reader";
  EXPECT_EQ(std::string_view(typed, 2), "bc");
}

// A terminal that hangs up is SIGHUP, whether its signal comes first, later or never.
TEST(KeyboardReaderHangUpTest, ATerminalThatHangsUpRequestsTerminationBySighup) {
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.Ready());
  const int terminal = pty.Slave();
  termios raw{};
  ASSERT_EQ(tcgetattr(terminal, &raw), 0);
  cfmakeraw(&raw);  // keys one by one, as the program sets its terminal
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
  Keyboard keyboard;
  HangGuard guard(keyboard);
  PosixKeySource reader(keyboard, terminal, std::make_unique<KeyDecoder>());
  pty.Type("a");
  EXPECT_EQ(keyboard.ReadKey(), (KeyPress{'a', 30, 0}));
  pty.CloseMaster();
  EXPECT_TRUE(ReadEndsBy(keyboard, SIGHUP)) << "a hang-up is no end of a redirected input";
  reader.Stop();
}

TEST_F(KeyboardReaderSignalTest, ResizeContinueAndStopReachTheHostChangeHandler) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> seen;
  PosixKeySource reader(keyboard_, readFd_, std::make_unique<KeyDecoder>(), signals_.ReadFd(),
                        [&](int signal) {
                          std::lock_guard lock(mutex);
                          seen.push_back(signal);
                          changed.notify_all();
                        });
  ASSERT_EQ(raise(SIGWINCH), 0);
  ASSERT_EQ(raise(SIGCONT), 0);
  ASSERT_EQ(raise(SIGTSTP), 0);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<int>{SIGWINCH, SIGCONT, SIGTSTP}));
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

}  // namespace
}  // namespace zorbel
