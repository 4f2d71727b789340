#pragma once

// The formats the layout knows, by the version byte (byte 0) their tables begin with.

#include <cstdint>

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

}  // namespace zorbel
