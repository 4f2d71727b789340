#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "keyboard/ConsoleKeys.h"
#include "platform/KeySink.h"
#include "winhost/ConsoleControl.h"

namespace zorbel {

// The keyboard thread of the Windows console. On a console input it reads the key events
// (ReadConsoleInputW) and delivers each key press with its true shift state and scan code (its
// repeat count times), and answers a change of the window's size; a standard input that is no
// console is read as typed text (TextKeyDecoder), and its end is the end of the input. Beside
// it the console's control events, which Windows delivers on a thread of its own:
//   CTRL_C_EVENT      the Ctrl+C key (a console that does not leave Ctrl+C to the program as a
//                     key, as wine's, sends this instead);
//   CTRL_BREAK_EVENT  Ctrl+Break, once with the VK_CANCEL key event of the same press;
//   CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
//                     a termination request for the stop the command line takes them for
//                     (StopSignalOfConsoleEvent): the end of the command line's statuses.
// Once the source is stopped, Ctrl+C and Ctrl+Break are a termination request too. From a
// termination request on, the stop is set, the program's thread (the one that made the source)
// has its waiting calls cancelled every RepeatedCancel::kInterval while the source lives, and a
// control event that ends the process is held, so that Windows does not end it before the
// program's end has closed its files and returned its status.
class WindowsKeySource {
 public:
  // Runs on the reader's thread, after a change of the console window's size; must not throw.
  using ResizeHandler = std::function<void()>;

  // Starts the thread and takes the console's control events. `input` stays owned by the
  // caller; `stop`, where given, is set to the first termination request's signal (the
  // dialogue's files give up their waits by it). Throws std::system_error when the thread or its
  // events cannot be made.
  WindowsKeySource(KeySink& keyboard, HANDLE input, ResizeHandler onResize = {},
                   std::atomic<int>* stop = nullptr);
  ~WindowsKeySource();

  WindowsKeySource(const WindowsKeySource&) = delete;
  WindowsKeySource& operator=(const WindowsKeySource&) = delete;

  // Ends the thread; keys not yet read stay unread, and nothing reaches the keyboard afterwards.
  // A read of a pipe that Windows cannot cancel is left to end with the process. Further calls
  // do nothing.
  void Stop();

  // What a console control event means for the program. Called by the console's control
  // handler, and by tests.
  ControlAnswer TakeControlEvent(DWORD event);

  // Cancels what the program's thread waits in (a read, a write, an open).
  void InterruptProgram();

 private:
  struct Shared;

  static DWORD WINAPI RunReader(LPVOID shared);
  bool Stopped() const;
  void RequestTermination(int signal);

  std::shared_ptr<Shared> shared_;
  std::atomic<int>* stop_ = nullptr;
  HANDLE programThread_ = nullptr;
  HANDLE readerThread_ = nullptr;
  std::optional<RepeatedCancel> cancels_;
  std::optional<ConsoleControl> control_;
};

}  // namespace zorbel
