#include "winhost/WindowsTerminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "keyboard/Keyboard.h"
#include "screen/TextScreen.h"

namespace zorbel {
namespace {

// A screen buffer of the test's own console (wine's, on the pseudo-terminal the suite runs on),
// read back cell by cell.
class ConsoleBuffer {
 public:
  ConsoleBuffer()
      : handle_(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr)) {}
  ~ConsoleBuffer() {
    if (IsOpen()) ::CloseHandle(handle_);
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // Columns 1-80 of a row (1-25), and their attributes.
  std::wstring Row(int row) const {
    CHAR_INFO cells[kScreenColumns];
    SMALL_RECT region{0, static_cast<SHORT>(row - 1), kScreenColumns - 1,
                      static_cast<SHORT>(row - 1)};
    ::ReadConsoleOutputW(handle_, cells, COORD{kScreenColumns, 1}, COORD{0, 0}, &region);
    std::wstring text;
    for (const CHAR_INFO& cell : cells)
      text += cell.Char.UnicodeChar;
    return text;
  }
  WORD Attribute(int row, int column) const {
    WORD attribute = 0;
    DWORD read = 0;
    ::ReadConsoleOutputAttribute(handle_, &attribute, 1,
                                 COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)},
                                 &read);
    return attribute;
  }
  void Put(int row, int column, const std::wstring& text) const {
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(
        handle_, text.data(), static_cast<DWORD>(text.size()),
        COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &written);
  }
  CONSOLE_CURSOR_INFO Cursor() const {
    CONSOLE_CURSOR_INFO info{};
    ::GetConsoleCursorInfo(handle_, &info);
    return info;
  }
  COORD CursorPlace() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(handle_, &info);
    return info.dwCursorPosition;
  }

 private:
  HANDLE handle_;
};

std::wstring Padded(std::wstring text) {
  text.resize(kScreenColumns, L' ');
  return text;
}

class WindowsTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(buffer.IsOpen()) << "no console: " << ::GetLastError(); }
  ConsoleBuffer buffer;
  Keyboard keyboard;
};

