#pragma once

// What a record's bytes mean wherever a table is read: the dialogue's channels, the command
// line's blocks, the layout.

#include <cstdint>

namespace zorbel {

// Whether the byte where a record would begin ends the records: the end-of-file marker 0x1A
// does, unless the reading passes the marker on as data (the dialogue's channels do on a device
// or FIFO). Inside a record the marker is always data.
constexpr bool EndsRecords(uint8_t byteWhereARecordBegins, bool markerIsData = false) {
  return byteWhereARecordBegins == 0x1A && !markerIsData;
}

// Whether a record's flag byte marks it deleted.
constexpr bool IsDeleted(uint8_t flag) {
  return flag == '*';
}

}  // namespace zorbel
