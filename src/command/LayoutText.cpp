#include "command/LayoutText.h"

#include <algorithm>

#include "codepage/Cp437.h"
#include "command/NumberWords.h"

namespace zorbel {
namespace {

std::string Padded(std::string utf8, std::size_t glyphs, std::size_t width) {
  if (glyphs < width) utf8.append(width - glyphs, ' ');
  return utf8;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string LayoutText(const std::string& tableShown, const TableLayout& layout, LineEnd lineEnd) {
  const TableHeader& header = layout.header;
  std::string text =
      tableShown + ": " + layout.versionName + ", last updated " + LastUpdate(header) +
      ", code page " + (layout.codePage ? std::to_string(*layout.codePage) : "not given") + ", " +
      RecordsWord(header.recordCount) + ", header " + BytesWord(header.headerLength) + ", " +
      LineWords(header.recordLength, lineEnd) + ", record " + BytesWord(header.recordLength) +
      " with its flag\n";
  std::size_t nameWidth = 12;
  for (const FieldLayout& field : layout.fields)
    nameWidth = std::max(nameWidth, field.name.size() + 2);
  text += Padded("field", 5, nameWidth) + "type  length  decimals  first  last\n";
  for (const FieldLayout& field : layout.fields) {
    text += Padded(Cp437ToUtf8(field.name), field.name.size(), nameWidth);
    text += Padded(Cp437ToUtf8(std::string(1, static_cast<char>(field.type))), 1, 4);
    text += "  " + RightAligned(WithThousands(field.length), 6);
    text += "  " + RightAligned(WithThousands(field.decimals), 8);
    text += "  " + RightAligned(WithThousands(field.first), 5);
    text += "  " + RightAligned(WithThousands(field.last), 4);
    if (field.hidden) text += "  hidden";
    text += "\n";
  }
  return text;
}

}  // namespace zorbel
