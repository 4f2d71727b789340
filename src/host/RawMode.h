#pragma once

#include <termios.h>

#include <mutex>

namespace zorbel {

// Puts a terminal into raw mode for the run and puts it back: keys arrive one by one, without
// echo, with Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+O as bytes instead of the
// terminal's own actions, and CR as typed. On an fd that is not a terminal it does nothing.
class RawMode {
 public:
  enum class Use {
    kKeyboard,  // the program reads its keys from the terminal
    // Only the screen is there (standard input redirected): nobody reads what is typed, raw
    // mode only keeps it from echoing or raising signals, and it is thrown away when the
    // terminal is handed back, so that the shell does not take it for commands.
    kScreenOnly,
  };

  // Throws std::system_error when fd is a terminal whose settings cannot be read or set.
  explicit RawMode(int fd, Use use = Use::kKeyboard);
  ~RawMode();

  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Sets raw mode again, after a stopped program is continued (the shell has put its own
  // settings back meanwhile). Nothing after Restore. Returns false when the terminal refused.
  bool Reapply() noexcept;

  // Puts back the settings found at start while the program is stopped; Reapply takes raw mode
  // up again.
  void Suspend() noexcept;

  // Puts back the settings found at start; further calls do nothing.
  void Restore() noexcept;

 private:
  void PutBack() noexcept;  // caller holds the lock

  int fd_;
  Use use_;
  // Reapply may come from the keyboard reader's thread while the main thread restores.
  mutable std::mutex mutex_;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
};

}  // namespace zorbel
