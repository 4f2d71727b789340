#include "command/LayoutCsv.h"

#include "command/LayoutWords.h"

namespace zorbel {
namespace {

// A CSV cell: quoted, its quotes doubled, where it holds what a reader would split on.
std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos && !text.starts_with(' ') &&
      !text.ends_with(' ')) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string LayoutCsv(const TableLayout& layout) {
  std::string csv = "column,start,length,type,decimals\n";
  for (const FieldLayout& field : layout.fields) {
    // A system column (the null flags) would be a column of raw bytes.
    if (field.hidden) continue;
    // The columns the field fills in the line, which the schema cuts at.
    csv += Cell(field.name) + "," + std::to_string(field.first) + "," +
           std::to_string(field.last - field.first + 1) + "," + Cell(TypeShown(field)) + "," +
           std::to_string(field.decimals) + "\n";
  }
  return csv;
}

}  // namespace zorbel
