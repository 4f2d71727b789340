#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorbel::testing {

// Builds the bytes of a small dBASE table, and, independently of the program, the text a
// conversion must produce: every record's data bytes and CR LF. The version byte chooses the
// descriptors: 32 bytes from byte 32 (Visual FoxPro's with a displacement, flags and the
// 263-byte backlink), or dBASE 7's 48 bytes after a 68-byte header.
struct DbfTable {
  struct Field {
    Field(std::string fieldName, char fieldType, uint16_t fieldWidth, uint8_t fieldDecimals = 0,
          uint8_t fieldFlags = 0, std::optional<uint32_t> fieldDisplacement = std::nullopt)
        : name(std::move(fieldName)),
          type(fieldType),
          width(fieldWidth),
          decimals(fieldDecimals),
          flags(fieldFlags),
          displacement(fieldDisplacement) {}

    std::string name;
    char type = 'C';
    uint16_t width = 0;  // a character field above 255 keeps the high byte in the decimals
    uint8_t decimals = 0;
    uint8_t flags = 0;                     // Visual FoxPro: 0x01 a hidden system field
    std::optional<uint32_t> displacement;  // Visual FoxPro; left empty: after the fields before
  };

  uint8_t version = 0x03;
  bool shortDescriptors = false;  // a dBASE 7 version byte over dBASE IV's 32-byte descriptors
  uint8_t languageDriver = 0;     // byte 29
  uint8_t year = 126;             // 2026
  uint8_t month = 12;
  uint8_t day = 22;
  std::vector<Field> fields;
  std::vector<std::string> records;  // data bytes, without the deletion flag
  std::vector<bool> deleted;         // per record; missing entries are live records

  // Header fields as stored; left empty they are derived from the fields and records.
  std::optional<uint32_t> recordCountField;
  std::optional<uint16_t> headerLengthField;
  std::optional<uint16_t> recordLengthField;

  char listEnd = '\x0D';  // after the descriptors
  bool endMarker = true;  // 0x1A after the last record
  std::string trailing;   // bytes after the marker (or after the last record)

  uint16_t RecordLength() const {
    if (recordLengthField) return *recordLengthField;
    unsigned length = 1;
    for (const Field& field : fields)
      length += field.width;
    return static_cast<uint16_t>(length);
  }

  bool IsDbase7() const { return (version == 0x04 || version == 0x8C) && !shortDescriptors; }
  bool IsVisualFoxPro() const { return version >= 0x30 && version <= 0x32; }
  std::size_t ListStart() const { return IsDbase7() ? 68 : 32; }
  std::size_t DescriptorSize() const { return IsDbase7() ? 48 : 32; }
  std::size_t BacklinkSize() const { return IsVisualFoxPro() ? 263 : 0; }

  uint16_t HeaderLength() const {
    if (headerLengthField) return *headerLengthField;
    return static_cast<uint16_t>(ListStart() + DescriptorSize() * fields.size() + 1 +
                                 BacklinkSize());
  }

  // The header: the figures, the descriptors, the list's end, and Visual FoxPro's backlink.
  std::string HeaderBytes() const {
    std::string header(ListStart(), '\0');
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
    header[29] = static_cast<char>(languageDriver);
    uint32_t next = 1;  // the record's byte after the fields so far
    for (const Field& field : fields) {
      std::string descriptor(DescriptorSize(), '\0');
      const std::size_t nameLength = IsDbase7() ? 32 : 10;
      descriptor.replace(0, std::min(field.name.size(), nameLength), field.name, 0, nameLength);
      const std::size_t typeAt = IsDbase7() ? 32 : 11;
      descriptor[typeAt] = field.type;
      descriptor[typeAt + 1 + (IsDbase7() ? 0 : 4)] = static_cast<char>(field.width & 0xFF);
      const uint8_t high = static_cast<uint8_t>(field.width >> 8);
      descriptor[typeAt + 2 + (IsDbase7() ? 0 : 4)] =
          static_cast<char>(high != 0 ? high : field.decimals);
      if (IsVisualFoxPro()) {
        const uint32_t at = field.displacement.value_or(next);
        for (int i = 0; i < 4; ++i)
          descriptor[12 + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
        descriptor[18] = static_cast<char>(field.flags);
      }
      next += field.width;
      header += descriptor;
    }
    header += listEnd;
    header += std::string(BacklinkSize(), '\0');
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
