#include "command/LayoutCopybook.h"

#include <algorithm>
#include <vector>

#include "codepage/Utf8Assembler.h"
#include "command/CobolNames.h"
#include "command/LayoutWords.h"

namespace zorbel {
namespace {

// Fixed form: a comment has its * in column 7, and nothing counts past column 72.
constexpr std::size_t kLastColumn = 72;
constexpr std::string_view kComment = "      * ";
constexpr std::string_view kItemComment = "      *    ";
constexpr std::string_view kRecordLevel = "       01  ";
constexpr std::string_view kItemLevel = "           05  ";

// A comment line of any text: a control byte, which would end the line or confuse an editor,
// shows as ?; the text is cut at a character's end before column 73.
std::string CommentLine(std::string_view lead, std::string_view text) {
  std::string line(lead);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length =
        Utf8CharacterAt(text.substr(at)).value_or(Utf8Character{0, 1}).length;
    if (line.size() + length > kLastColumn) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      line += '?';
    } else {
      line.append(text.substr(at, length));
    }
    at += length;
  }
  return line + "\n";
}

std::string Item(const std::string& name, int bytes) {
  std::string line(kItemLevel);
  line += name;
  line.append(CobolNames::kLongest + 1 - name.size(), ' ');
  return line + "PIC X(" + std::to_string(bytes) + ").\n";
}

// The record's name: the table's file name without its folder and extension, the folder ended
// by either host's separator (a Windows name's too).
std::string_view TableStem(std::string_view shown) {
  shown.remove_prefix(shown.find_last_of("/\\:") + 1);
  const std::size_t dot = shown.find_last_of('.');
  return dot == std::string_view::npos || dot == 0 ? shown : shown.substr(0, dot);
}

// What a program does with a field's bytes, where there is more to say than PIC X tells.
std::string HowToRead(const FieldLayout& field, const std::string& name) {
  if (const auto note = NoteOf(field)) return "not text: " + std::string(*note);
  switch (field.type) {
    case 'N':
      return "a number as text: FUNCTION NUMVAL(" + name + ") gives it";
    case 'F':
      return "a number as text: FUNCTION NUMVAL-F(" + name + ") gives it";
    case 'D':
      return "a date as YYYYMMDD, blank where none is given";
    case 'L':
      return "T or Y true, F or N false, ? or blank not known";
    default:
      return "";
  }
}

// The comments before a field's item: its figures as the table has them, and how to read it.
std::string FieldComments(const FieldLayout& field, const std::string& name) {
  if (field.content == FieldContent::kDeletionFlag)
    return CommentLine(kItemComment, "the record's flag byte: * deleted, blank kept");
  std::string figures = (field.name.empty() ? std::string("(no name)") : field.name) + ": type " +
                        TypeShown(field) + ", length " + std::to_string(field.length) +
                        ", decimals " + std::to_string(field.decimals);
  if (field.hidden) figures += ", hidden";
  if (field.last - field.first + 1 < field.length) figures += ", cut at the line end";
  std::string comments = CommentLine(kItemComment, figures);
  if (const std::string how = HowToRead(field, name); !how.empty())
    comments += CommentLine(kItemComment, how);
  return comments;
}

}  // namespace

std::string LayoutCopybook(const std::string& tableShown, const TableLayout& layout,
                           LineEnd lineEnd) {
  CobolNames names;
  const std::string_view end = NameOf(lineEnd).bytes;
  const std::string text = layout.codePage || layout.encoding
                               ? "its text in code page " + CodePageShown(layout)
                               : std::string("code page not given");
  std::string copybook =
      CommentLine(kComment, tableShown + ": " + VersionShown(layout) + ", " + text);
  copybook += CommentLine(kComment, "One record a line of " +
                                        std::to_string(layout.lineLength + end.size()) +
                                        " bytes, its end included: read the");
  copybook += CommentLine(kComment, "converted file as ORGANIZATION SEQUENTIAL.");
  copybook += std::string(kRecordLevel) + names.Give(TableStem(tableShown), "TABLE") + ".\n";

  std::vector<const FieldLayout*> byColumn;
  for (const FieldLayout& field : layout.fields)
    byColumn.push_back(&field);
  std::stable_sort(byColumn.begin(), byColumn.end(),
                   [](const FieldLayout* a, const FieldLayout* b) { return a->first < b->first; });
  const auto filler = [&copybook](int first, int last) {
    if (last < first) return;
    copybook += CommentLine(kItemComment, "columns " + std::to_string(first) + " to " +
                                              std::to_string(last) + ": no field");
    copybook += Item("FILLER", last - first + 1);
  };
  int next = 1;
  for (const FieldLayout* field : byColumn) {
    filler(next, field->first - 1);
    const std::string name = names.Give(field->name, "FIELD");
    copybook += FieldComments(*field, name) + Item(name, field->last - field->first + 1);
    next = field->last + 1;
  }
  filler(next, layout.lineLength);
  if (!end.empty()) {
    copybook += CommentLine(kItemComment, "the line end, " + std::string(NameOf(lineEnd).words));
    copybook += Item("FILLER", static_cast<int>(end.size()));
  }
  return copybook;
}

}  // namespace zorbel
