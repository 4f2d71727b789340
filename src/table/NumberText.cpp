/*
 * Formats numbers as text for messages.
 */
#include "table/NumberText.h"

namespace zorbel {

std::string WithThousands(long long value) {
  std::string digits = std::to_string(value);
  // A minus sign shifts the stop by one: -123456 becomes -123,456, with no comma after the sign.
  const long sign = value < 0 ? 1 : 0;
  for (auto at = static_cast<long>(digits.size()) - 3; at > sign; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::string HexByte(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace zorbel
