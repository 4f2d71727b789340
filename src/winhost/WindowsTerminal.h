#pragma once

#include <windows.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Terminal.h"
#include "platform/TerminalSize.h"

namespace zorbel {

// The size of the console window that shows `output`, a console screen buffer; none when it is
// no console.
std::optional<TerminalSize> ConsoleWindowSize(HANDLE output);

// The screen on a Windows console, written with the console's cell calls rather than escape
// sequences, so that every console renders it (wine's window too):
//   WriteConsoleOutputW       the changed cells, one rectangle per update, each cell the Unicode
//                             character of its code page 437 glyph in attribute 7 (light grey
//                             on black); code 0 as a blank
//   SetConsoleCursorPosition  the cursor, while it is shown
//   SetConsoleCursorInfo      shown as an underline (overwrite) or a lower-half block (insert),
//                             or hidden
//   WriteConsoleW BEL         the bell
// The screen sits in the top-left 80 x 25 area of the window as it was at the start; the
// console's cursor is hidden until a prompt shows it. Once a call fails the console is taken as
// gone and nothing more is written.
class WindowsTerminal : public Terminal {
 public:
  explicit WindowsTerminal(HANDLE output);
  ~WindowsTerminal() override;  // Restore()

  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  void Present(const ScreenImage& image, const ScreenDamage& damage) override;
  void Bell() override;

  // Redraws every cell and the cursor from what the screen last showed, after a resize; a window
  // too small for the screen shows one line saying so instead, and the updates are held until a
  // repaint that fits. Safe from another thread.
  void Repaint(bool screenFits = true);

  // Hands the console back: the cursor shown as it was found, at the place the last output left
  // it, or on the row below the message of a window too small. The cells stay. Idempotent; no
  // update reaches the console afterwards.
  void Restore();

  // The screen's rows as plain lines while a window too small for it shows only the one line
  // saying so; nothing otherwise.
  std::optional<std::string> ScreenHeldFromASmallWindow() const;

 private:
  void WriteCells(int firstRow, int endRow, int firstColumn, int endColumn);
  void ShowCursor();
  void PlaceCursor(int row, int column);
  void SetCursorInfo(bool visible, DWORD size);
  void ShowTooSmallMessage();
  bool Check(BOOL succeeded);

  const HANDLE output_;
  COORD origin_{0, 0};  // the console cell of row 1, column 1
  CONSOLE_CURSOR_INFO cursorFound_{};
  mutable std::mutex mutex_;
  std::array<ScreenImage::Row, kScreenRows> front_ = ScreenImage::Blank();
  std::vector<CHAR_INFO> cells_;  // one update's rectangle, its room kept for the next
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::optional<CONSOLE_CURSOR_INFO> cursorInfoSet_;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::kUnderline;
  bool firstShown_ = false;
  bool tooSmall_ = false;
  bool restored_ = false;
  bool gone_ = false;
};

}  // namespace zorbel
