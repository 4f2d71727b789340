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

// Windows' numbers for iconv's names: "CP" and the number, three Mac names, nothing else.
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
      {"CP", 0},
      {"CP12a", 0},
      {"UTF-8", 0},
      {"cp1252", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowsCodePageOf(c.encoding), c.codePage) << c.encoding;
}

}  // namespace
}  // namespace zorbel
