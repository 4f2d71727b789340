#pragma once

#include <string>

namespace zorbel {

// What a conversion that ended says in place of its progress line.
std::string ConversionSummary(unsigned long long written, unsigned long long skipped,
                              int recordLength, const std::string& outputShown);

}  // namespace zorbel
