// Any bytes as a table whose layout is read (through the table reader, over files in memory)
// and printed: no crash and no undefined behaviour; a table that cannot hold a descriptor list
// fails with words; otherwise every field lies inside the line (its first and last column within
// 1 to the record length less one) and no two share a column, the text has one row per field,
// and the JSON is well formed (valid UTF-8, control characters escaped) and shows the same
// columns; the copybook of the lines with their flag is comments and items within column 72, the
// items filling the line and its end, each field's a COBOL word of its own.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "command/CobolReservedWords.h"
#include "command/CommandFailure.h"
#include "command/LayoutCommand.h"
#include "command/LayoutCopybook.h"
#include "command/LayoutJson.h"
#include "command/LayoutText.h"
#include "command/OpenedTable.h"
#include "table/DeletionFlag.h"
#include "table/TableLayout.h"

namespace zorbel::fuzz {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Just enough JSON to check the layout's: objects, arrays, strings, numbers, true, false, null.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json& operator[](const std::string& name) const {
    static const Json none;
    const auto found = members.find(name);
    return found == members.end() ? none : found->second;
  }
};

// A strict reader: any deviation from the grammar breaks the promise of well-formed JSON.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  Json Document() {
    Json value = Value();
    Space();
    Require(at_ == text_.size(), "the JSON is one value with nothing after it");
    return value;
  }

 private:
  void Space() {
    while (at_ < text_.size() &&
           (Peek() == ' ' || Peek() == '\n' || Peek() == '\t' || Peek() == '\r'))
      ++at_;
  }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Expect(char c) {
    Require(Peek() == c, "the JSON follows its grammar");
    ++at_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // The items of an object or an array, after its opening bracket, up to `close`.
  template <typename Item>
  void Items(char close, Item&& item) {
    ++at_;
    Space();
    if (Peek() != close) {
      for (;;) {
        item();
        Space();
        if (Peek() == close) break;
        Expect(',');
      }
    }
    ++at_;
  }

  Json Value() {
    Space();
    Json value;
    const char c = Peek();
    if (c == '{') {
      value.kind = Json::Kind::kObject;
      Items('}', [&] {
        Space();
        const std::string name = String();
        Space();
        Expect(':');
        Require(value.members.emplace(name, Value()).second, "no member twice in an object");
      });
    } else if (c == '[') {
      value.kind = Json::Kind::kArray;
      Items(']', [&] { value.items.push_back(Value()); });
    } else if (c == '"') {
      value.kind = Json::Kind::kString;
      value.text = String();
    } else if (Literal("true") || Literal("false")) {
      value.kind = Json::Kind::kBool;
    } else if (Literal("null")) {
      value.kind = Json::Kind::kNull;
    } else {
      value.kind = Json::Kind::kNumber;
      value.number = Number();
    }
    return value;
  }

  double Number() {
    const std::size_t start = at_;
    if (Peek() == '-') ++at_;
    Require(Digit(), "a number begins with a digit");
    if (Peek() == '0') {
      ++at_;
    } else {
      while (Digit())
        ++at_;
    }
    if (Peek() == '.') {
      ++at_;
      Require(Digit(), "a fraction has digits");
      while (Digit())
        ++at_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      Require(Digit(), "an exponent has digits");
      while (Digit())
        ++at_;
    }
    return std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
  }
  bool Digit() const { return Peek() >= '0' && Peek() <= '9'; }

  // The string's bytes as written: escapes are checked, not decoded (the checks need no more).
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      Require(at_ < text_.size(), "a string is closed");
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') break;
      Require(c >= 0x20, "a control character in a string is escaped");
      if (c == '\\') {
        ++at_;
        const char e = Peek();
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            const char h = at_ + i < text_.size() ? text_[at_ + i] : '\0';
            Require((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'),
                    "a \\u escape has four hex digits");
          }
          at_ += 5;
        } else {
          Require(std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos && e != '\0',
                  "an escape is one JSON knows");
          ++at_;
        }
        out += '?';
        continue;
      }
      const std::size_t length = Utf8Length(text_, at_);
      Require(length != 0, "a string is valid UTF-8");
      out.append(text_.substr(at_, length));
      at_ += length;
    }
    ++at_;
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A user-defined word of COBOL: letters, digits and hyphens, a letter first, no hyphen last, at
// most 30, and not reserved.
bool CobolWord(const std::string& word) {
  const bool characters = std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
  return characters && !word.empty() && word.size() <= 30 && word[0] >= 'A' && word[0] <= 'Z' &&
         word.back() != '-' && !IsCobolReservedWord(word);
}

