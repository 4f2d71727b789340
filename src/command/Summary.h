#pragma once

#include <string>

#include "command/LineEnd.h"

namespace zorbel {

struct ConversionCounts {
  unsigned long long written = 0;
  unsigned long long deleted = 0;  // marked deleted, kept or skipped
  bool deletedSkipped = false;
};

// What a conversion that ended says in place of its progress line, short enough for a line of
// 80 columns: the output was named on the command line. `lineLength` is a line's bytes before
// its end.
std::string ConversionSummary(const ConversionCounts& counts, int lineLength, LineEnd lineEnd);

// The line of a conversion that a stop signal ended while its progress was shown; `output` is
// empty when the output was not opened yet.
std::string InterruptedLine(unsigned long long written, const std::string& outputShown);

}  // namespace zorbel
