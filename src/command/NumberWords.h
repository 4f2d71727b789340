#pragma once

#include <string>

namespace zorbel {

// A whole number with a comma every three digits.
std::string WithThousands(unsigned long long value);
// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);

}  // namespace zorbel
