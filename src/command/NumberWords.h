#pragma once

#include <string>

#include "command/LineEnd.h"

namespace zorbel {

// A whole number with a comma every three digits: the one style of every number in a message.
std::string WithThousands(long long value);

// A byte as "0x72", as a version byte is named.
std::string HexByte(unsigned char byte);

// "1 record", "2,000 records".
std::string RecordsWord(unsigned long long count);
// "1 byte", "32,768 bytes".
std::string BytesWord(unsigned long long count);
// "18 bytes + CR LF", "18 bytes, no line end": a line's data and what ends it.
std::string LineLengthWords(int lineLength, LineEnd lineEnd);

}  // namespace zorbel
