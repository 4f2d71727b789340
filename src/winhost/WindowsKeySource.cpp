#include "winhost/WindowsKeySource.h"

#include <array>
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
// How long a control event that ends the program holds Windows back; it ends the process
// after its own limit (5 s for a closed console) whatever this says.
constexpr std::chrono::seconds kEndHold{10};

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

namespace {

// The console calls its control handler, a plain function, on a thread of its own; it reaches
// the one source of the process through this pointer, which the source sets and clears.
std::mutex gSourceMutex;
WindowsKeySource* gSource = nullptr;

BOOL WINAPI OnControlEvent(DWORD event) {
  {
    const std::lock_guard lock(gSourceMutex);
    if (!gSource || !gSource->TakeControlEvent(event)) return FALSE;
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Returning would let Windows end the process at once: the program's thread ends it meanwhile,
  // with its files closed and its status, its waits cancelled until then.
  const auto until = Clock::now() + kEndHold;
  while (Clock::now() < until) {
    {
      const std::lock_guard lock(gSourceMutex);
      if (gSource) gSource->InterruptProgram();
    }
    ::Sleep(static_cast<DWORD>(WindowsKeySource::kInterruptInterval.count()));
  }
  return TRUE;
}

}  // namespace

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

WindowsKeySource::WindowsKeySource(KeySink& keyboard, HANDLE input, ResizeHandler onResize)
    : shared_(std::make_shared<Shared>()) {
  shared_->keyboard = &keyboard;
  shared_->onResize = std::move(onResize);
  shared_->input = input;
  DWORD mode = 0;
  shared_->console = ::GetConsoleMode(input, &mode) != FALSE;
  shared_->stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  shared_->controlEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!shared_->stopEvent || !shared_->controlEvent) {
    ThrowLastError("creating the keyboard thread's events");
  }
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                         &programThread_, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    ThrowLastError("taking the program's thread");
  }
  auto* held = new std::shared_ptr<Shared>(shared_);
  readerThread_ = ::CreateThread(nullptr, 0, RunReader, held, 0, nullptr);
  if (!readerThread_) {
    delete held;
    ::CloseHandle(programThread_);
    ThrowLastError("starting the keyboard thread");
  }
  {
    const std::lock_guard lock(gSourceMutex);
    gSource = this;
  }
  ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

WindowsKeySource::~WindowsKeySource() {
  Stop();
  {
    const std::lock_guard lock(gSourceMutex);
    gSource = nullptr;
  }
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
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

bool WindowsKeySource::TakeControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      shared_->DeliverFromControl(ConsoleCtrlC());
      return true;
    case CTRL_BREAK_EVENT:
      shared_->DeliverFromControl(kCtrlBreak);
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RequestTermination(StopSignalOfConsoleEvent(event));
      return true;
    default:
      return false;
  }
}

void WindowsKeySource::RequestTermination(int signal) {
  {
    const std::lock_guard lock(shared_->mutex);
    // The keyboard learns it even once stopped: the end may still wait for a key.
    shared_->keyboard->RequestTermination(signal);
  }
  InterruptProgram();
}

void WindowsKeySource::InterruptProgram() {
  ::CancelSynchronousIo(programThread_);
}

}  // namespace zorbel
