#pragma once

// Which files the command line takes for tables: those of a known format's version byte, and
// those of another byte whose header holds together as dBASE III's. Anything else (text, an
// archive, an image) would be converted into lines of nonsense, its output cut for nothing. The
// dialogue converts any file.

#include <cstdint>
#include <optional>
#include <string_view>

#include "table/TableReader.h"

namespace zorbel {

// Whether the header of a table whose version byte is none of the known formats holds together
// as dBASE III's: a length past 32, all of it in `headerBytes` (from byte 0); its list of 32-byte
// descriptors ended right before the header's end, one byte before it or before Visual FoxPro's
// 263-byte backlink; a record length one more than the fields' lengths, or, for a file of
// `fileSize` bytes, one whose records fill the file after the header (the end marker after them
// or not).
bool HoldsTogether(const TableHeader& header, std::string_view headerBytes,
                   std::optional<uint64_t> fileSize);

}  // namespace zorbel
