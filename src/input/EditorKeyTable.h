#pragma once

#include <cstdint>

#include "platform/KeyPress.h"

namespace zorbel {

// What a key does to the line.
enum class EditAction : uint8_t {
  kTypeCharacter,
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kEraseToEnd,
  kEraseLine,
  kTab,
  kNothing,
  kBeep,
  kBreak,
  kIgnore,
};

// What happens to insert mode before the key acts.
enum class InsertModeEffect : uint8_t { kKept, kOff, kSwitched };

struct KeyRule {
  EditAction action;
  InsertModeEffect insertMode;

  friend bool operator==(const KeyRule&, const KeyRule&) = default;
};

// The key table of the line editor: a character key by its character code, an extended key
// (character 0) by its scan code, Ctrl+Break as scan code 0.
KeyRule RuleOfKey(const KeyPress& key) noexcept;

}  // namespace zorbel
