#include "codepage/Cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zorbel {
namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1A, U'\u2192'},
      {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xDA, U'\u250C'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp437Glyph(c.code), c.glyph) << "code " << int(c.code);
}

// Every code but 0 (shown as the blank of 0x20) has a glyph of its own that leads back to it, so
// a typed character and a shown cell always agree.
TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    EXPECT_EQ(Cp437FromCodePoint(glyph), static_cast<uint8_t>(code)) << "code " << code;
  }
  EXPECT_FALSE(Cp437FromCodePoint(U'\u20AC').has_value());  // the euro sign has no code
}

TEST(Cp437Test, TextBecomesUtf8ByteByByte) {
  EXPECT_EQ(Cp437ToUtf8(std::string("\xDA\xC4\xBF A\x01\x7F", 7)),
            "\u250C\u2500\u2510 A\u263A\u2302");
  std::string out;
  AppendUtf8(out, U'\U0001F600');  // four bytes
  AppendUtf8(out, U'\u00E9');      // two bytes
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xC3\xA9");
}

}  // namespace
}  // namespace zorbel
