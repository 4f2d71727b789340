#include "winhost/WindowsKeySource.h"

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "keyboard/TextKeyDecoder.h"
#include "winhost/WindowsCommandHost.h"

namespace zorbel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kRecordsPerRead = 64;
constexpr DWORD kTextReadSize = 256;
// How long Stop waits for a reader whose read Windows could not cancel.
constexpr DWORD kStopWaitMs = 200;

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

}  // namespace

// What the reader's thread and the control events share with the source. The thread holds it
// too, so that a reader left in a read Windows cannot cancel finds it still there; nothing
// reaches the keyboard once it is stopped.
struct WindowsKeySource::Shared {
  std::mutex mutex;
  bool stopped = false;
  KeySink* keyboard = nullptr;
  ResizeHandler onResize;
  BreakPairing breaks;
  HANDLE input = nullptr;
  bool console = false;
  HANDLE stopEvent = nullptr;
  // Ctrl+C and Ctrl+Break from the control events, for a console reader to deliver after the
  // keys typed before them, which are in the input buffer when the event comes.
  HANDLE controlEvent = nullptr;
  std::vector<KeyPress> controlKeys;

  ~Shared() {
    if (stopEvent) ::CloseHandle(stopEvent);
    if (controlEvent) ::CloseHandle(controlEvent);
  }

  // From a control event: at once to a text reader, behind the typed keys to a console one.
  void DeliverFromControl(const KeyPress& key) {
    const std::lock_guard lock(mutex);
    if (stopped) return;
    if (key == kCtrlBreak &&
        !breaks.IsNewPress(BreakPairing::Source::kControlEvent, Clock::now())) {
      return;
    }
    if (!console) {
      keyboard->Deliver(key);
      return;
    }
    controlKeys.push_back(key);
    ::SetEvent(controlEvent);
  }

  void DeliverControlKeys() {
    const std::lock_guard lock(mutex);
    if (stopped) return;
    for (const KeyPress& key : std::exchange(controlKeys, {}))
      keyboard->Deliver(key);
  }

  void Deliver(const KeyPress& key, int times = 1) {
    const std::lock_guard lock(mutex);
    if (stopped) return;
    if (key == kCtrlBreak) {
      // Ctrl+Break held down repeats as one press: a PC gives it once.
      if (breaks.IsNewPress(BreakPairing::Source::kKeyEvent, Clock::now())) keyboard->Deliver(key);
      return;
    }
    for (int i = 0; i < times; ++i)
      keyboard->Deliver(key);
  }

  void Take(const INPUT_RECORD& record) {
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      const auto key = ConsoleKeyPress(ConsoleKeyEvent{
          .keyDown = event.bKeyDown != FALSE,
          .virtualKey = event.wVirtualKeyCode,
          .scanCode = event.wVirtualScanCode,
          .character = static_cast<char16_t>(event.uChar.UnicodeChar),
          .controlKeyState = event.dwControlKeyState,
      });
      if (key) Deliver(*key, event.wRepeatCount > 0 ? event.wRepeatCount : 1);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      const std::lock_guard lock(mutex);
      if (!stopped && onResize) onResize();
    }
  }

  void EndInput(std::optional<KeyPress> lastKey = std::nullopt) {
    const std::lock_guard lock(mutex);
    if (stopped) return;
    if (lastKey) keyboard->Deliver(*lastKey);
    keyboard->EndInput();
  }

  // Takes what the input buffer holds, waiting for it when `wait`; false once it cannot be read.
  bool ReadConsoleRecords(bool wait) {
    std::array<INPUT_RECORD, kRecordsPerRead> records;
    do {
      DWORD count = 0;
      if (!wait && (!::GetNumberOfConsoleInputEvents(input, &count) || count == 0)) return true;
      if (!::ReadConsoleInputW(input, records.data(), kRecordsPerRead, &count)) return false;
      for (DWORD i = 0; i < count; ++i)
        Take(records[i]);
    } while (!wait);
    return true;
  }

  void ReadConsoleKeys() {
    enum : DWORD { kStop, kInput, kControl };
    const std::array<HANDLE, 3> handles = {stopEvent, input, controlEvent};
    for (;;) {
      const DWORD ready = ::WaitForMultipleObjects(3, handles.data(), FALSE, INFINITE);
      if (ready == WAIT_OBJECT_0 + kInput || ready == WAIT_OBJECT_0 + kControl) {
        if (!ReadConsoleRecords(ready == WAIT_OBJECT_0 + kInput)) {
          EndInput();
          return;
        }
        if (ready == WAIT_OBJECT_0 + kControl) DeliverControlKeys();
      } else {
        return;  // stopped, or nothing can be waited for
      }
    }
  }

  void ReadText() {
    TextKeyDecoder decoder;
    std::array<char, kTextReadSize> buffer;
    for (;;) {
      DWORD count = 0;
      // Its end is a read of nothing (a file) or a broken pipe (its writer closed it).
      if (!::ReadFile(input, buffer.data(), kTextReadSize, &count, nullptr) || count == 0) {
        EndInput(decoder.Finish());
        return;
      }
      for (const KeyPress& key : decoder.Feed(std::string_view(buffer.data(), count), Clock::now()))
        Deliver(key);
    }
  }
};

