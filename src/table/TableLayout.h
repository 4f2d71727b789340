#pragma once

// The record layout of a table, read from its field descriptors: which columns of a converted
// line hold which field, for the formats users meet.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextDecoder.h"
#include "table/FieldLayout.h"
#include "table/LayoutWarning.h"
#include "table/TableReader.h"

namespace zorbel {

struct TableLayout {
  TableHeader header;
  std::optional<std::string_view> versionName;  // the format's; nothing for a byte of none
  std::optional<int> codePage;          // from the language driver byte; nothing when not given
  std::optional<std::string> encoding;  // iconv's name of the code page, where it has one
  int lineLength = 0;                   // a converted line's bytes before its end: the data
  std::vector<FieldLayout> fields;
  std::vector<LayoutWarning> warnings;
};

// A header that cannot hold a descriptor list: its length field and the byte the format's list
// begins at.
struct LayoutFailure {
  int headerLength;
  std::size_t listStart;
};

// `header` is what the table reader read; `headerBytes` the header from byte 0 up to its
// length (bytes 0-11 may be anything: the figures come from `header`). Field names are decoded
// with `decoder` from the table's code page.
TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes,
                           const TextDecoder& decoder);

// The layout of a table read through the table reader from its first byte. Throws
// LayoutFailure, and whatever the source throws for a header cut short.
template <TableSource Source>
TableLayout ReadLayout(Source& source, const TextDecoder& decoder) {
  TableReader reader(source);
  const TableHeader header = reader.ReadHeader();
  return DescribeLayout(header, reader.ReadHeaderBytes(header), decoder);
}

}  // namespace zorbel
