#include "winhost/WindowsTextDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/TextDecoderCases.h"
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

TEST(WindowsTextDecoderTest, DecodesAsTheOtherHostDoesOrTellsItCannot) {
  const WindowsTextDecoder decoder;
  for (const auto& c : testing::TextDecoderCases())
    EXPECT_EQ(decoder.ToUtf8(c.encoding, c.bytes), c.utf8) << c.encoding << " " << c.bytes;
}

// Windows' numbers for every name the layout gives a code page by; nothing for another.
TEST(WindowsTextDecoderTest, NamesTheCodePageByNumber) {
  const struct {
    const char* encoding;
    unsigned codePage;
  } cases[] = {
      {"CP437", 437},
      {"CP1252", 1252},
      {"MACINTOSH", 10000},
      {"MAC-CYRILLIC", 10007},
      {"MAC-CENTRALEUROPE", 10029},
      {"UTF-8", 65001},
      {"ASCII", 20127},
      {"KOI8-R", 20866},
      {"KOI8-U", 21866},
      {"ISO-8859-1", 28591},
      {"ISO-8859-15", 28605},
      {"koi8-r", 20866},
      {"CP", 0},
      {"CP12a", 0},
      {"ISO-8859-10", 0},  // Windows has no number for it
      {"NO-SUCH-CODE-PAGE", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowsCodePageOf(c.encoding), c.codePage) << c.encoding;
}

}  // namespace
}  // namespace zorbel
