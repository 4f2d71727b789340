#include "winhost/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace zorbel {
namespace {

TEST(WideTextTest, TextCrossesBothWaysWhole) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {
      {"", L""},
      {"table.dbf", L"table.dbf"},
      {"caf\xC3\xA9\\\xE2\x94\x80.txt", L"caf\u00E9\\\u2500.txt"},
      // Outside the basic plane: a surrogate pair.
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
  }
}

TEST(WideTextTest, ABrokenSequenceBecomesTheReplacementCharacter) {
  EXPECT_EQ(WideFromUtf8("a\xFF"
                         "b"),
            L"a\uFFFDb");
}

}  // namespace
}  // namespace zorbel
