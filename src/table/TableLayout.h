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
#include "table/CodePageChoice.h"
#include "table/FieldLayout.h"
#include "table/LayoutWarning.h"
#include "table/TableReader.h"

namespace zorbel {

struct MemoFile {
  std::optional<std::string> name;  // the one found, else the first looked for; nothing: none was
  bool found = false;
};

struct TableLayout {
  TableHeader header;
  std::optional<std::string_view> versionName;   // the format's; nothing for a byte of none
  std::optional<int> codePage;                   // the number of the code page, where it has one
  std::optional<std::string> encoding;           // iconv's name of the code page, where it has one
  std::optional<CodePageSource> codePageSource;  // nothing when no code page is given
  std::optional<std::string> cpgFile;            // the code page file found beside the table
  int lineLength = 0;  // a converted line's bytes before its end: the data
  std::vector<FieldLayout> fields;
  std::vector<LayoutWarning> warnings;
  // The memo file beside a table with memo fields, as the caller found it (the format reads no
  // other file); nothing for a table without them.
  std::optional<MemoFile> memoFile;
};

// A header that cannot hold a descriptor list: its length field and the byte the format's list
// begins at.
struct LayoutFailure {
  int headerLength;
  std::size_t listStart;
};

// `header` is what the table reader read; `headerBytes` the header from byte 0 up to its
// length (bytes 0-11 may be anything: the figures come from `header`). Field names are decoded
// with `decoder` from the table's code page, chosen among the language driver and `given`.
TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes,
                           const TextDecoder& decoder, const CodePageGiven& given = {});

// The layout of a table read through the table reader from its first byte. Throws
// LayoutFailure, and whatever the source throws for a header cut short.
template <TableSource Source>
TableLayout ReadLayout(Source& source, const TextDecoder& decoder,
                       const CodePageGiven& given = {}) {
  TableReader reader(source);
  const TableHeader header = reader.ReadHeader();
  return DescribeLayout(header, reader.ReadHeaderBytes(header), decoder, given);
}

}  // namespace zorbel
