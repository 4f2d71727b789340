#include "command/Summary.h"

#include "command/NumberWords.h"

namespace zorbel {

std::string ConversionSummary(const ConversionCounts& counts, int lineLength, LineEnd lineEnd) {
  return RecordsWord(counts.written) + " written, " +
         WithThousands(static_cast<long long>(counts.deleted)) + " marked deleted " +
         (counts.deletedSkipped ? "skipped" : "kept") + "; line " +
         LineLengthWords(lineLength, lineEnd);
}

std::string InterruptedLine(unsigned long long written, const std::string& outputShown) {
  if (outputShown.empty()) return "zorbel: interrupted";
  return "zorbel: interrupted; " + RecordsWord(written) + " written to " + outputShown;
}

}  // namespace zorbel
