#pragma once

#include <windows.h>

namespace zorbel {

// The console input's mode for the dialogue, set for the run and put back at every end: keys one
// by one, without echo, Ctrl+C as a key rather than the console's break (processed input off),
// the window's size changes reported, and no quick-edit selection, which would hold the
// program's output while the mouse selects. The output's mode is not changed: the screen is
// written cell by cell, which no output mode touches, and so is its code page, since every text
// reaches the console as UTF-16. The cursor is WindowsTerminal's. On a handle that is no console
// it does nothing.
class ConsoleModes {
 public:
  static constexpr DWORD kDialogueInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

  explicit ConsoleModes(HANDLE input);
  ~ConsoleModes();  // Restore()

  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;

  // Puts back the mode found at start; further calls do nothing.
  void Restore() noexcept;

 private:
  HANDLE input_;
  DWORD found_ = 0;
  bool active_ = false;
};

}  // namespace zorbel