// The copybook's lines: comments and items in their columns, the items' bytes a whole line.
void CheckCopybook(const TableLayout& layout) {
  std::istringstream lines(LayoutCopybook("t.dbf", layout, LineEnd::kCrLf));
  const std::string item = "           05  ";
  std::set<std::string> names;
  long bytes = 0;
  for (std::string line; std::getline(lines, line);) {
    Require(line.size() <= 72, "a copybook line ends by column 72");
    if (line.starts_with("      *")) continue;
    if (line.starts_with("       01  ")) {
      const std::string record = line.substr(11, line.size() - 12);
      Require(CobolWord(record) && line.back() == '.', "the record is named by a COBOL word");
      names.insert(record);
      continue;
    }
    Require(line.starts_with(item), "a line is a comment, the record or an item");
    const std::size_t nameEnd = line.find(' ', item.size());
    const std::string name = line.substr(item.size(), nameEnd - item.size());
    const std::size_t pic = line.find("PIC X(", nameEnd);
    Require(pic != std::string::npos && line.ends_with(").") && name.size() <= 30,
            "an item is a name and PIC X(n)");
    if (name != "FILLER") {
      Require(CobolWord(name), "an item is named by a COBOL word");
      Require(names.insert(name).second, "no two items share a name");
    }
    bytes += std::atol(line.c_str() + pic + 6);
  }
  Require(bytes == layout.lineLength + 2, "the items fill the line and its CR LF");
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  MemoryCommandHost host;
  host.files.Put("t.dbf", std::string(reinterpret_cast<const char*>(data), size));
  TableLayout layout;
  try {
    const OpenedTable table("t.dbf", host);
    layout = ReadLayoutOf(table, host.Decoder());
  } catch (const CommandFailure& failure) {
    Require(failure.name() == "t.dbf" && *failure.what() != '\0',
            "a layout that fails names the table and says why");
    return 0;
  }

  const long lineLength = layout.header.DataLength();
  std::vector<std::pair<int, int>> columns;
  for (const FieldLayout& field : layout.fields) {
    Require(field.first >= 1 && field.first <= field.last && field.last <= lineLength,
            "no field is shown outside the line");
    columns.emplace_back(field.first, field.last);
  }
  std::sort(columns.begin(), columns.end());
  for (std::size_t i = 1; i < columns.size(); ++i)
    Require(columns[i - 1].second < columns[i].first, "no two fields share a column");

  const std::string text = LayoutText("t.dbf", layout);
  Require(ValidUtf8(text), "the text is valid UTF-8");
  std::size_t rows = 0;
  for (const char c : text)
    rows += c == '\n';
  Require(rows == 2 + layout.fields.size() && text.back() == '\n',
          "the text is the facts, the titles and one row per field");

  const Json json = JsonReader(LayoutJson("t.dbf", layout)).Document();
  Require(json.kind == Json::Kind::kObject, "the JSON is one object");
  const Json& fields = json["fields"];
  Require(fields.kind == Json::Kind::kArray && fields.items.size() == layout.fields.size(),
          "the JSON lists every field");
  for (std::size_t i = 0; i < fields.items.size(); ++i) {
    const Json& first = fields.items[i]["first"];
    const Json& last = fields.items[i]["last"];
    Require(first.kind == Json::Kind::kNumber && last.kind == Json::Kind::kNumber &&
                first.number == layout.fields[i].first && last.number == layout.fields[i].last,
            "the JSON shows each field's columns");
  }
  Require(json["warnings"].kind == Json::Kind::kArray &&
              json["warnings"].items.size() == layout.warnings.size(),
          "the JSON lists every warning");

  ShowFlagFirst(layout);
  CheckCopybook(layout);
  return 0;
}