DWORD WINAPI WindowsKeySource::RunReader(LPVOID parameter) {
  const std::unique_ptr<std::shared_ptr<WindowsKeySource::Shared>> held(
      static_cast<std::shared_ptr<WindowsKeySource::Shared>*>(parameter));
  WindowsKeySource::Shared& shared = **held;
  if (shared.console) {
    shared.ReadConsoleKeys();
  } else {
    shared.ReadText();
  }
  return 0;
}

WindowsKeySource::WindowsKeySource(KeySink& keyboard, HANDLE input, ResizeHandler onResize,
                                   std::atomic<int>* stop)
    : shared_(std::make_shared<Shared>()), stop_(stop) {
  shared_->keyboard = &keyboard;
  shared_->onResize = std::move(onResize);
  shared_->input = input;
  shared_->console = IsConsole(input);
  shared_->stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  shared_->controlEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!shared_->stopEvent || !shared_->controlEvent) {
    ThrowLastError("creating the keyboard thread's events");
  }
  programThread_ = DuplicateThisThread();
  if (!programThread_) ThrowLastError("taking the program's thread");
  auto* held = new std::shared_ptr<Shared>(shared_);
  readerThread_ = ::CreateThread(nullptr, 0, RunReader, held, 0, nullptr);
  if (!readerThread_) {
    delete held;
    ::CloseHandle(programThread_);
    ThrowLastError("starting the keyboard thread");
  }
  cancels_.emplace([this] { InterruptProgram(); });
  control_.emplace([this](DWORD event) { return TakeControlEvent(event); });
}

WindowsKeySource::~WindowsKeySource() {
  control_.reset();
  cancels_.reset();
  Stop();
  ::CloseHandle(programThread_);
}

void WindowsKeySource::Stop() {
  if (!readerThread_) return;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  ::SetEvent(shared_->stopEvent);
  // A console reader waits for the event; a text reader may sit in a read of a pipe.
  ::CancelSynchronousIo(readerThread_);
  ::WaitForSingleObject(readerThread_, kStopWaitMs);
  ::CloseHandle(readerThread_);
  readerThread_ = nullptr;
}

ControlAnswer WindowsKeySource::TakeControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Once the keys are no longer read, they are the stop they are on the command line: the
      // last writes may wait for a standard output nobody reads.
      if (Stopped()) {
        RequestTermination(StopSignalOfConsoleEvent(event));
        return ControlAnswer::kStop;
      }
      shared_->DeliverFromControl(event == CTRL_C_EVENT ? ConsoleCtrlC() : kCtrlBreak);
      return ControlAnswer::kTaken;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RequestTermination(StopSignalOfConsoleEvent(event));
      return ControlAnswer::kStop;
    default:
      return ControlAnswer::kNotTaken;
  }
}

bool WindowsKeySource::Stopped() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->stopped;
}

void WindowsKeySource::RequestTermination(int signal) {
  if (stop_ != nullptr) {
    int none = 0;
    stop_->compare_exchange_strong(none, signal);
  }
  {
    const std::lock_guard lock(shared_->mutex);
    // The keyboard learns it even once stopped: the end may still wait for a key.
    shared_->keyboard->RequestTermination(signal);
  }
  if (cancels_) cancels_->Start();
}

void WindowsKeySource::InterruptProgram() {
  ::CancelSynchronousIo(programThread_);
}

}  // namespace zorbel
