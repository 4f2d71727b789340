#pragma once

// What the layout's text, JSON and CSV forms say alike of a table and its fields.

#include <optional>
#include <string>
#include <string_view>

#include "codepage/Cp437.h"
#include "table/TableLayout.h"

namespace zorbel {

// The format's name, or "unknown (0x99)" for a version byte of no known format.
std::string VersionShown(const TableLayout& layout);

// The date of the last update, YYYY-MM-DD; nothing when the bytes are no date of the calendar.
std::optional<std::string> LastUpdate(const TableHeader& header);

// The type letter as UTF-8, its code page 437 glyph.
inline std::string TypeShown(const FieldLayout& field) {
  const char type = static_cast<char>(field.type);
  return Cp437ToUtf8(std::string_view(&type, 1));
}

// The note on a field whose bytes are not text; nothing for text.
inline std::optional<std::string_view> NoteOf(const FieldLayout& field) {
  switch (field.content) {
    case FieldContent::kMemoBlock:
      return "memo-block";
    case FieldContent::kBinary:
      return "binary";
    case FieldContent::kText:
      break;
  }
  return std::nullopt;
}

}  // namespace zorbel
