#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorbel::testing {

// Builds the bytes of a small dBASE table, and, independently of the program, the text a
// conversion must produce: every record's data bytes and CR LF.
struct DbfTable {
  struct Field {
    std::string name;
    char type = 'C';
    uint8_t width = 0;
  };

  uint8_t version = 0x03;
  uint8_t year = 126;  // 2026
  uint8_t month = 12;
  uint8_t day = 22;
  std::vector<Field> fields;
  std::vector<std::string> records;  // data bytes, without the deletion flag
  std::vector<bool> deleted;         // per record; missing entries are live records

  // Header fields as stored; left empty they are derived from the fields and records.
  std::optional<uint32_t> recordCountField;
  std::optional<uint16_t> headerLengthField;
  std::optional<uint16_t> recordLengthField;

  bool endMarker = true;  // 0x1A after the last record
  std::string trailing;   // bytes after the marker (or after the last record)

  uint16_t RecordLength() const {
    if (recordLengthField) return *recordLengthField;
    unsigned length = 1;
    for (const Field& field : fields)
      length += field.width;
    return static_cast<uint16_t>(length);
  }

  uint16_t HeaderLength() const {
    if (headerLengthField) return *headerLengthField;
    return static_cast<uint16_t>(32 + 32 * fields.size() + 1);
  }

  // The header as a dBASE III table lays it out: 32 bytes, a descriptor per field, 0x0D.
  std::string HeaderBytes() const {
    std::string header(32, '\0');
    header[0] = static_cast<char>(version);
    header[1] = static_cast<char>(year);
    header[2] = static_cast<char>(month);
    header[3] = static_cast<char>(day);
    const uint32_t count = recordCountField.value_or(static_cast<uint32_t>(records.size()));
    for (int i = 0; i < 4; ++i)
      header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    const uint16_t headerLength = HeaderLength();
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    const uint16_t recordLength = RecordLength();
    header[10] = static_cast<char>(recordLength & 0xFF);
    header[11] = static_cast<char>(recordLength >> 8);
    for (const Field& field : fields) {
      std::string descriptor(32, '\0');
      descriptor.replace(0, std::min<std::size_t>(field.name.size(), 10), field.name, 0, 10);
      descriptor[11] = field.type;
      descriptor[16] = static_cast<char>(field.width);
      header += descriptor;
    }
    header += '\x0D';
    return header;
  }

  std::string Bytes() const {
    // A header-length field larger than the header pads it; a smaller one leaves it whole.
    std::string bytes = HeaderBytes();
    bytes.resize(std::max<std::size_t>(bytes.size(), HeaderLength()), '\0');
    for (std::size_t i = 0; i < records.size(); ++i) {
      const bool isDeleted = i < deleted.size() && deleted[i];
      bytes += isDeleted ? '*' : ' ';
      bytes += records[i];
    }
    if (endMarker) bytes += '\x1A';
    return bytes + trailing;
  }

  // What the converted file must hold.
  std::string ExpectedText() const {
    std::string text;
    for (const std::string& record : records)
      text += record + "\r\n";
    return text;
  }
};

// A table of `count` records over two character fields, each record distinct.
inline DbfTable SampleTable(int count) {
  DbfTable table;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}};
  for (int i = 0; i < count; ++i) {
    std::string name = "Name" + std::to_string(i);
    std::string city = "City" + std::to_string(i % 97);
    name.resize(10, ' ');
    city.resize(8, ' ');
    table.records.push_back(name + city);
  }
  return table;
}

}  // namespace zorbel::testing
