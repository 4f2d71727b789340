#include "command/LayoutWords.h"

#include "command/NumberWords.h"
#include "table/LastUpdate.h"

namespace zorbel {
namespace {

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  if (value < 10) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

std::string VersionShown(const TableLayout& layout) {
  if (layout.versionName) return std::string(*layout.versionName);
  return "unknown (" + HexByte(layout.header.version) + ")";
}

std::optional<std::string> LastUpdate(const TableHeader& header) {
  const std::optional<CalendarDate> date = LastUpdateDate(header);
  if (!date) return std::nullopt;
  return std::to_string(date->year) + "-" + TwoDigits(date->month) + "-" + TwoDigits(date->day);
}

}  // namespace zorbel
