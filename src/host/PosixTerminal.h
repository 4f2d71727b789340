#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Terminal.h"

namespace zorbel {

// The screen on a VT/ANSI terminal. A front buffer holds what the terminal shows, so every
// update sends only what changed, in one write at the most; it looks only at the cells the
// screen marked as changed. The screen sits in the terminal's
// top-left 80 x 25 area, on the normal screen, so the final screen stays after the end.
//
// What it sends (CSI is ESC [):
//   CSI r;c H        CUP      cursor position
//   CSI 0 m          SGR      attributes reset: light grey on black is the terminal's own
//                             colours; when the screen opens and before every full redraw
//   CSI 2 J          ED       erase the display, before a full redraw
//   CSI 1;24 r       DECSTBM  rows 1-24 scroll, row 25 never; CSI r resets the region
//   CSI ? 7 l / h    DECAWM   autowrap off while running (every wrap is the screen's own), on
//                             at the end
//   CSI ? 25 l / h   DECTCEM  cursor hidden / shown
//   CSI 4 SP q       DECSCUSR steady underline (overwrite); 2: steady block (insert);
//                             0: the terminal's default shape, at the end
//   LF               at row 24, the bottom margin: rows 1-24 move up by one
//   BEL              the bell
//   CSI > flags u    kitty    push the keyboard flags, where the terminal speaks the kitty
//                             keyboard protocol: at the start and at each continue after a stop
//   CSI < u          kitty    pop them, at each hand-back (the end, a stop)
// and every cell as the UTF-8 form of its code page 437 glyph; code 0 as a blank. No cell byte
// ever reaches the terminal as a control.
//
// Once a write fails for a reason other than EINTR or EAGAIN the terminal is taken as gone and
// nothing more is written; so it is once the program is asked to end (a terminating signal) and
// a write has waited kEndingWriteLimit on a terminal that stopped reading.
class PosixTerminal : public Terminal {
 public:
  // Takes over the terminal on fd: autowrap off, scroll region rows 1-24, cursor hidden; and
  // keyboardFlags, when not 0, pushed for the kitty keyboard protocol.
  explicit PosixTerminal(int fd, int keyboardFlags = 0);
  ~PosixTerminal() override;  // Restore()

  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void Present(const ScreenImage& image, const ScreenDamage& damage) override;
  void Bell() override;

  // Sets the modes again (the keyboard flags too, when a stop popped them) and redraws every cell
  // and the cursor from the front buffer: after a resize, or when the program continues after a
  // stop. A window too small for the screen shows instead one line saying so, and the screen's
  // updates are held until a repaint that fits. Safe from another thread.
  void Repaint(bool screenFits = true);

  // Hands the terminal back: region reset, autowrap on, cursor shown in the terminal's default
  // shape at the place the last output left it, or on the row below the message of a window
  // too small. The screen is not cleared. Idempotent; no update reaches the terminal
  // afterwards.
  void Restore();

  // Hands the terminal back as Restore does, while the program is stopped: nothing more is sent
  // until Repaint takes it over again. Safe from another thread.
  void Suspend();

  // The screen's rows as plain lines while a window too small for it shows only the one line
  // saying so; nothing while the screen is shown or once the terminal is gone.
  std::optional<std::string> ScreenHeldFromASmallWindow() const;

 private:
  struct TerminalCursor {
    int row = 1;
    int column = 1;
    bool known = false;  // unknown after a glyph in column 80: terminals differ there
  };

  void AppendFullRedraw(std::string& out);
  void AppendScroll(std::string& out, int rows);
  void AppendChangedCells(std::string& out, const ScreenImage& image, const ScreenDamage& damage);
  void AppendCursor(std::string& out, const ScreenImage& image);
  void AppendMoveTo(std::string& out, int row, int column);
  void AppendGlyph(std::string& out, int row, int column, uint8_t code);
  void HandBack();  // caller holds the lock
  void AppendKeyboardPush(std::string& out);
  void Send(std::string_view out);
  void GiveUpWhenEndingTooLong();

  const int fd_;
  const int keyboardFlags_;
  mutable std::mutex mutex_;
  bool keyboardPushed_ = false;  // the terminal holds our flags on its stack
  std::array<ScreenImage::Row, kScreenRows> front_ = ScreenImage::Blank();
  bool frontKnown_ = false;        // what the terminal showed before is unknown: redraw it all
  TerminalCursor terminalCursor_;  // where the terminal's own cursor is
  int cursorRow_ = 1;              // the screen's cursor as the last update left it
  int cursorColumn_ = 1;
  bool cursorShown_ = false;
  std::optional<CursorShape> shapeSent_;
  std::string update_;  // the bytes of one update, its room kept for the next
  enum class Hold : uint8_t { kNone, kStopped, kTooSmall };  // updates kept from the terminal
  Hold hold_ = Hold::kNone;
  bool restored_ = false;
  bool gone_ = false;
  std::optional<std::chrono::steady_clock::time_point> endingSince_;
};

}  // namespace zorbel
