#include "keyboard/KittyProtocolProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorbel {
namespace {

struct ProbeCase {
  const char* name;
  std::vector<std::string_view> reads;  // as the terminal's bytes come in
  bool finished;
  bool spoken;
  std::string_view typed;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
  *out << c.name;
}

class KittyProtocolProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(KittyProtocolProbeTest, TellsTheAnswersFromTheKeysTypedMeanwhile) {
  const ProbeCase& c = GetParam();
  KittyProtocolProbe probe;
  for (std::string_view read : c.reads)
    probe.Feed(read);
  EXPECT_EQ(probe.Finished(), c.finished);
  EXPECT_EQ(probe.ProtocolSpoken(), c.spoken);
  EXPECT_EQ(probe.TakeTyped(), c.typed);
  EXPECT_EQ(probe.TakeTyped(), "") << "taken once";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KittyProtocolProbeTest,
    ::testing::Values(
        ProbeCase{"KittyAnswersBoth", {"\x1b[?0u\x1b[?62;c"}, true, true, ""},
        ProbeCase{"FlagsAlreadySet", {"\x1b[?31u\x1b[?62;22c"}, true, true, ""},
        ProbeCase{"OnlyTheDeviceAttributes", {"\x1b[?1;2c"}, true, false, ""},
        ProbeCase{"NothingYet", {}, false, false, ""},
        ProbeCase{"SplitAnywhere", {"\x1b", "[?", "0", "u\x1b[", "?62", ";c"}, true, true, ""},
        ProbeCase{"KeysBeforeBetweenAndAfter", {"ab\x1b[?0ucd\x1b[?62;cef"}, true, true, "abcdef"},
        ProbeCase{"TypedSequencesAreKept",
                  {"\x1b[A\x1b\x1b[?0u\x1bOP\x1b[?62;c"},
                  true,
                  true,
                  "\x1b[A\x1b\x1bOP"},
        ProbeCase{"AnAnswerCutOffByTheEndOfTheWaitIsTyped", {"x\x1b[?6"}, false, false, "x\x1b[?6"},
        ProbeCase{
            "OtherPrivateSequencesAreTyped", {"\x1b[?1$y\x1b[?1;2c"}, true, false, "\x1b[?1$y"},
        ProbeCase{"AfterTheDeviceAttributesEverythingIsTyped",
                  {"\x1b[?62;c\x1b[?0u"},
                  true,
                  false,
                  "\x1b[?0u"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorbel
