#include "command/NumberWords.h"

namespace zorbel {

std::string WithThousands(unsigned long long value) {
  std::string digits = std::to_string(value);
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::string RecordsWord(unsigned long long count) {
  return WithThousands(count) + (count == 1 ? " record" : " records");
}

}  // namespace zorbel
