#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zorbel {

// Whether the handle is a console (its input or its screen).
bool IsConsole(HANDLE handle);

// A handle of the calling thread that other threads can use (GetCurrentThread's is only the
// caller's own); the caller closes it. Null when Windows gives none.
HANDLE DuplicateThisThread();

// Once started, cancels the waiting calls of the program's threads again every kInterval until
// it is destroyed: a call that begins just after one cancel would otherwise wait on for ever.
class RepeatedCancel {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  // `cancel` runs on the thread of the repeats; it must not throw.
  explicit RepeatedCancel(std::function<void()> cancel);
  ~RepeatedCancel();
  RepeatedCancel(const RepeatedCancel&) = delete;
  RepeatedCancel& operator=(const RepeatedCancel&) = delete;

  // Cancels at once and from then on; later calls do nothing more.
  void Start();

 private:
  std::function<void()> cancel_;
  std::mutex mutex_;
  std::condition_variable ending_;
  bool ended_ = false;
  std::thread repeats_;
};

// What a console control event does to the program.
enum class ControlAnswer {
  kNotTaken,  // left to the next handler (Windows' own ends the process)
  kTaken,     // a key, or nothing: the program goes on
  kStop,      // the program is to end; for a closed window, a log-off or a shut-down, Windows
              // is held back meanwhile, so that the end closes its files and gives its status
};

// The console calls its control handler, a plain function, on a thread of its own. While a
// ConsoleControl lives, it hands each event to `take`; the end of the ConsoleControl waits for a
// handler that is inside `take`, so that none reaches a receiver that is gone.
class ConsoleControl {
 public:
  using Take = std::function<ControlAnswer(DWORD event)>;

  explicit ConsoleControl(Take take);
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

 private:
  static BOOL WINAPI OnControlEvent(DWORD event);

  static std::mutex mutex_;
  static ConsoleControl* current_;
  Take take_;
};

}  // namespace zorbel
