#include "command/Summary.h"

#include "command/NumberWords.h"

namespace zorbel {

std::string ConversionSummary(unsigned long long written, unsigned long long skipped,
                              int recordLength, const std::string& outputShown) {
  return RecordsWord(written) + " written, " + WithThousands(skipped) +
         " skipped as deleted, record " + std::to_string(recordLength) + " bytes, to " +
         outputShown;
}

}  // namespace zorbel
