#include "input/LineEditor.h"

#include <algorithm>

namespace zorbel {
namespace {

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Back over separators, then back over the word.
std::size_t StartOfWordLeft(std::string_view text, std::size_t index) {
  while (index > 0 && !IsWordCharacter(text[index - 1]))
    --index;
  while (index > 0 && IsWordCharacter(text[index - 1]))
    --index;
  return index;
}

// Over the rest of the current word, then over separators: the next word or the end.
std::size_t StartOfNextWord(std::string_view text, std::size_t index) {
  while (index < text.size() && IsWordCharacter(text[index]))
    ++index;
  while (index < text.size() && !IsWordCharacter(text[index]))
    ++index;
  return index;
}

constexpr std::size_t kTabWidth = 8;
constexpr uint8_t kBlank = ' ';

}  // namespace

EditEnd LineEditor::Edit() {
  {
    TextScreen::Batch batch(screen_);
    ApplyColumn81Rule();
  }
  for (;;) {
    if (!line_.pending.empty() && !screen_.KeyWaiting()) {
      TextScreen::Batch batch(screen_);
      EnterPending();
    }
    const KeyPress key = AwaitKey();
    TextScreen::Batch batch(screen_);
    screen_.HideCursor();
    const KeyRule rule = RuleOfKey(key);
    // Typed characters and editing keys act in the order they were pressed.
    if (rule.action != EditAction::kTypeCharacter) EnterPending();
    ApplyInsertModeEffect(rule.insertMode);
    if (rule.action == EditAction::kEnter) return EditEnd::kEnter;
    if (rule.action == EditAction::kBreak) {
      MoveTo(line_.text.size());
      return EditEnd::kBreak;
    }
    Act(rule.action, key.character);
  }
}

KeyPress LineEditor::AwaitKey() {
  screen_.ShowCursor(line_.insertMode ? CursorShape::kBlock : CursorShape::kUnderline);
  try {
    return screen_.WaitForKey();
  } catch (...) {
    screen_.HideCursor();
    throw;
  }
}

void LineEditor::ApplyInsertModeEffect(InsertModeEffect effect) {
  switch (effect) {
    case InsertModeEffect::kKept:
      break;
    case InsertModeEffect::kOff:
      line_.insertMode = false;
      break;
    case InsertModeEffect::kSwitched:
      line_.insertMode = !line_.insertMode;
      break;
  }
}

void LineEditor::Act(EditAction action, uint8_t character) {
  switch (action) {
    case EditAction::kTypeCharacter:
      TypeCharacter(character);
      break;
    case EditAction::kBackspace:
      Backspace();
      break;
    case EditAction::kDelete:
      Delete();
      break;
    case EditAction::kLeft:
      Left();
      break;
    case EditAction::kRight:
      Right();
      break;
    case EditAction::kHome:
      MoveTo(0);
      break;
    case EditAction::kEnd:
      MoveTo(line_.text.size());
      break;
    case EditAction::kWordLeft:
      MoveTo(StartOfWordLeft(line_.text, line_.cursor));
      break;
    case EditAction::kWordRight:
      MoveTo(StartOfNextWord(line_.text, line_.cursor));
      break;
    case EditAction::kEraseToEnd:
      EraseToEnd();
      break;
    case EditAction::kEraseLine:
      EraseLine();
      break;
    case EditAction::kTab:
      Tab();
      break;
    case EditAction::kBeep:
      screen_.Beep();
      break;
    case EditAction::kNothing:
    case EditAction::kIgnore:
    case EditAction::kEnter:
    case EditAction::kBreak:
      break;
  }
}

void LineEditor::TypeCharacter(uint8_t character) {
  if (line_.pending.size() == EditLine::kMaxPending) EnterPending();
  line_.pending.push_back(static_cast<char>(character));
}

void LineEditor::Backspace() {
  if (line_.text.empty()) return;
  const std::size_t oldLength = line_.text.size();
  const std::size_t oldCursor = line_.cursor;
  if (oldCursor == 0) {
    // Nothing lies left of the origin, so the character at the cursor goes.
    line_.text.erase(0, 1);
  } else {
    line_.text.erase(oldCursor - 1, 1);
    line_.cursor = oldCursor - 1;
  }
  Redisplay(line_.cursor, oldCursor, oldLength);
}

void LineEditor::Delete() {
  if (line_.cursor == line_.text.size()) return;
  const std::size_t oldLength = line_.text.size();
  line_.text.erase(line_.cursor, 1);
  Redisplay(line_.cursor, line_.cursor, oldLength);
}

void LineEditor::Left() {
  if (line_.cursor == 0) return;
  --line_.cursor;
  StepBack(1);
}

void LineEditor::Right() {
  if (line_.cursor == line_.text.size()) {
    EnterCharacters(std::string_view(" "));
    return;
  }
  screen_.PutScreenChar(static_cast<uint8_t>(line_.text[line_.cursor]));
  ++line_.cursor;
  ApplyColumn81Rule();
}

void LineEditor::MoveTo(std::size_t index) {
  const std::size_t oldCursor = line_.cursor;
  line_.cursor = index;
  Redisplay(oldCursor, oldCursor, line_.text.size());
}

void LineEditor::EraseToEnd() {
  const std::size_t oldLength = line_.text.size();
  line_.text.resize(line_.cursor);
  Redisplay(line_.cursor, line_.cursor, oldLength);
}

void LineEditor::EraseLine() {
  const std::size_t oldLength = line_.text.size();
  const std::size_t oldCursor = line_.cursor;
  line_.text.clear();
  line_.cursor = 0;
  Redisplay(0, oldCursor, oldLength);
}

void LineEditor::Tab() {
  const std::string blanks(kTabWidth - line_.cursor % kTabWidth, static_cast<char>(kBlank));
  EnterCharacters(blanks);
}

void LineEditor::EnterPending() {
  if (line_.pending.empty()) return;
  const std::string characters = std::move(line_.pending);
  line_.pending.clear();
  EnterCharacters(characters);
}

void LineEditor::EnterCharacters(std::string_view characters) {
  if (characters.empty()) return;
  std::string& text = line_.text;
  const std::size_t oldLength = text.size();
  const std::size_t oldCursor = line_.cursor;
  const std::size_t newLength = line_.insertMode
                                    ? oldLength + characters.size()
                                    : std::max(oldLength, oldCursor + characters.size());
  if (newLength > EditLine::kMaxLength) {
    // The whole group is dropped, with one beep for all of it.
    screen_.Beep();
    return;
  }
  if (line_.insertMode) {
    text.insert(oldCursor, characters);
  } else {
    text.replace(oldCursor, std::min(characters.size(), oldLength - oldCursor), characters);
  }
  line_.cursor = oldCursor + characters.size();
  Redisplay(oldCursor, oldCursor, oldLength);
}

// The screen cursor stands at oldCursor. Rewrites the text from firstChanged on, blanks what
// the text no longer reaches, and comes to rest at the cursor index, all by relative steps.
void LineEditor::Redisplay(std::size_t firstChanged, std::size_t oldCursor, std::size_t oldLength) {
  const std::string& text = line_.text;
  StepBack(oldCursor - firstChanged);
  for (std::size_t i = firstChanged; i < text.size(); ++i) {
    screen_.PutScreenChar(static_cast<uint8_t>(text[i]));
  }
  if (oldLength > text.size()) {
    const std::size_t cleared = oldLength - text.size();
    for (std::size_t i = 0; i < cleared; ++i)
      screen_.PutScreenChar(kBlank);
    StepBack(cleared);
  }
  if (line_.cursor < text.size()) {
    StepBack(text.size() - line_.cursor);
  } else {
    ApplyColumn81Rule();
  }
}

// One column left each; from column 1 to column 80 of the row above, and from the line-full
// state onto the character just written in column 80.
void LineEditor::StepBack(std::size_t steps) {
  for (std::size_t i = 0; i < steps; ++i) {
    const CursorPlace place = screen_.CursorPosition();
    if (place.column > 1) {
      screen_.MoveCursor(place.row, std::min(place.column - 1, kScreenColumns));
    } else if (place.row > 1) {
      screen_.MoveCursor(place.row - 1, kScreenColumns);
    }
  }
}

// The cursor is never left in the line-full state: the character under the cursor index (a
// blank past the end) is written into column 1 of the next row, and the cursor steps onto it.
void LineEditor::ApplyColumn81Rule() {
  if (screen_.CursorPosition().column <= kScreenColumns) return;
  const bool atEnd = line_.cursor == line_.text.size();
  screen_.PutScreenChar(atEnd ? kBlank : static_cast<uint8_t>(line_.text[line_.cursor]));
  StepBack(1);
}

}  // namespace zorbel
