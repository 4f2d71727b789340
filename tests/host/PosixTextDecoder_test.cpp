#include "host/PosixTextDecoder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "table/CodePages.h"

namespace zorbel {
namespace {

// Each code page of the language-driver table has a name that iconv(1) and the C library's
// iconv both take; Mac Greek alone has none here.
TEST(IconvDecoderTest, EveryCodePageHasANameIconvTakes) {
  const PosixTextDecoder decoder;
  std::vector<int> nameless;
  for (const int codePage : KnownCodePages()) {
    const auto encoding = EncodingOf(codePage);
    if (!encoding) {
      nameless.push_back(codePage);
      continue;
    }
    const std::string command = "iconv -f '" + *encoding + "' -t UTF-8 < /dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_EQ(decoder.ToUtf8(*encoding, "Name_1"), "Name_1") << *encoding;
  }
  EXPECT_EQ(nameless, std::vector<int>{10006});
}

TEST(IconvDecoderTest, DecodesOrTellsItCannot) {
  const PosixTextDecoder decoder;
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
      {"CP932", "\x96", std::nullopt},   // a lead byte cut short
      {"CP1253", "\xFF", std::nullopt},  // a byte the code page leaves undefined
      {"NO-SUCH-CODE-PAGE", "", std::nullopt},
      {"CP1252", "", ""},
      // Longer than one piece of the output buffer.
      {"CP1252", std::string(300, '\xE9'),
       [] {
         std::string e;
         for (int i = 0; i < 300; ++i)
           e += "é";
         return e;
       }()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoder.ToUtf8(c.encoding, c.bytes), c.utf8) << c.encoding << " " << c.bytes;
}

}  // namespace
}  // namespace zorbel
