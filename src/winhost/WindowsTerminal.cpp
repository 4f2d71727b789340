#include "winhost/WindowsTerminal.h"

#include <algorithm>

#include "codepage/Cp437.h"
#include "screen/MemoryTerminal.h"

namespace zorbel {
namespace {

constexpr WORD kLightGreyOnBlack = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
// How much of the cell the cursor fills, in percent: an underline for overwrite, the lower half
// for insert, as a PC's text screen shows them.
constexpr DWORD kUnderlineSize = 25;
constexpr DWORD kLowerHalfSize = 50;

DWORD CursorSize(CursorShape shape) {
  return shape == CursorShape::kUnderline ? kUnderlineSize : kLowerHalfSize;
}

WCHAR Glyph(uint8_t code) {
  // Every glyph of code page 437 lies in the Basic Multilingual Plane: one UTF-16 unit.
  return code == 0 ? L' ' : static_cast<WCHAR>(Cp437Glyph(code));
}

}  // namespace

std::optional<TerminalSize> ConsoleWindowSize(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(output, &info)) return std::nullopt;
  return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1};
}

WindowsTerminal::WindowsTerminal(HANDLE output) : output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (Check(::GetConsoleScreenBufferInfo(output_, &info))) {
    origin_ = {info.srWindow.Left, info.srWindow.Top};
  }
  if (!Check(::GetConsoleCursorInfo(output_, &cursorFound_))) {
    cursorFound_ = {kUnderlineSize, TRUE};
  }
  cells_.reserve(kScreenRows * kScreenColumns);
  SetCursorInfo(false, cursorFound_.dwSize);
}

WindowsTerminal::~WindowsTerminal() {
  Restore();
}

void WindowsTerminal::Present(const ScreenImage& image, const ScreenDamage& damage) {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  // What the console showed before the first update is not known: all of it, then; after a
  // scroll every row of the region moved. Otherwise the rectangle around the marked spans.
  int firstRow = damage.firstRow(), endRow = damage.endRow();
  int firstColumn = kScreenColumns, endColumn = 0;
  for (int row = firstRow; row < endRow; ++row) {
    const ScreenDamage::Span& span = damage.row(row);
    if (span.Empty()) continue;
    firstColumn = std::min(firstColumn, span.first);
    endColumn = std::max(endColumn, span.end);
  }
  if (!firstShown_) {
    firstRow = 0;
    endRow = kScreenRows;
    firstColumn = 0;
    endColumn = kScreenColumns;
    firstShown_ = true;
  } else if (damage.scrolledRows() > 0) {
    firstRow = 0;
    endRow = std::max(endRow, kScrollingRows);
    firstColumn = 0;
    endColumn = kScreenColumns;
  }
  for (int row = firstRow; row < endRow; ++row) {
    std::copy(image.cells[row].begin() + firstColumn, image.cells[row].begin() + endColumn,
              front_[row].begin() + firstColumn);
  }
  cursorRow_ = image.cursorRow;
  cursorColumn_ = image.cursorColumn;
  cursorVisible_ = image.cursorVisible;
  cursorShape_ = image.cursorShape;
  // Held, the front buffer follows the screen unseen; the repaint that ends the hold shows it.
  if (tooSmall_ || gone_) return;
  if (firstColumn < endColumn) WriteCells(firstRow, endRow, firstColumn, endColumn);
  ShowCursor();
}

void WindowsTerminal::Bell() {
  const std::lock_guard lock(mutex_);
  if (restored_ || tooSmall_ || gone_) return;
  DWORD written = 0;
  Check(::WriteConsoleW(output_, L"\a", 1, &written, nullptr));
}

void WindowsTerminal::Repaint(bool screenFits) {
  const std::lock_guard lock(mutex_);
  if (restored_ || gone_) return;
  if (!screenFits) {
    tooSmall_ = true;
    ShowTooSmallMessage();
    return;
  }
  tooSmall_ = false;
  WriteCells(0, kScreenRows, 0, kScreenColumns);
  cursorInfoSet_.reset();  // set again whatever it was
  ShowCursor();
}

void WindowsTerminal::Restore() {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  restored_ = true;
  if (gone_) return;
  // The window shows only the message: what follows goes on the row below it.
  if (tooSmall_) {
    PlaceCursor(2, 1);
  } else {
    PlaceCursor(cursorRow_, cursorColumn_);
  }
  Check(::SetConsoleCursorInfo(output_, &cursorFound_));
}

std::optional<std::string> WindowsTerminal::ScreenHeldFromASmallWindow() const {
  const std::lock_guard lock(mutex_);
  if (!tooSmall_ || gone_) return std::nullopt;
  return ScreenRowsText(front_);
}

void WindowsTerminal::WriteCells(int firstRow, int endRow, int firstColumn, int endColumn) {
  const int width = endColumn - firstColumn;
  const int height = endRow - firstRow;
  cells_.resize(static_cast<std::size_t>(width * height));
  auto cell = cells_.begin();
  for (int row = firstRow; row < endRow; ++row) {
    for (int column = firstColumn; column < endColumn; ++column, ++cell) {
      cell->Char.UnicodeChar = Glyph(front_[row][column]);
      cell->Attributes = kLightGreyOnBlack;
    }
  }
  SMALL_RECT region{
      static_cast<SHORT>(origin_.X + firstColumn), static_cast<SHORT>(origin_.Y + firstRow),
      static_cast<SHORT>(origin_.X + endColumn - 1), static_cast<SHORT>(origin_.Y + endRow - 1)};
  Check(::WriteConsoleOutputW(output_, cells_.data(),
                              COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                              COORD{0, 0}, &region));
}

void WindowsTerminal::ShowCursor() {
  if (!cursorVisible_) {
    SetCursorInfo(false, CursorSize(cursorShape_));
    return;
  }
  PlaceCursor(cursorRow_, cursorColumn_);
  SetCursorInfo(true, CursorSize(cursorShape_));
}

void WindowsTerminal::PlaceCursor(int row, int column) {
  Check(::SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(origin_.X + column - 1),
                                                  static_cast<SHORT>(origin_.Y + row - 1)}));
}

void WindowsTerminal::SetCursorInfo(bool visible, DWORD size) {
  // Asked for only when it changes: the counter's update on every record sets none.
  const CONSOLE_CURSOR_INFO info{size, visible ? TRUE : FALSE};
  if (cursorInfoSet_ && cursorInfoSet_->bVisible == info.bVisible &&
      (!visible || cursorInfoSet_->dwSize == info.dwSize)) {
    return;
  }
  if (Check(::SetConsoleCursorInfo(output_, &info))) cursorInfoSet_ = info;
}

void WindowsTerminal::ShowTooSmallMessage() {
  // The rows below are blanked, so that no part of the screen is left to be misread.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Check(::GetConsoleScreenBufferInfo(output_, &info))) return;
  const DWORD count = static_cast<DWORD>(info.dwSize.X) * kScreenRows;
  DWORD done = 0;
  Check(::FillConsoleOutputCharacterW(output_, L' ', count, origin_, &done));
  Check(::FillConsoleOutputAttribute(output_, kLightGreyOnBlack, count, origin_, &done));
  std::wstring message(kTerminalTooSmallMessage.begin(), kTerminalTooSmallMessage.end());
  Check(::WriteConsoleOutputCharacterW(output_, message.data(), static_cast<DWORD>(message.size()),
                                       origin_, &done));
  SetCursorInfo(false, CursorSize(cursorShape_));
}

bool WindowsTerminal::Check(BOOL succeeded) {
  if (!succeeded) gone_ = true;
  return succeeded != FALSE;
}

}  // namespace zorbel
