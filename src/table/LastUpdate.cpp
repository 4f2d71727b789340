#include "table/LastUpdate.h"

namespace zorbel {

std::optional<CalendarDate> LastUpdateDate(const TableHeader& header) {
  // Writers store two digits (FoxPro, dBASE after 1999), as readers take them.
  const int year = header.year < 80 ? 2000 + header.year : 1900 + header.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (header.month < 1 || header.month > 12 || header.day < 1) return std::nullopt;
  const int days = kDays[header.month - 1] + (header.month == 2 && leap ? 1 : 0);
  if (header.day > days) return std::nullopt;
  return CalendarDate{year, header.month, header.day};
}

}  // namespace zorbel
