#include "command/LayoutText.h"

#include <algorithm>

#include "codepage/Utf8Assembler.h"
#include "command/LayoutWords.h"
#include "command/NumberWords.h"

namespace zorbel {
namespace {

// The terminal columns a UTF-8 text takes: the wide characters of East Asian scripts take two.
std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    // A byte of no character takes a column, as the terminal's replacement does.
    const Utf8Character character =
        Utf8CharacterAt(utf8.substr(at)).value_or(Utf8Character{0xFFFD, 1});
    const char32_t code = character.codePoint;
    const std::size_t length = character.length;
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6);
    width += wide ? 2 : 1;
    at += length;
  }
  return width;
}

std::string Padded(std::string utf8, std::size_t width) {
  const std::size_t shown = DisplayWidth(utf8);
  if (shown < width) utf8.append(width - shown, ' ');
  return utf8;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A row's name: a dash where it is empty, so that the eye still finds one under the title.
std::string NameInRow(const FieldLayout& field) {
  return field.name.empty() ? "-" : field.name;
}

}  // namespace

std::string LayoutText(const std::string& tableShown, const TableLayout& layout, LineEnd lineEnd) {
  const TableHeader& header = layout.header;
  std::string text =
      tableShown + ": " + VersionShown(layout) +
      ", last updated: " + LastUpdate(header).value_or("not given") +
      ", code page: " + (layout.codePage ? std::to_string(*layout.codePage) : "not given") + ", " +
      RecordsWord(header.recordCount) + ", header " + BytesWord(header.headerLength) + ", record " +
      BytesWord(header.recordLength) + " with its flag, " + "lines of " +
      LineLengthWords(layout.lineLength, lineEnd) + "\n";
  std::size_t nameWidth = 12;
  for (const FieldLayout& field : layout.fields)
    nameWidth = std::max(nameWidth, DisplayWidth(NameInRow(field)) + 2);
  text += Padded("field", nameWidth) + "type  length  decimals  first  last  flags   note\n";
  for (const FieldLayout& field : layout.fields) {
    text += Padded(NameInRow(field), nameWidth);
    text += Padded(TypeShown(field), 4);
    text += "  " + RightAligned(WithThousands(field.length), 6);
    text += "  " + RightAligned(WithThousands(field.decimals), 8);
    text += "  " + RightAligned(WithThousands(field.first), 5);
    text += "  " + RightAligned(WithThousands(field.last), 4);
    text += "  " + Padded(field.hidden ? "hidden" : "-", 6);
    text += "  " + std::string(NoteOf(field).value_or("-")) + "\n";
  }
  return text;
}

}  // namespace zorbel
