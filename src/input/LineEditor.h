#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error/TerminationRequested.h"
#include "input/EditorKeyTable.h"
#include "platform/KeyPress.h"
#include "screen/TextScreen.h"

namespace zorbel {

// The state of one edit. Everything starts empty and in overwrite mode for every line.
struct EditLine {
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kMaxPending = 16;

  std::string text;        // codes 1-255
  std::size_t cursor = 0;  // 0 to text.size(): where the next character goes
  bool insertMode = false;
  std::string pending;  // typed characters not yet entered into the text
};

// How an edit ended.
enum class EditEnd : uint8_t { kEnter, kBreak };

// Edits one line in place on the screen, starting at the cursor. The shown line is kept up to
// date by steps relative to the cursor only, so it stays right when the screen scrolls under it.
class LineEditor {
 public:
  explicit LineEditor(TextScreen& screen) : screen_(screen) {}

  // Runs until Enter or a break. On Enter the cursor stays where it stood; on a break the
  // pending characters have been entered and the cursor stands after the text. The cursor is
  // hidden on return. InputEnded and TerminationRequested from the keyboard pass through.
  EditEnd Edit();

  const EditLine& line() const { return line_; }

 private:
  KeyPress AwaitKey();
  void ApplyInsertModeEffect(InsertModeEffect effect);
  void Act(EditAction action, uint8_t character);

  // One function per editing action.
  void TypeCharacter(uint8_t character);
  void Backspace();
  void Delete();
  void Left();
  void Right();
  void MoveTo(std::size_t index);
  void EraseToEnd();
  void EraseLine();
  void Tab();

  void EnterPending();
  void EnterCharacters(std::string_view characters);
  void Redisplay(std::size_t firstChanged, std::size_t oldCursor, std::size_t oldLength);
  void StepBack(std::size_t steps);
  void ApplyColumn81Rule();

  TextScreen& screen_;
  EditLine line_;
};

}  // namespace zorbel
