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

// The code page of the table's text and, where not its language driver gave it, what did:
// "1252", "65001 (UTF-8) from t.cpg", "KOI8-R from --code-page", "not given".
std::string CodePageShown(const TableLayout& layout);

// What the JSON calls the source of the code page.
std::string_view SourceName(CodePageSource source);

// The note on a field whose bytes are not text, or that is no field of the table; nothing for
// a text field.
inline std::optional<std::string_view> NoteOf(const FieldLayout& field) {
  switch (field.content) {
    case FieldContent::kMemoBlock:
    case FieldContent::kMemoBlockBinary:
      return "memo-block";
    case FieldContent::kBinary:
      return "binary";
    case FieldContent::kDeletionFlag:
      return "deletion-flag";
    case FieldContent::kText:
      break;
  }
  return std::nullopt;
}

// The note of a field's row in the text: a memo field's also says what its bytes hold and in
// which file its text is.
std::string RowNote(const FieldLayout& field, const TableLayout& layout);

}  // namespace zorbel
