#include "winhost/WindowsTextDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "table/CodePages.h"

namespace zorbel {
namespace {

// Each code page of the language-driver table that has an iconv name is one Windows knows.
TEST(WindowsTextDecoderTest, EveryCodePageWithANameIsKnown) {
  const WindowsTextDecoder decoder;
  std::vector<int> unknown;
  for (const int codePage : KnownCodePages()) {
    const auto encoding = EncodingOf(codePage);
    if (!encoding) continue;
    EXPECT_EQ(WindowsCodePageOf(*encoding), static_cast<unsigned>(codePage)) << *encoding;
    if (decoder.ToUtf8(*encoding, "Name_1") != "Name_1") unknown.push_back(codePage);
  }
  EXPECT_EQ(unknown, std::vector<int>{});
}

TEST(WindowsTextDecoderTest, DecodesOrTellsItCannot) {
  const WindowsTextDecoder decoder;
  const struct {
    std::string encoding;
    std::string bytes;
    std::optional<std::string> utf8;
  } cases[] = {
      {"CP1252",
       "stra\xDF"
       "e",
       "straße"},
      {"CP866", "\x88\xAC\xEF", "Имя"},
      {"CP932", "\x96\xBC\x91\x4F", "名前"},
      {"MACINTOSH", "\x8A", "ä"},
      {"CP932", "\x96", std::nullopt},  // a lead byte cut short
      {"NO-SUCH-CODE-PAGE", "", std::nullopt},
      {"CP", "", std::nullopt},
      {"CP99999", "", std::nullopt},
      {"CP1252", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoder.ToUtf8(c.encoding, c.bytes), c.utf8) << c.encoding << " " << c.bytes;
}

}  // namespace
}  // namespace zorbel
