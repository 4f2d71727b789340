#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/CommandHost.h"
#include "winhost/ConsoleControl.h"
#include "winhost/WindowsFileSystem.h"
#include "winhost/WindowsTextDecoder.h"

namespace zorbel {

// The POSIX numbers of the stops, so that the exit statuses are the man page's on Windows too:
// Ctrl+C and Ctrl+Break are an interrupt (130), closing the console window a hang-up (129), a
// log-off or shut-down a termination (143); a pipe without reader is 141.
namespace stop_signal {
inline constexpr int kHangUp = 1;
inline constexpr int kInterrupt = 2;
inline constexpr int kBrokenPipe = 13;
inline constexpr int kTerminate = 15;
}  // namespace stop_signal

// The stop a console control event stands for.
int StopSignalOfConsoleEvent(DWORD event) noexcept;

// The command line's host on Windows, one at a time: the standard streams as the handles the
// program was started with (a missing one replaced by NUL, and told closed), written and read
// with WriteFile and ReadFile, so that no byte is translated. While it lives, a console control
// event sets the stop and cancels what the program's threads wait for, and the console's output
// code page is UTF-8, so that names and messages written to it show whole; it is restored after.
class WindowsCommandHost : public CommandHost {
 public:
  WindowsCommandHost();
  ~WindowsCommandHost() override;
  WindowsCommandHost(const WindowsCommandHost&) = delete;
  WindowsCommandHost& operator=(const WindowsCommandHost&) = delete;

  FileSystem& Files() override { return files_; }
  const TextDecoder& Decoder() const override { return decoder_; }
  FileSystem::Handle StandardInput() const override { return streams_[0]; }
  FileSystem::Handle StandardOutput() const override { return streams_[1]; }
  bool StandardStreamClosed(StandardStream stream) const override;
  std::vector<FileIdentity> FilesHeld() const override { return {}; }
  void WriteStandardError(std::string_view text) override;
  bool StandardErrorIsTerminal() const override;
  int StandardErrorColumns() const override;
  const std::atomic<int>& StopSignal() const override { return stop_; }
  int BrokenPipeSignal() const override { return stop_signal::kBrokenPipe; }
  std::thread StartWorker(std::function<void()> work) override;

  // What the console's control handler does: the first stop is kept, and every wait of the
  // program's threads is cancelled, again and again until the host is gone.
  void Stop(int signal);

 private:
  void Register(HANDLE thread);
  void Unregister(HANDLE thread);
  void CancelWaits();

  std::atomic<int> stop_{0};
  WindowsFileSystem files_{&stop_};
  WindowsTextDecoder decoder_;
  std::array<FileSystem::Handle, 3> streams_{};
  std::array<bool, 3> closed_{};
  UINT consoleOutputCodePage_ = 0;  // 0: not changed
  std::mutex threadsMutex_;
  std::vector<HANDLE> threads_;  // the program's threads, duplicated handles
  HANDLE mainThread_ = nullptr;
  RepeatedCancel cancels_{[this] { CancelWaits(); }};
  // Last, so that it goes first: no control event reaches a host being taken apart.
  std::optional<ConsoleControl> control_;
};

}  // namespace zorbel
