#include "winhost/ConsoleControl.h"

#include <utility>

namespace zorbel {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != FALSE;
}

HANDLE DuplicateThisThread() {
  HANDLE thread = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                         &thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return thread;
}

RepeatedCancel::RepeatedCancel(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

RepeatedCancel::~RepeatedCancel() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  ending_.notify_all();
  if (repeats_.joinable()) repeats_.join();
}

void RepeatedCancel::Start() {
  const std::lock_guard lock(mutex_);
  if (ended_ || repeats_.joinable()) return;
  cancel_();
  repeats_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!ending_.wait_for(lock, kInterval, [this] { return ended_; }))
      cancel_();
  });
}

std::mutex ConsoleControl::mutex_;
ConsoleControl* ConsoleControl::current_ = nullptr;

ConsoleControl::ConsoleControl(Take take) : take_(std::move(take)) {
  {
    const std::lock_guard lock(mutex_);
    current_ = this;
  }
  ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

ConsoleControl::~ConsoleControl() {
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
  const std::lock_guard lock(mutex_);
  if (current_ == this) current_ = nullptr;
}

BOOL WINAPI ConsoleControl::OnControlEvent(DWORD event) {
  ControlAnswer answer = ControlAnswer::kNotTaken;
  {
    const std::lock_guard lock(mutex_);
    if (current_ != nullptr) answer = current_->take_(event);
  }
  if (answer == ControlAnswer::kNotTaken) return FALSE;
  // Returning would let Windows end the process at once: the program's thread ends it
  // meanwhile, with its files closed and its status (Windows allows some seconds).
  if (answer == ControlAnswer::kStop &&
      (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)) {
    ::Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace zorbel
