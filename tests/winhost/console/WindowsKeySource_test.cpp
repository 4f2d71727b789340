#include "winhost/WindowsKeySource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/KeyPressText.h"
#include "winhost/ConsoleModes.h"
#include "winhost/WindowsCommandHost.h"
#include "winhost/support/StalledPipe.h"

namespace zorbel {
namespace {

using namespace std::chrono_literals;

constexpr auto kArrivalLimit = 5s;

// What the source delivers, with bounded waits for it.
class RecordingSink : public KeySink {
 public:
  void Deliver(const KeyPress& key) override {
    const std::lock_guard lock(mutex_);
    keys_.push_back(key);
    changed_.notify_all();
  }
  void EndInput() override {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  void RequestTermination(int signal) override {
    const std::lock_guard lock(mutex_);
    termination_ = signal;
    changed_.notify_all();
  }

  // The keys once `count` have come or the input ended, or when the limit passed.
  std::vector<KeyPress> WaitForKeys(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kArrivalLimit, [&] { return keys_.size() >= count || ended_; });
    return keys_;
  }
  bool WaitForEnd() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kArrivalLimit, [&] { return ended_; });
  }
  int termination() {
    const std::lock_guard lock(mutex_);
    return termination_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<KeyPress> keys_;
  bool ended_ = false;
  int termination_ = 0;
};

INPUT_RECORD KeyRecord(bool down, WORD virtualKey, WORD scanCode, wchar_t character, DWORD state,
                       WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// The console's input buffer of the suite's console, emptied first.
class ConsoleInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "no console: " << ::GetLastError();
    ::FlushConsoleInputBuffer(input_);
    // As the dialogue has it, so that the console takes none of the keys for itself.
    modes_.emplace(input_);
  }
  void TearDown() override {
    modes_.reset();
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
  }
  void Type(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
  std::optional<ConsoleModes> modes_;
  RecordingSink sink_;
};

TEST_F(ConsoleInputTest, TheDialoguesInputModeIsSetForTheRunAndPutBack) {
  modes_.reset();
  const DWORD found = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  ASSERT_TRUE(::SetConsoleMode(input_, found));
  DWORD mode = 0;
  {
    ConsoleModes modes(input_);
    ASSERT_TRUE(::GetConsoleMode(input_, &mode));
    EXPECT_EQ(mode & ~ENABLE_EXTENDED_FLAGS,
              ConsoleModes::kDialogueInputMode & ~ENABLE_EXTENDED_FLAGS);
    modes.Restore();
    ASSERT_TRUE(::GetConsoleMode(input_, &mode));
    EXPECT_EQ(mode, found);
    ASSERT_TRUE(::SetConsoleMode(input_, ENABLE_ECHO_INPUT));
  }
  ASSERT_TRUE(::GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode, static_cast<DWORD>(ENABLE_ECHO_INPUT));  // put back once only
}

TEST_F(ConsoleInputTest, KeyEventsBecomeKeyPressesWithTheirShiftStateAndRepeats) {
  WindowsKeySource source(sink_, input_);
  Type({
      KeyRecord(true, 'S', 31, 's', 0),
      KeyRecord(false, 'S', 31, 's', 0),
      KeyRecord(true, VK_SHIFT, 42, 0, SHIFT_PRESSED),
      KeyRecord(true, 'S', 31, 0x13, LEFT_CTRL_PRESSED | CAPSLOCK_ON),
      KeyRecord(true, 'X', 45, 'x', 0, 3),
  });
  const std::vector<KeyPress> expected = {
      {'s', 31, 0}, {19, 31, shift::kCtrl | shift::kCapsLock}, {'x', 45, 0}, {'x', 45, 0},
      {'x', 45, 0},
  };
  EXPECT_EQ(Describe(sink_.WaitForKeys(expected.size())), Describe(expected));
}

TEST_F(ConsoleInputTest, CtrlBreakReportedAsKeyAndControlEventIsOnePress) {
  WindowsKeySource source(sink_, input_);
  Type({KeyRecord(true, VK_CANCEL, 70, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY)});
  EXPECT_EQ(source.TakeControlEvent(CTRL_BREAK_EVENT), ControlAnswer::kTaken);
  EXPECT_EQ(sink_.WaitForKeys(1).size(), 1u);
  Type({KeyRecord(true, 'Z', 44, 'z', 0)});
  const std::vector<KeyPress> expected = {kCtrlBreak, {'z', 44, 0}};
  sink_.WaitForKeys(expected.size());
  ::Sleep(100);  // time for a second Ctrl+Break, had the pair given one
  EXPECT_EQ(Describe(sink_.WaitForKeys(0)), Describe(expected));
}

TEST_F(ConsoleInputTest, ACtrlCEventComesAfterTheKeysTypedBeforeIt) {
  WindowsKeySource source(sink_, input_);
  Type({KeyRecord(true, 'A', 30, 'a', 0), KeyRecord(true, 'B', 48, 'b', 0)});
  EXPECT_EQ(source.TakeControlEvent(CTRL_C_EVENT), ControlAnswer::kTaken);
  const std::vector<KeyPress> expected = {{'a', 30, 0}, {'b', 48, 0}, {3, 46, shift::kCtrl}};
  EXPECT_EQ(Describe(sink_.WaitForKeys(expected.size())), Describe(expected));
}

TEST_F(ConsoleInputTest, AChangeOfTheWindowsSizeIsAnsweredOnTheReadersThread) {
  std::atomic<int> resizes{0};
  WindowsKeySource source(sink_, input_, [&resizes] { ++resizes; });
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  resize.Event.WindowBufferSizeEvent.dwSize = COORD{70, 20};
  Type({resize, KeyRecord(true, 'Q', 16, 'q', 0)});
  EXPECT_EQ(sink_.WaitForKeys(1).size(), 1u);
  EXPECT_EQ(resizes.load(), 1);
}

TEST_F(ConsoleInputTest, ClosingTheConsoleOrEndingTheSessionRequestsTheEnd) {
  std::atomic<int> stop{0};
  WindowsKeySource source(sink_, input_, {}, &stop);
  EXPECT_EQ(source.TakeControlEvent(CTRL_CLOSE_EVENT), ControlAnswer::kStop);
  EXPECT_EQ(sink_.termination(), stop_signal::kHangUp);
  EXPECT_EQ(source.TakeControlEvent(CTRL_LOGOFF_EVENT), ControlAnswer::kStop);
  EXPECT_EQ(sink_.termination(), stop_signal::kTerminate);
  EXPECT_EQ(stop.load(), stop_signal::kHangUp);  // the first is kept
  // An event it does not know: Windows's own.
  EXPECT_EQ(source.TakeControlEvent(0x7F), ControlAnswer::kNotTaken);
}

// Once stopped, no key reaches the keyboard, and Ctrl+C and Ctrl+Break are the end, as on the
// command line.
TEST_F(ConsoleInputTest, OnceStoppedNoKeyArrivesAndCtrlCIsTheEnd) {
  const struct {
    DWORD event;
    int signal;
  } cases[] = {{CTRL_C_EVENT, stop_signal::kInterrupt},
               {CTRL_BREAK_EVENT, stop_signal::kInterrupt}};
  for (const auto& c : cases) {
    RecordingSink sink;
    std::atomic<int> stop{0};
    WindowsKeySource source(sink, input_, {}, &stop);
    source.Stop();
    Type({KeyRecord(true, 'A', 30, 'a', 0)});
    EXPECT_EQ(source.TakeControlEvent(c.event), ControlAnswer::kStop) << c.event;
    source.Stop();  // again: nothing
    ::Sleep(100);
    EXPECT_TRUE(sink.WaitForKeys(0).empty()) << c.event;
    EXPECT_EQ(sink.termination(), c.signal) << c.event;
    EXPECT_EQ(stop.load(), c.signal) << c.event;
  }
}

// A standard input that is no console: its bytes are typed text.
class PipeInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(::CreatePipe(&read_, &write_, nullptr, 0)); }
  void TearDown() override {
    CloseWriter();
    ::CloseHandle(read_);
  }
  void Write(std::string_view bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  void CloseWriter() {
    if (write_) ::CloseHandle(std::exchange(write_, nullptr));
  }

  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  RecordingSink sink_;
};

