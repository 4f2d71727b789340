#pragma once

// The formats the layout knows, by the version byte (byte 0) their tables begin with.

#include <cstdint>
#include <string_view>
#include <vector>

#include "table/FieldDescriptors.h"

namespace zorbel {

struct TableFormat {
  uint8_t version;
  const char* name;
  const DescriptorForm* form;
};

// The format of a version byte; null for one no format has.
const TableFormat* FormatOf(uint8_t versionByte);

// Whether a version byte is one of the formats the layout knows.
bool IsKnownFormat(uint8_t versionByte);

// The extensions a memo file beside a table of the format may have, the likeliest first:
// FoxPro's .fpt, dBASE's .dbt, and .smt of Clipper's SIx driver.
std::vector<std::string_view> MemoExtensions(uint8_t versionByte);

}  // namespace zorbel
