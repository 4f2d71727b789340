#pragma once

#include <string>

namespace zorbel {

// A whole number with a comma every three digits: the one style of every number in a message.
std::string WithThousands(long long value);

// A byte as "0x72", as a version byte is named.
std::string HexByte(unsigned char byte);

}  // namespace zorbel
