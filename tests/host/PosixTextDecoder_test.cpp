#include "host/PosixTextDecoder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/TextDecoderCases.h"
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
  for (const auto& c : testing::TextDecoderCases())
    EXPECT_EQ(decoder.ToUtf8(c.encoding, c.bytes), c.utf8) << c.encoding << " " << c.bytes;
}

}  // namespace
}  // namespace zorbel
