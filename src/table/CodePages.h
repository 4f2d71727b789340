#pragma once

// The code pages a table's language driver byte (byte 29) names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorbel {

// The code page of a language driver byte.
std::optional<int> CodePageOf(uint8_t languageDriver);

// Every code page a language driver byte can give, and the name iconv(1) knows it by (nothing
// where the C library has none).
std::vector<int> KnownCodePages();
std::optional<std::string> EncodingOf(int codePage);

}  // namespace zorbel
