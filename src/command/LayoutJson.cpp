#include "command/LayoutJson.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codepage/Utf8Assembler.h"
#include "command/LayoutWarningWords.h"
#include "command/LayoutWords.h"

namespace zorbel {

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const auto character = Utf8CharacterAt(bytes.substr(i))) {
      out.append(bytes.substr(i, character->length));
      i += character->length;
    } else {
      out += "\\uFFFD";
      ++i;
    }
  }
  return out + "\"";
}

std::string LayoutJson(const std::string& tableShown, const TableLayout& layout, LineEnd lineEnd) {
  const TableHeader& header = layout.header;
  const auto orNull = [](const std::optional<std::string>& text) {
    return text ? JsonString(*text) : std::string("null");
  };
  std::string json = "{\n";
  json += "  \"table\": " + JsonString(tableShown) + ",\n";
  json += "  \"version\": " + JsonString(VersionShown(layout)) + ",\n";
  json += "  \"versionByte\": " + std::to_string(header.version) + ",\n";
  json += "  \"lastUpdate\": " + orNull(LastUpdate(header)) + ",\n";
  json += "  \"codePage\": " +
          (layout.codePage ? std::to_string(*layout.codePage) : std::string("null")) + ",\n";
  json += "  \"encoding\": " + orNull(layout.encoding) + ",\n";
  json += "  \"records\": " + std::to_string(header.recordCount) + ",\n";
  json += "  \"headerLength\": " + std::to_string(header.headerLength) + ",\n";
  json += "  \"recordLength\": " + std::to_string(header.recordLength) + ",\n";
  json += "  \"lineLength\": " + std::to_string(layout.lineLength) + ",\n";
  json += "  \"lineEnd\": " + JsonString(NameOf(lineEnd).option) + ",\n";
  json += "  \"fields\": [";
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& field = layout.fields[i];
    const auto note = NoteOf(field);
    json += i == 0 ? "\n" : ",\n";
    json += "    {\"name\": " + JsonString(field.name) +
            ", \"type\": " + JsonString(TypeShown(field)) +
            ", \"length\": " + std::to_string(field.length) +
            ", \"decimals\": " + std::to_string(field.decimals) +
            ", \"first\": " + std::to_string(field.first) +
            ", \"last\": " + std::to_string(field.last) +
            ", \"hidden\": " + (field.hidden ? "true" : "false") +
            ", \"note\": " + (note ? JsonString(*note) : std::string("null")) + "}";
  }
  json += layout.fields.empty() ? "],\n" : "\n  ],\n";
  json += "  \"warnings\": [";
  const std::vector<std::string> warnings = WarningsWords(layout.warnings);
  for (std::size_t i = 0; i < warnings.size(); ++i)
    json += (i == 0 ? "" : ", ") + JsonString(warnings[i]);
  json += "]\n}\n";
  return json;
}

}  // namespace zorbel
