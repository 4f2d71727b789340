#pragma once

#include <string>

#include "command/LineEnd.h"
#include "table/NumberText.h"

namespace zorbel {

// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);
// "1 byte", "32,768 bytes".
std::string BytesWord(unsigned long long count);
// "18 bytes + CR LF", "18 bytes, no line end": a line's data and what ends it.
std::string LineLengthWords(int lineLength, LineEnd lineEnd);
// A line's length as the dialogue shows it (the record's less its flag byte) and its end:
// "line 18 bytes + CR LF".
std::string LineWords(int recordLength, LineEnd lineEnd);

}  // namespace zorbel
