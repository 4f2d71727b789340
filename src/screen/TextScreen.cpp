/*
 * Keeps a cell image and a 1-based cursor in memory and hands them to the terminal with the damage
 * collected since the last update. Text operations change cells through Put, EndLine or a direct
 * row copy, then call Present, which does nothing while a Batch is open; the outermost Batch sends
 * the result when it ends. Writing and moving hide the cursor, so ShowCursor has to come after
 * them. Key polling leaves the image alone.
 */
#include "screen/TextScreen.h"

#include <algorithm>
#include <cstring>

#include "error/RunError.h"
#include "keyboard/ExtendedKeys.h"

namespace zorbel {

TextScreen::TextScreen(Terminal& terminal, Keyboard& keyboard)
    : terminal_(terminal), keyboard_(keyboard), damage_(ScreenDamage::Whole()) {}

void TextScreen::OpenScreen() {
  image_.cursorVisible = false;
  Present();
}

void TextScreen::CloseScreen() {
  image_.cursorVisible = true;
  Present();
}

void TextScreen::ClearScreen() {
  image_.cells = ScreenImage::Blank();
  damage_.MarkWhole();
  cursorRow_ = 1;
  cursorColumn_ = 1;
  image_.cursorVisible = false;
  Present();
}

void TextScreen::MoveCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    throw RunError(error::kIllegalFunctionCall);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
  image_.cursorVisible = false;
  Present();
}

void TextScreen::PutScreenChar(uint8_t code) {
  Put(code);
  Present();
}

void TextScreen::PutScreenChars(std::string_view codes) {
  // A run at a time up to the line's end: the counter's digits are one copy and one mark.
  while (!codes.empty()) {
    if (cursorColumn_ > kScreenColumns) EndLine();
    // From column 79, five codes split into a run of 2 and, after the wrap, a run of 3.
    const std::size_t run =
        std::min(codes.size(), static_cast<std::size_t>(kScreenColumns + 1 - cursorColumn_));
    auto& row = image_.cells[cursorRow_ - 1];
    std::memcpy(row.data() + (cursorColumn_ - 1), codes.data(), run);
    damage_.Mark(cursorRow_ - 1, cursorColumn_ - 1, cursorColumn_ - 1 + static_cast<int>(run));
    cursorColumn_ += static_cast<int>(run);
    codes.remove_prefix(run);
  }
  image_.cursorVisible = false;
  Present();
}

void TextScreen::EndScreenLine() {
  EndLine();
  Present();
}

void TextScreen::WriteScreenLine(std::string_view text) {
  Write(text);
  EndLine();
  Present();
}

void TextScreen::WriteScreenText(std::string_view text) {
  Write(text);
  Present();
}

void TextScreen::Beep() {
  terminal_.Bell();
}

void TextScreen::ShowCursor(CursorShape shape) {
  image_.cursorVisible = true;
  image_.cursorShape = shape;
  Present();
}

void TextScreen::HideCursor() {
  image_.cursorVisible = false;
  Present();
}

std::string TextScreen::PollKey() {
  // Unrecognised extended keys are consumed and the loop goes on, so they cannot hide a usable key
  // queued behind them.
  while (keyboard_.KeyWaiting()) {
    const KeyPress key = keyboard_.ReadKey();
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    if (IsRecognisedExtendedKey(key.scanCode)) {
      return std::string{'\0', static_cast<char>(key.scanCode)};
    }
  }
  return {};
}

// The row is 1-based and not checked; callers must keep it within the screen.
std::string TextScreen::RowText(int row) const {
  const auto& cells = image_.cells[row - 1];
  return std::string(cells.begin(), cells.end());
}

void TextScreen::Put(uint8_t code) {
  // The wrap waits for the next character, so filling column 80 of the bottom scrolling row does
  // not scroll yet.
  if (cursorColumn_ > kScreenColumns) EndLine();
  image_.cells[cursorRow_ - 1][cursorColumn_ - 1] = code;
  damage_.Mark(cursorRow_ - 1, cursorColumn_ - 1);
  ++cursorColumn_;
  image_.cursorVisible = false;
}

void TextScreen::EndLine() {
  cursorColumn_ = 1;
  if (cursorRow_ >= kScrollingRows) {
    // Row 25 ends its line into row 24; row 25 itself never moves.
    cursorRow_ = kScrollingRows;
    ScrollRegion(image_.cells, 1);
    damage_.Scroll();
  } else {
    ++cursorRow_;
  }
  image_.cursorVisible = false;
}

void TextScreen::Write(std::string_view text) {
  image_.cursorVisible = false;  // also for an empty text, which moves nothing
  const int room = kScreenColumns + 1 - cursorColumn_;
  // Text that does not fit starts on a fresh line: at column 71 the room is 10, so 11 bytes move
  // down whole. At column 1 a new line would gain nothing, and Put wraps longer text.
  if (static_cast<int>(text.size()) > room && cursorColumn_ != 1) EndLine();
  for (char c : text)
    Put(static_cast<uint8_t>(c));
}

void TextScreen::PresentNow() {
  image_.cursorRow = cursorRow_;
  // The line-full column 81 is shown at 80; cursorColumn_ keeps 81 so the pending wrap survives.
  image_.cursorColumn = std::min(cursorColumn_, kScreenColumns);
  terminal_.Present(image_, damage_);
  damage_.Clear();
}

}  // namespace zorbel
