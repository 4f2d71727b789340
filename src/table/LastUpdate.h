#pragma once

#include <optional>

#include "table/TableReader.h"

namespace zorbel {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;

  bool operator==(const CalendarDate&) const = default;
};

// The date of the last update (bytes 1-3), the year byte read as two digits (below 80: 2000 and
// after); nothing when the bytes are no date of the calendar.
std::optional<CalendarDate> LastUpdateDate(const TableHeader& header);

}  // namespace zorbel