TEST_F(WindowsTerminalTest, CellsAreTheGlyphsOfCodePage437InLightGreyOnBlack) {
  buffer.Put(25, 1, L"left over from before");
  WindowsTerminal terminal(buffer.get());
  TextScreen screen(terminal, keyboard);
  screen.ClearScreen();
  screen.MoveCursor(3, 1);
  screen.WriteScreenText("\xDA\xC4\xBF \x01\x1F\x7F \xE9 abc");
  screen.MoveCursor(25, 75);
  screen.PutScreenChar(0);  // shown as a blank
  EXPECT_EQ(buffer.Row(3), Padded(L"┌─┐ ☺▼⌂ Θ abc"));
  EXPECT_EQ(buffer.Row(25), Padded(L""));  // the first update drew the whole screen
  EXPECT_EQ(buffer.Attribute(3, 1), FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
  EXPECT_EQ(buffer.Attribute(25, 1), FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
}

TEST_F(WindowsTerminalTest, AnUpdateWritesOnlyTheChangedSpansAndAScrollTheWholeRegion) {
  WindowsTerminal terminal(buffer.get());
  TextScreen screen(terminal, keyboard);
  screen.ClearScreen();
  screen.MoveCursor(24, 1);
  screen.WriteScreenText("bottom of the region");
  screen.MoveCursor(25, 1);
  screen.WriteScreenText("status row");
  // Cells the screen did not change are not written again: a mark put there stays.
  buffer.Put(10, 1, L"mark");
  screen.MoveCursor(16, 40);
  screen.WriteScreenText("123");
  EXPECT_EQ(buffer.Row(10), Padded(L"mark"));
  EXPECT_EQ(buffer.Row(16), Padded(std::wstring(39, L' ') + L"123"));
  // A scroll moves rows 1-24 up, row 25 stays.
  screen.MoveCursor(24, 1);
  screen.EndScreenLine();
  EXPECT_EQ(buffer.Row(23), Padded(L"bottom of the region"));
  EXPECT_EQ(buffer.Row(24), Padded(L""));
  EXPECT_EQ(buffer.Row(15), Padded(std::wstring(39, L' ') + L"123"));
  EXPECT_EQ(buffer.Row(9), Padded(L""));
  EXPECT_EQ(buffer.Row(25), Padded(L"status row"));
}

TEST_F(WindowsTerminalTest, TheCursorsTwoShapesAndItsPlace) {
  WindowsTerminal terminal(buffer.get());
  TextScreen screen(terminal, keyboard);
  screen.ClearScreen();
  EXPECT_FALSE(buffer.Cursor().bVisible);
  screen.MoveCursor(7, 50);
  screen.ShowCursor(CursorShape::kUnderline);
  EXPECT_TRUE(buffer.Cursor().bVisible);
  EXPECT_EQ(buffer.Cursor().dwSize, 25u);
  EXPECT_EQ(buffer.CursorPlace().X, 49);
  EXPECT_EQ(buffer.CursorPlace().Y, 6);
  screen.ShowCursor(CursorShape::kBlock);
  EXPECT_EQ(buffer.Cursor().dwSize, 50u);  // the lower half of the cell
  screen.HideCursor();
  EXPECT_FALSE(buffer.Cursor().bVisible);
}

TEST_F(WindowsTerminalTest, RestoreShowsTheCursorAsFoundWhereTheLastOutputLeftIt) {
  const CONSOLE_CURSOR_INFO found{80, TRUE};
  ASSERT_TRUE(::SetConsoleCursorInfo(buffer.get(), &found));
  {
    WindowsTerminal terminal(buffer.get());
    TextScreen screen(terminal, keyboard);
    EXPECT_FALSE(buffer.Cursor().bVisible);
    screen.ClearScreen();
    screen.MoveCursor(24, 1);
    screen.ShowCursor(CursorShape::kUnderline);
    screen.HideCursor();
    screen.MoveCursor(12, 5);
    terminal.Restore();
    screen.MoveCursor(1, 1);
    screen.WriteScreenText("after the end");  // reaches the console no more
  }
  EXPECT_TRUE(buffer.Cursor().bVisible);
  EXPECT_EQ(buffer.Cursor().dwSize, 80u);
  EXPECT_EQ(buffer.CursorPlace().X, 4);
  EXPECT_EQ(buffer.CursorPlace().Y, 11);
  EXPECT_EQ(buffer.Row(1), Padded(L""));
}

TEST_F(WindowsTerminalTest, AWindowTooSmallShowsOneLineUntilARepaintThatFits) {
  WindowsTerminal terminal(buffer.get());
  TextScreen screen(terminal, keyboard);
  screen.ClearScreen();
  screen.MoveCursor(5, 1);
  screen.WriteScreenText("before");
  terminal.Repaint(false);
  EXPECT_EQ(buffer.Row(1), Padded(L"zorbel needs a terminal of at least 80 columns and 25 rows"));
  EXPECT_EQ(buffer.Row(5), Padded(L""));
  screen.MoveCursor(6, 1);
  screen.WriteScreenText("held");
  EXPECT_EQ(buffer.Row(6), Padded(L""));
  EXPECT_EQ(terminal.ScreenHeldFromASmallWindow(), "\n\n\n\nbefore\nheld\n");
  terminal.Repaint(true);
  EXPECT_EQ(buffer.Row(1), Padded(L""));
  EXPECT_EQ(buffer.Row(5), Padded(L"before"));
  EXPECT_EQ(buffer.Row(6), Padded(L"held"));
  EXPECT_EQ(terminal.ScreenHeldFromASmallWindow(), std::nullopt);
}

TEST_F(WindowsTerminalTest, ConsoleWindowSizeIsTheWindowsNotTheBuffers) {
  const auto size = ConsoleWindowSize(buffer.get());
  ASSERT_TRUE(size.has_value());
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer.get(), &info));
  EXPECT_EQ(size->columns, info.srWindow.Right - info.srWindow.Left + 1);
  EXPECT_EQ(size->rows, info.srWindow.Bottom - info.srWindow.Top + 1);
  EXPECT_FALSE(ConsoleWindowSize(INVALID_HANDLE_VALUE).has_value());
}

}  // namespace
}  // namespace zorbel
