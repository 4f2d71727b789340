#pragma once

// The record layout of a table, read from its field descriptors: which columns of a converted
// line hold which field, for the formats users meet.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextDecoder.h"
#include "table/TableReader.h"

namespace zorbel {

// What a field's bytes in a line are: text, or something a receiver cannot read as text.
enum class FieldContent {
  kText,
  kMemoBlock,  // the number of a block of the memo file (.dbt, .fpt) beside the table
  kBinary,     // a number, date or flags in binary
};

struct FieldLayout {
  std::string name;  // UTF-8, decoded from the table's code page, up to the first NUL
  uint8_t type = 0;
  int length = 0;
  int decimals = 0;
  int first = 0;  // 1-based columns of a converted line (the flag byte is not copied)
  int last = 0;
  bool hidden = false;  // a system column of Visual FoxPro, such as the null flags
  FieldContent content = FieldContent::kText;
};

struct TableLayout {
  TableHeader header;
  std::string versionName;
  std::optional<int> codePage;          // from the language driver byte; nothing when not given
  std::optional<std::string> encoding;  // iconv's name of the code page, where it has one
  int lineLength = 0;                   // a converted line's bytes before its end: the data
  std::vector<FieldLayout> fields;
  std::vector<std::string> warnings;
};

// A header that cannot hold a descriptor list; the words say why.
class LayoutFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The words for a record length of 0, the conversion's and the layout's.
inline constexpr std::string_view kRecordLengthZero =
    "the record length field is 0: a record holds at least its flag byte";

// `header` is what the table reader read; `headerBytes` the header from byte 0 up to its
// length (bytes 0-11 may be anything: the figures come from `header`). Field names are decoded
// with `decoder` from the table's code page.
TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes,
                           const TextDecoder& decoder);

// The layout of a table read through the table reader from its first byte; `figuresRead` is
// told the figures before the rest of the header is read, so that the source can name them in
// its failures. Throws LayoutFailure, and whatever the source throws for a header cut short.
template <TableSource Source, typename FiguresRead>
TableLayout ReadLayout(Source& source, FiguresRead&& figuresRead, const TextDecoder& decoder) {
  TableReader reader(source);
  const TableHeader header = reader.ReadHeader();
  figuresRead(header);
  // Offsets into this string are offsets into the table; the figures come from the header.
  std::string headerBytes(TableHeader::kFiguresLength, '\0');
  reader.SkipToHeaderLength(
      header, [&headerBytes](uint8_t byte) { headerBytes += static_cast<char>(byte); });
  return DescribeLayout(header, headerBytes, decoder);
}

// Whether a version byte (byte 0) is one of the formats the layout knows.
bool IsKnownFormat(uint8_t versionByte);

// The code page of a language driver byte.
std::optional<int> CodePageOf(uint8_t languageDriver);

// Every code page a language driver byte can give, and the name iconv(1) knows it by (nothing
// where the C library has none).
std::vector<int> KnownCodePages();
std::optional<std::string> EncodingOf(int codePage);

// The date of the last update, YYYY-MM-DD, the year byte read as two digits (below 80: 2000 and
// after); nothing when the bytes are no date of the calendar.
std::optional<std::string> LastUpdate(const TableHeader& header);

}  // namespace zorbel
