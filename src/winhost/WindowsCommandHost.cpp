#include "winhost/WindowsCommandHost.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "error/TerminationRequested.h"
#include "platform/WholeWrite.h"
#include "winhost/ConsoleControl.h"
#include "winhost/WindowsTerminal.h"

namespace zorbel {
int StopSignalOfConsoleEvent(DWORD event) noexcept {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return stop_signal::kInterrupt;
    case CTRL_CLOSE_EVENT:
      return stop_signal::kHangUp;
    default:
      return stop_signal::kTerminate;
  }
}

WindowsCommandHost::WindowsCommandHost() {
  constexpr DWORD kStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (std::size_t i = 0; i < 3; ++i) {
    HANDLE handle = ::GetStdHandle(kStreams[i]);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      // Started without it: a handle that reads and writes nothing keeps the place.
      closed_[i] = true;
      handle =
          ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    }
    streams_[i] = reinterpret_cast<FileSystem::Handle>(handle);
  }
  if (IsConsole(reinterpret_cast<HANDLE>(streams_[1])) ||
      IsConsole(reinterpret_cast<HANDLE>(streams_[2]))) {
    consoleOutputCodePage_ = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
  }
  mainThread_ = DuplicateThisThread();
  Register(mainThread_);
  control_.emplace([this](DWORD event) {
    Stop(StopSignalOfConsoleEvent(event));
    return ControlAnswer::kStop;
  });
}

WindowsCommandHost::~WindowsCommandHost() {
  control_.reset();
  if (consoleOutputCodePage_ != 0) ::SetConsoleOutputCP(consoleOutputCodePage_);
  Unregister(mainThread_);
  ::CloseHandle(mainThread_);
  for (std::size_t i = 0; i < 3; ++i) {
    if (closed_[i]) ::CloseHandle(reinterpret_cast<HANDLE>(streams_[i]));
  }
}

bool WindowsCommandHost::StandardStreamClosed(StandardStream stream) const {
  return closed_[static_cast<std::size_t>(stream)];
}

void WindowsCommandHost::WriteStandardError(std::string_view text) {
  // A stop cancels a write that waits for a reader; one that came before the call only drops
  // the rest, so that a message after a stop still goes out where it can.
  const bool afterStop = stop_.load() != 0;
  std::size_t done = 0;
  try {
    WriteAll(files_, streams_[2], FileKind::kOther, text, done);
  } catch (const TerminationRequested&) {
    if (!afterStop) throw;
  }
}

bool WindowsCommandHost::StandardErrorIsTerminal() const {
  return IsConsole(reinterpret_cast<HANDLE>(streams_[2]));
}

int WindowsCommandHost::StandardErrorColumns() const {
  const std::optional<TerminalSize> size = ConsoleWindowSize(reinterpret_cast<HANDLE>(streams_[2]));
  return size ? size->columns : 0;
}

std::thread WindowsCommandHost::StartWorker(std::function<void()> work) {
  return std::thread([this, work = std::move(work)] {
    const HANDLE self = DuplicateThisThread();
    Register(self);
    work();
    Unregister(self);
    ::CloseHandle(self);
  });
}

void WindowsCommandHost::Stop(int signal) {
  int none = 0;
  stop_.compare_exchange_strong(none, signal);
  cancels_.Start();
}

void WindowsCommandHost::CancelWaits() {
  const std::lock_guard lock(threadsMutex_);
  for (const HANDLE thread : threads_)
    ::CancelSynchronousIo(thread);
}

void WindowsCommandHost::Register(HANDLE thread) {
  const std::lock_guard lock(threadsMutex_);
  threads_.push_back(thread);
}

void WindowsCommandHost::Unregister(HANDLE thread) {
  const std::lock_guard lock(threadsMutex_);
  threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
}

}  // namespace zorbel
