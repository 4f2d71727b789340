#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorbel {

// The glyph of a code page 437 byte as a Unicode code point. Codes 1-31 and 127 are their
// pictures (☺ … ▼, ⌂), never controls; code 0 is a blank.
char32_t Cp437Glyph(uint8_t code) noexcept;

// The code page 437 byte whose glyph is the code point, if there is one.
std::optional<uint8_t> Cp437FromCodePoint(char32_t codePoint) noexcept;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Code page 437 text as UTF-8, every byte by its glyph.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace zorbel
