#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/Keyboard.h"
#include "platform/KeyPress.h"
#include "platform/Terminal.h"

namespace zorbel {

struct CursorPlace {
  int row;
  int column;  // 81 is the line-full state after a character in column 80

  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};

// The 80 x 25 text screen with its cursor, wrap and scroll rules, and the key poll. Every
// operation has reached the terminal when it returns.
class TextScreen {
 public:
  TextScreen(Terminal& terminal, Keyboard& keyboard);

  void OpenScreen();
  void CloseScreen();

  void ClearScreen();
  void MoveCursor(int row, int column);  // RunError 5 off the screen, nothing changed
  void PutScreenChar(uint8_t code);
  void PutScreenChars(std::string_view codes);  // each as PutScreenChar, in one update
  void EndScreenLine();
  void WriteScreenLine(std::string_view text);
  void WriteScreenText(std::string_view text);
  CursorPlace CursorPosition() const { return {cursorRow_, cursorColumn_}; }
  void Beep();
  void ShowCursor(CursorShape shape);
  void HideCursor();

  // Empty: no key waiting; one byte: a character code; two bytes: 0 and the scan code of a
  // recognised extended key. Never waits; every other key is dropped.
  std::string PollKey();
  bool KeyWaiting() const { return keyboard_.KeyWaiting(); }
  // The line editor's wait for a key: a requested pause holds it until the pause ends, even
  // with keys queued.
  KeyPress WaitForKey() {
    keyboard_.WaitWhileHeld();
    return keyboard_.ReadKey();
  }

  std::string RowText(int row) const;  // the 80 bytes of a row
  const ScreenImage& image() const { return image_; }

  // Holds back the terminal update until the outermost batch ends, so that a composite
  // operation reaches the terminal in one piece.
  class Batch {
   public:
    explicit Batch(TextScreen& screen) : screen_(screen) { ++screen_.batchDepth_; }
    ~Batch() {
      if (--screen_.batchDepth_ == 0) screen_.PresentNow();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    TextScreen& screen_;
  };

 private:
  void Put(uint8_t code);
  void EndLine();
  void Write(std::string_view text);
  // Inline: inside a batch, every operation's update is this one test.
  void Present() {
    if (batchDepth_ == 0) PresentNow();
  }
  void PresentNow();

  Terminal& terminal_;
  Keyboard& keyboard_;
  ScreenImage image_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  ScreenDamage damage_;  // what changed since the last update; at first all, unknown
  int batchDepth_ = 0;
};

}  // namespace zorbel