TEST_F(PipeInputTest, LinesAreTypedTextAndTheEndOfThePipeEndsTheInput) {
  WindowsKeySource source(sink_, read_);
  Write("ab\r\nc");
  CloseWriter();
  ASSERT_TRUE(sink_.WaitForEnd());
  const std::vector<KeyPress> expected = {
      {'a', 30, 0}, {'b', 48, 0}, {13, 28, 0}, {'c', 46, 0}, {13, 28, 0}};
  EXPECT_EQ(Describe(sink_.WaitForKeys(expected.size())), Describe(expected));
}

TEST_F(PipeInputTest, AControlEventReachesTheKeyboardAtOnce) {
  WindowsKeySource source(sink_, read_);
  EXPECT_EQ(source.TakeControlEvent(CTRL_BREAK_EVENT), ControlAnswer::kTaken);
  EXPECT_EQ(Describe(sink_.WaitForKeys(1)), Describe({kCtrlBreak}));
}

// A write the program's thread begins after the end was asked for is cancelled too, however
// late it begins: the last screen to a standard output nobody reads.
TEST_F(PipeInputTest, AfterTheEndIsAskedForEveryWaitOfTheProgramIsCancelled) {
  std::atomic<int> stop{0};
  WindowsKeySource source(sink_, read_, {}, &stop);
  source.Stop();
  EXPECT_EQ(source.TakeControlEvent(CTRL_C_EVENT), ControlAnswer::kStop);
  const std::string screen(1 << 20, 'x');
  testing::StalledPipe output(screen.size());
  ::Sleep(250);  // past the first cancel
  DWORD put = 0;
  EXPECT_FALSE(::WriteFile(output.writer(), screen.data(), static_cast<DWORD>(screen.size()), &put,
                           nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_TRUE(output.WriteEnded()) << "the write waited until the pipe was read";
}

TEST_F(PipeInputTest, StopEndsAReaderWaitingOnAnOpenPipe) {
  WindowsKeySource source(sink_, read_);
  source.Stop();
  Write("late\n");
  ::Sleep(100);
  EXPECT_TRUE(sink_.WaitForKeys(0).empty());
}

}  // namespace
}  // namespace zorbel
