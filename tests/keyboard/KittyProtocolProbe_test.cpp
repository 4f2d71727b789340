#include "keyboard/KittyProtocolProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/KeyDecoder.h"

namespace zorbel {
namespace {

using Clock = KittyProtocolProbe::Clock;
using std::chrono::milliseconds;

const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
constexpr milliseconds kWait{200};

// Answers longer than the probe gathers: kitty's with 61 digits of flags fills its 64 bytes.
const std::string kLongestAnswer = "\x1b[?" + std::string(61, '0') + "u";
const std::string kTooLongAnswer = "\x1b[?" + std::string(62, '0') + "u";

struct ProbeCase {
  const char* name;
  std::vector<std::string_view> reads;  // as the terminal's bytes come in, all within the wait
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
  KittyProtocolProbe probe(t0, kWait);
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
        // Once ESC [ ? has come only an answer can follow: what the end cut off is dropped.
        ProbeCase{"AnAnswerCutOffAtTheEndIsDropped", {"x\x1b[?6"}, false, false, "x"},
        ProbeCase{"AMarkerCutOffAtTheEndIsDropped", {"x\x1b[?"}, false, false, "x"},
        // An ESC alone is the Esc key; ESC [ alone Alt with [.
        ProbeCase{"AnEscCutOffAtTheEndIsTyped", {"x\x1b"}, false, false, "x\x1b"},
        ProbeCase{"AnEscBracketCutOffAtTheEndIsTyped", {"x\x1b["}, false, false, "x\x1b["},
        ProbeCase{
            "OtherPrivateSequencesAreTyped", {"\x1b[?1$y\x1b[?1;2c"}, true, false, "\x1b[?1$y"},
        ProbeCase{"AfterTheDeviceAttributesEverythingIsTyped",
                  {"\x1b[?62;c\x1b[?0u"},
                  true,
                  false,
                  "\x1b[?0u"},
        ProbeCase{"AnAnswerOfSixtyFourBytesIsTaken", {kLongestAnswer}, false, true, ""},
        // Given up and kept for the key decoder, which drops it whole as an unknown sequence.
        ProbeCase{"ALongerOneIsGivenUpAndKept", {kTooLongAnswer}, false, false, kTooLongAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KittyProtocolProbeDeadlineTest, TheWaitIsLongerOnlyWhileAnAnswerIsUnfinished) {
  KittyProtocolProbe probe(t0, kWait);
  EXPECT_EQ(probe.Deadline(), t0 + kWait);
  probe.Feed("ab");
  EXPECT_EQ(probe.Deadline(), t0 + kWait);
  probe.Feed("\x1b");
  EXPECT_EQ(probe.Deadline(), t0 + kWait + KittyProtocolProbe::kAnswerEndWait);
  probe.Feed("[?0u");
  EXPECT_EQ(probe.Deadline(), t0 + kWait);
  probe.Feed("\x1b[A");  // a typed key given up as an answer
  EXPECT_EQ(probe.Deadline(), t0 + kWait);
  EXPECT_EQ(probe.TakeTyped(), "ab\x1b[A");
}

// The start as the host runs it: `inTime` comes within the wait, `late` 50 ms after its end, read
// by the probe while its deadline has not passed and else by the keyboard, which starts with
// what the probe found typed once it stopped reading.
struct Start {
  bool spoken = false;
  std::vector<KeyPress> keys;  // what the first prompt is typed
};

Start StartWith(std::string_view inTime, std::string_view late) {
  KittyProtocolProbe probe(t0, kWait);
  probe.Feed(inTime);
  const Clock::time_point lateAt = t0 + kWait + milliseconds(50);
  const bool lateRead = lateAt < probe.Deadline();
  if (lateRead) probe.Feed(late);
  Start start;
  start.spoken = probe.ProtocolSpoken();
  KeyDecoder decoder(start.spoken ? KeyForms::kKittyProtocol : KeyForms::kLegacy);
  start.keys = decoder.Feed(probe.TakeTyped(), lateRead ? lateAt : t0 + kWait);
  if (!lateRead) {
    const auto more = decoder.Feed(late, lateAt);
    start.keys.insert(start.keys.end(), more.begin(), more.end());
  }
  if (auto key = decoder.Finish()) start.keys.push_back(*key);
  return start;
}

struct Straddle {
  std::string_view inTime;
  std::string_view late;
  bool spoken;  // a kitty answer begun within the wait counts
};

TEST(KittyProtocolProbeStraddleTest, AnAnswerAcrossTheEndOfTheWaitIsNeverTyped) {
  const Straddle straddles[] = {
      {"", "\x1b[?0u\x1b[?62;22c", false},  // all of it late: dropped by the keyboard
      {"\x1b", "[?0u\x1b[?62;22c", true},
      {"\x1b[", "?0u\x1b[?62;22c", true},
      {"\x1b[?", "0u\x1b[?62;22c", true},
      {"\x1b[?0", "u\x1b[?62;22c", true},
      {"\x1b[?0u", "\x1b[?62;22c", true},  // the device attributes late
      {"\x1b[?0u\x1b", "[?62;22c", true},
      {"\x1b[?0u\x1b[?6", "2;22c", true},
      {"\x1b[?0u\x1b[?62;22", "c", true},
      {"\x1b[?1;2", "c", false},  // a terminal without the protocol
  };
  for (const Straddle& s : straddles) {
    SCOPED_TRACE(testing::PrintToString(std::string(s.inTime)) + " in time, " +
                 testing::PrintToString(std::string(s.late)) + " late");
    const Start start = StartWith(s.inTime, s.late);
    EXPECT_EQ(start.spoken, s.spoken);
    EXPECT_TRUE(start.keys.empty()) << start.keys.size() << " keys typed";
  }
}

TEST(KittyProtocolProbeStraddleTest, AnAnswerTooLongForTheProbeIsNotTypedEither) {
  const Start start = StartWith(kTooLongAnswer, "");
  EXPECT_FALSE(start.spoken);
  EXPECT_TRUE(start.keys.empty()) << start.keys.size() << " keys typed";
}

}  // namespace
}  // namespace zorbel
