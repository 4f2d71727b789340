#include "keyboard/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/TextKeyDecoder.h"
#include "support/KeyPressText.h"

namespace zorbel {
namespace {

using namespace std::literals;
using Clock = InputDecoder::Clock;
using std::chrono::milliseconds;

using namespace key_flags;

const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

// Everything the bytes stand for, a pending ESC settled long after.
std::vector<KeyPress> Decode(std::string_view bytes, KeyForms forms = KeyForms::kLegacy) {
  KeyDecoder decoder(forms);
  auto keys = decoder.Feed(bytes, t0);
  if (auto key = decoder.Timeout(t0 + std::chrono::seconds(1))) keys.push_back(*key);
  return keys;
}

struct Case {
  std::string_view bytes;
  std::vector<KeyPress> keys;
};

void ExpectDecodes(const std::vector<Case>& cases, KeyForms forms = KeyForms::kLegacy) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Describe(Decode(c.bytes, forms)), Describe(c.keys));
  }
}

TEST(KeyDecoderTest, CursorBlockInCsiAndSs3Forms) {
  ExpectDecodes({
      {"\x1b[A", {{0, 72, X}}},  {"\x1b[B", {{0, 80, X}}},  {"\x1b[C", {{0, 77, X}}},
      {"\x1b[D", {{0, 75, X}}},  {"\x1b[H", {{0, 71, X}}},  {"\x1b[F", {{0, 79, X}}},
      {"\x1bOA", {{0, 72, X}}},  {"\x1bOB", {{0, 80, X}}},  {"\x1bOC", {{0, 77, X}}},
      {"\x1bOD", {{0, 75, X}}},  {"\x1bOH", {{0, 71, X}}},  {"\x1bOF", {{0, 79, X}}},
      {"\x1b[1~", {{0, 71, X}}}, {"\x1b[4~", {{0, 79, X}}}, {"\x1b[7~", {{0, 71, X}}},
      {"\x1b[8~", {{0, 79, X}}}, {"\x1b[2~", {{0, 82, X}}}, {"\x1b[3~", {{0, 83, X}}},
      {"\x1b[5~", {{0, 73, X}}}, {"\x1b[6~", {{0, 81, X}}}, {"\x1b[1A", {{0, 72, X}}},
  });
}

TEST(KeyDecoderTest, FunctionKeysOfXtermOlderTerminalsAndTheLinuxConsole) {
  ExpectDecodes({
      {"\x1bOP", {{0, 59, 0}}},
      {"\x1bOQ", {{0, 60, 0}}},
      {"\x1bOR", {{0, 61, 0}}},
      {"\x1bOS", {{0, 62, 0}}},
      {"\x1b[11~", {{0, 59, 0}}},
      {"\x1b[12~", {{0, 60, 0}}},
      {"\x1b[13~", {{0, 61, 0}}},
      {"\x1b[14~", {{0, 62, 0}}},
      {"\x1b[15~", {{0, 63, 0}}},
      {"\x1b[17~", {{0, 64, 0}}},
      {"\x1b[18~", {{0, 65, 0}}},
      {"\x1b[19~", {{0, 66, 0}}},
      {"\x1b[20~", {{0, 67, 0}}},
      {"\x1b[21~", {{0, 68, 0}}},
      {"\x1b[23~", {{0, 133, 0}}},
      {"\x1b[24~", {{0, 134, 0}}},
      {"\x1b[[A", {{0, 59, 0}}},
      {"\x1b[[B", {{0, 60, 0}}},
      {"\x1b[[C", {{0, 61, 0}}},
      {"\x1b[[D", {{0, 62, 0}}},
      {"\x1b[[E", {{0, 63, 0}}},
      // The Linux console's Shift+F3 … Shift+F10, sent as F13 … F20.
      {"\x1b[25~", {{0, 86, S}}},
      {"\x1b[26~", {{0, 87, S}}},
      {"\x1b[28~", {{0, 88, S}}},
      {"\x1b[29~", {{0, 89, S}}},
      {"\x1b[31~", {{0, 90, S}}},
      {"\x1b[32~", {{0, 91, S}}},
      {"\x1b[33~", {{0, 92, S}}},
      {"\x1b[34~", {{0, 93, S}}},
      {"\x1b[Z", {{0, 15, S}}},
  });
}

TEST(KeyDecoderTest, ModifierParametersGiveThePcScanCodes) {
  ExpectDecodes({
      // Shift: the plain code with both Shift flags.
      {"\x1b[1;2A", {{0, 72, X | S}}},
      {"\x1b[1;2D", {{0, 75, X | S}}},
      {"\x1b[3;2~", {{0, 83, X | S}}},
      // Ctrl with the cursor block.
      {"\x1b[1;5D", {{0, 115, X | C}}},
      {"\x1b[1;5C", {{0, 116, X | C}}},
      {"\x1b[1;5F", {{0, 117, X | C}}},
      {"\x1b[6;5~", {{0, 118, X | C}}},
      {"\x1b[1;5H", {{0, 119, X | C}}},
      {"\x1b[5;5~", {{0, 132, X | C}}},
      {"\x1b[1;5A", {{0, 141, X | C}}},
      {"\x1b[1;5B", {{0, 145, X | C}}},
      {"\x1b[2;5~", {{0, 146, X | C}}},
      {"\x1b[3;5~", {{0, 147, X | C}}},
      // Alt with the cursor block.
      {"\x1b[1;3H", {{0, 151, X | A}}},
      {"\x1b[1;3A", {{0, 152, X | A}}},
      {"\x1b[5;3~", {{0, 153, X | A}}},
      {"\x1b[1;3D", {{0, 155, X | A}}},
      {"\x1b[1;3C", {{0, 157, X | A}}},
      {"\x1b[1;3F", {{0, 159, X | A}}},
      {"\x1b[1;3B", {{0, 160, X | A}}},
      {"\x1b[6;3~", {{0, 161, X | A}}},
      {"\x1b[2;3~", {{0, 162, X | A}}},
      {"\x1b[3;3~", {{0, 163, X | A}}},
      // Function keys.
      {"\x1b[1;2P", {{0, 84, S}}},
      {"\x1b[1;2S", {{0, 87, S}}},
      {"\x1b[15;2~", {{0, 88, S}}},
      {"\x1b[21;2~", {{0, 93, S}}},
      {"\x1b[1;5P", {{0, 94, C}}},
      {"\x1b[21;5~", {{0, 103, C}}},
      {"\x1b[1;3Q", {{0, 105, A}}},
      {"\x1b[21;3~", {{0, 113, A}}},
      {"\x1b[23;2~", {{0, 135, S}}},
      {"\x1b[24;2~", {{0, 136, S}}},
      {"\x1b[23;5~", {{0, 137, C}}},
      {"\x1b[24;5~", {{0, 138, C}}},
      {"\x1b[23;3~", {{0, 139, A}}},
      {"\x1b[24;3~", {{0, 140, A}}},
      {"\x1bO2P", {{0, 84, S}}},
      {"\x1bO1;5R", {{0, 96, C}}},
      // Combinations: Alt before Ctrl before Shift picks the code; the flags keep them all.
      {"\x1b[1;6A", {{0, 141, X | C | S}}},
      {"\x1b[1;4P", {{0, 104, A | S}}},
      {"\x1b[1;7C", {{0, 157, X | C | A}}},
      {"\x1b[1;8A", {{0, 152, X | C | A | S}}},
      {"\x1b[1;5Z", {{0, 148, C | S}}},
  });
}

// "\033" where a hex digit follows the ESC: "\x1b" would take the digit into its escape.
TEST(KeyDecoderTest, EscPrefixIsAlt) {
  ExpectDecodes({
      {"\033a", {{0, 30, A}}},
      {"\x1bz", {{0, 44, A}}},
      {"\x1bs", {{0, 31, A}}},
      {"\x1bS", {{0, 31, A | S}}},
      {"\0331", {{0, 120, A}}},
      {"\0339", {{0, 128, A}}},
      {"\0330", {{0, 129, A}}},
      {"\x1b-", {{0, 130, A}}},
      {"\x1b=", {{0, 131, A}}},
      // Shift with a key of the digit row keeps that key's Alt code, as on a PC.
      {"\x1b!", {{0, 120, A | S}}},
      {"\x1b+", {{0, 131, A | S}}},
      // Other printable keys: an extended key with the key's scan code.
      {"\x1b;", {{0, 39, A}}},
      {"\x1b/", {{0, 53, A}}},
      {"\x1b ", {{0, 57, A}}},
      {"\x1b\r", {{0, 28, A}}},
      {"\x1b\x7f", {{0, 14, A}}},
      {"\x1b\t", {{0, 165, A}}},
      // Ctrl+Alt with a letter gives no key press.
      {"\x1b\x01", {}},
      {"\x1b\x13", {}},
  });
}

TEST(KeyDecoderTest, PrintableAsciiCarriesItsKeysScanCode) {
  ExpectDecodes({
      {"a", {{'a', 30, 0}}},
      {"A", {{'A', 30, S}}},
      {"m", {{'m', 50, 0}}},
      {"1", {{'1', 2, 0}}},
      {"!", {{'!', 2, S}}},
      {"0", {{'0', 11, 0}}},
      {"=", {{'=', 13, 0}}},
      {"+", {{'+', 13, S}}},
      {" ", {{' ', 57, 0}}},
      {"~", {{'~', 41, S}}},
      {"/", {{'/', 53, 0}}},
      {"\"", {{'"', 40, S}}},
      {"|", {{'|', 43, S}}},
      {"Hi.", {{'H', 35, S}, {'i', 23, 0}, {'.', 52, 0}}},
  });
}

TEST(KeyDecoderTest, Utf8CharactersBecomeTheirCodePage437Codes) {
  ExpectDecodes({
      {"\xc3\xa9", {{130, 0, 0}}},              // é
      {"\xe2\x96\x91", {{176, 0, 0}}},          // ░
      {"\xe2\x94\x8c", {{0xDA, 0, 0}}},         // ┌
      {"\xe2\x98\xba", {{1, 0, 0}}},            // ☺, the picture of code 1
      {"\xe2\x82\xac", {}},                     // € has no code page 437 form
      {"\xf0\x9f\x98\x80x", {{'x', 45, 0}}},    // nor has an emoji
      {"\377a", {{'a', 30, 0}}},                // not UTF-8
      {"\303a", {{'a', 30, 0}}},                // a broken-off character
      {"\xe2\x96\xe2\x96\x91", {{176, 0, 0}}},  // a lead byte starts afresh
      {"\xc0\xa9", {}},                         // overlong
      {"\xed\xa0\x80", {}},                     // a surrogate
      {"\xf4\x90\x80\x80", {}},                 // beyond U+10FFFF
      {"\x80", {}},
  });
}

TEST(KeyDecoderTest, ControlBytesAreCtrlKeysOrTheKeysThatSendThem) {
  ExpectDecodes({
      {"\x01", {{1, 30, C}}},
      {"\x02", {{2, 48, C}}},
      {"\x03", {{3, 46, C}}},
      {"\x13", {{19, 31, C}}},
      {"\x1a", {{26, 44, C}}},
      {"\x0b", {{11, 37, C}}},
      {"\x0a", {{10, 36, C}}},
      {"\x0d", {{13, 28, 0}}},
      {"\x09", {{9, 15, 0}}},
      {"\x7f", {{8, 14, 0}}},
      {"\x08", {{8, 14, 0}}},
      {"\x1c", {{28, 43, C}}},
      {"\x1d", {{29, 27, C}}},
      {"\x1e", {{30, 7, C}}},
      {"\x1f", {{31, 12, C}}},
      {"\0"sv, {{0, 3, C}}},
  });
}

TEST(KeyDecoderTest, UnknownOrMalformedSequencesAreDroppedWhole) {
  ExpectDecodes({
      {"\x1b[99~x", {{'x', 45, 0}}},
      {"\x1b[200~x", {{'x', 45, 0}}},
      {"\x1b[~x", {{'x', 45, 0}}},
      {"\x1b[?1;2cx", {{'x', 45, 0}}},
      {"\x1b[1;2;3Ax", {{'x', 45, 0}}},
      {"\x1b[1:2Ax", {{'x', 45, 0}}},
      {"\x1b[1;9Ax", {{'x', 45, 0}}},
      {"\x1b[2Ax", {{'x', 45, 0}}},
      {"\x1b[1 qx", {{'x', 45, 0}}},
      {"\x1b[Mx", {{'x', 45, 0}}},
      {"\x1bOzx", {{'x', 45, 0}}},
      {"\x1bOZx", {{'x', 45, 0}}},  // back tab comes as CSI only
      {"\x1b[[Zx", {{'x', 45, 0}}},
      {"\x1b[[1;2Ax", {{'x', 45, 0}}},
      {"\x1b[12345678901234567890~x", {{'x', 45, 0}}},
      // A control byte cannot be inside a sequence: it counts by itself.
      {"\x1b[1\x03", {{3, 46, C}}},
      {"\x1b[1;\x1b[B", {{0, 80, X}}},
      {"a\x1b[Ab\x1b[9~c", {{'a', 30, 0}, {0, 72, X}, {'b', 48, 0}, {'c', 46, 0}}},
  });
}

// What a terminal sends of itself in a string, a colour report (OSC), a setting's report (DCS)
// or a graphics reply (APC), is no key, in either form, ended by BEL or by ST.
TEST(KeyDecoderTest, StringsFromTheTerminalAreDroppedWhole) {
  const std::vector<Case> cases = {
      {"a\x1b]11;rgb:0/0/0\007b", {{'a', 30, 0}, {'b', 48, 0}}},
      {"a\x1b]11;rgb:0000/0000/0000\x1b\\b", {{'a', 30, 0}, {'b', 48, 0}}},
      {"\x1bP1$r0m\x1b\\x", {{'x', 45, 0}}},
      {"\x1b_Gi=1;OK\x1b\\x", {{'x', 45, 0}}},
      {"\x1bXsos\x1b\\x", {{'x', 45, 0}}},
      {"\x1b^pm\x07x", {{'x', 45, 0}}},
      {"\x1b]\x07x", {{'x', 45, 0}}},
      // Every byte up to the end belongs to it: text, controls, a title's UTF-8.
      {"\x1b]2;\xc3\xa9\r\x03\x13\x7f\x07x", {{'x', 45, 0}}},
      // Another ESC ends it as well and counts as any ESC does.
      {"\x1b]11;rgb\x1b[Ax", {{0, 72, X}, {'x', 45, 0}}},
      {"\x1b]11;rgb\x1b\x1b[A", {{27, 1, 0}, {0, 72, X}}},
      {"\x1b]11;rgb\x1b", {{27, 1, 0}}},
  };
  ExpectDecodes(cases);
  ExpectDecodes(cases, KeyForms::kKittyProtocol);
}

// Alt with ], P, X, ^ or _ sends what begins a string: with nothing after it, it is the key.
TEST(KeyDecoderTest, AStringsIntroducerAloneAtTheTimeoutIsAltWithItsKey) {
  ExpectDecodes({
      {"\x1b]", {{0, 27, A}}},
      {"\x1bP", {{0, 25, A | S}}},
      {"\x1bX", {{0, 45, A | S}}},
      {"\x1b^", {{0, 125, A | S}}},
      {"\x1b_", {{0, 130, A | S}}},
      {"\x1b]1", {}},
  });
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1bP", t0).empty());
  EXPECT_EQ(Describe(decoder.Feed("a", t0 + milliseconds(30))),
            Describe({{0, 25, A | S}, {'a', 30, 0}}));
}

// A string never ended swallows keys only while its bytes come within the ESC timeout.
TEST(KeyDecoderTest, AStringThatStopsIsDroppedAndTheKeysAfterThePauseAreTyped) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b]11;rgb:0/0", t0).empty());
  EXPECT_TRUE(decoder.Feed("/0", t0 + milliseconds(29)).empty());
  EXPECT_EQ(*decoder.Deadline(), t0 + milliseconds(29) + KeyDecoder::kEscTimeout);
  EXPECT_FALSE(decoder.Timeout(t0 + milliseconds(59)));
  EXPECT_FALSE(decoder.Deadline());
  EXPECT_EQ(Describe(decoder.Feed("ab", t0 + milliseconds(70))),
            Describe({{'a', 30, 0}, {'b', 48, 0}}));
}

TEST(KeyDecoderTest, LoneEscIsEscOnlyOnceTheTimeoutPassed) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.Deadline());
  EXPECT_TRUE(decoder.Feed("\x1b", t0).empty());
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), t0 + KeyDecoder::kEscTimeout);
  EXPECT_FALSE(decoder.Timeout(t0 + milliseconds(29)));
  EXPECT_EQ(decoder.Timeout(t0 + milliseconds(30)), (KeyPress{27, 1, 0}));
  EXPECT_FALSE(decoder.Deadline());
  EXPECT_FALSE(decoder.Timeout(t0 + milliseconds(60)));
}

TEST(KeyDecoderTest, BytesWithinTheTimeoutCompleteTheSequence) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", t0);
  EXPECT_EQ(Describe(decoder.Feed("[A", t0 + milliseconds(29))), Describe({{0, 72, X}}));
}

TEST(KeyDecoderTest, BytesAfterTheTimeoutFollowAnEsc) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", t0);
  EXPECT_EQ(Describe(decoder.Feed("[A", t0 + milliseconds(30))),
            Describe({{27, 1, 0}, {'[', 26, 0}, {'A', 30, S}}));
}

TEST(KeyDecoderTest, EscEscIsTwoEscKeys) {
  KeyDecoder decoder;
  EXPECT_EQ(Describe(decoder.Feed("\x1b\x1b", t0)), Describe({{27, 1, 0}}));
  EXPECT_FALSE(decoder.Timeout(t0 + milliseconds(29)));
  EXPECT_EQ(decoder.Timeout(t0 + milliseconds(30)), (KeyPress{27, 1, 0}));
  EXPECT_EQ(Describe(Decode("\x1b\x1b[A")), Describe({{27, 1, 0}, {0, 72, X}}));
}

TEST(KeyDecoderTest, IntroducerAloneAtTheTimeoutIsAltWithItsKey) {
  ExpectDecodes({
      {"\x1b[", {{0, 26, A}}},
      {"\x1bO", {{0, 24, A | S}}},
      {"\x1b[1;", {}},
      {"\x1b[[", {}},
  });
  KeyDecoder decoder;
  decoder.Feed("\x1b[1", t0);
  EXPECT_FALSE(decoder.Timeout(t0 + milliseconds(30)));
  EXPECT_EQ(Describe(decoder.Feed("x", t0 + milliseconds(40))), Describe({{'x', 45, 0}}));
}

void ExpectSplitsDecode(const std::vector<Case>& cases, KeyForms forms) {
  for (const auto& c : cases) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + " split at " +
                   std::to_string(split));
      KeyDecoder decoder(forms);
      auto keys = decoder.Feed(c.bytes.substr(0, split), t0);
      auto rest = decoder.Feed(c.bytes.substr(split), t0 + milliseconds(10));
      keys.insert(keys.end(), rest.begin(), rest.end());
      EXPECT_FALSE(decoder.Deadline());
      EXPECT_EQ(Describe(keys), Describe(c.keys));
    }
  }
}

TEST(KeyDecoderTest, KeysSplitAcrossFeedsAreNeverLost) {
  ExpectSplitsDecode(
      {
          {"\x1b[1;5A", {{0, 141, X | C}}},
          {"\x1b[24;3~", {{0, 140, A}}},
          {"\x1bOP", {{0, 59, 0}}},
          {"\x1b[[E", {{0, 63, 0}}},
          {"\x1bx", {{0, 45, A}}},
          {"\xe2\x96\x91", {{176, 0, 0}}},
          {"a\x1b[99~b", {{'a', 30, 0}, {'b', 48, 0}}},
          {"a\x1b]11;rgb:0/0/0\x1b\\b", {{'a', 30, 0}, {'b', 48, 0}}},
      },
      KeyForms::kLegacy);
}

// The kitty keyboard protocol's forms: each key with its true shift state, the locks included.
void ExpectKittyDecodes(const std::vector<Case>& cases) {
  ExpectDecodes(cases, KeyForms::kKittyProtocol);
}

TEST(KittyKeyDecoderTest, CtrlSCarriesEveryLockAndModifierHeld) {
  ExpectKittyDecodes({
      {"\x1b[115;5u", {{19, 31, C}}},
      {"\x1b[115;69u", {{19, 31, C | L}}},   // Caps Lock on
      {"\x1b[115;133u", {{19, 31, C | N}}},  // Num Lock on
      {"\x1b[115;197u", {{19, 31, C | L | N}}},
      {"\x1b[115;6u", {{19, 31, C | S}}},
      {"\x1b[115;7u", {{19, 31, C | A}}},
      {"\x1b[115;5:1u", {{19, 31, C}}},  // a press, said outright
      {"\x1b[115;5:2u", {{19, 31, C}}},  // a repeat is a press too
      {"\x1b[115;5:3u", {}},             // a release is no key press
      {"\x1b[115;9u", {}},               // Super: no PC key
  });
}

TEST(KittyKeyDecoderTest, TextKeysWithCtrlAltShiftAndCapsLock) {
  ExpectKittyDecodes({
      {"\x1b[99;5u", {{3, 46, C}}},         // Ctrl+C
      {"\x1b[50;5u", {{0, 3, C}}},          // Ctrl+2
      {"\x1b[54;5u", {{30, 7, C}}},         // Ctrl+6
      {"\x1b[91;5u", {{27, 26, C}}},        // Ctrl+[
      {"\x1b[49;5u", {}},                   // Ctrl+1 gives nothing on a PC
      {"\x1b[97;3u", {{0, 30, A}}},         // Alt+A
      {"\x1b[97;4u", {{0, 30, A | S}}},     // Shift+Alt+A
      {"\x1b[49;3u", {{0, 120, A}}},        // Alt+1
      {"\x1b[97;65u", {{'A', 30, L}}},      // Caps Lock makes the letter a capital
      {"\x1b[97;66u", {{'a', 30, S | L}}},  // and Shift with it a small one again
      {"\x1b[49;66u", {{'!', 2, S | L}}},   // Caps Lock leaves the digits alone
      {"\x1b[97:65;2u", {{'A', 30, S}}},    // the shifted key reported beside it
      {"\x1b[97;2;65u", {{'A', 30, S}}},    // the text reported too: left aside
      {"\x1b[97;;97u", {{'a', 30, 0}}},
      {"\x1b[97;2;65;1u", {}},       // a fourth field is no key
      {"\x1b[233u", {{130, 0, 0}}},  // é, code page 437's 130
      {"\x1b[233;5u", {}},
      {"a", {{'a', 30, 0}}},  // text itself still comes as text
      {"\x13", {{19, 31, C}}},
  });
}

TEST(KittyKeyDecoderTest, EnterTabBackspaceAndEsc) {
  ExpectKittyDecodes({
      {"\x1b[27u", {{27, 1, 0}}},
      {"\x1b[27;3u", {{0, 1, A}}},
      {"\x1b[13u", {{13, 28, 0}}},
      {"\x1b[13;5u", {{10, 28, C}}},
      {"\x1b[13;3u", {{0, 28, A}}},
      {"\x1b[9;2u", {{0, 15, S}}},
      {"\x1b[9;5u", {{0, 148, C}}},
      {"\x1b[127u", {{8, 14, 0}}},
      {"\x1b[127;5u", {{127, 14, C}}},
      {"\r", {{13, 28, 0}}},
  });
}

TEST(KittyKeyDecoderTest, KeypadDigitsWithNumLockOnAndCursorKeysWithItOff) {
  ExpectKittyDecodes({
      {"\x1b[57406;129u", {{'7', 71, N}}},
      {"\x1b[57399;129u", {{'0', 82, N}}},
      {"\x1b[57409;129u", {{'.', 83, N}}},
      {"\x1b[57410;129u", {{'/', 53, N | X}}},
      {"\x1b[57412u", {{'-', 74, 0}}},
      {"\x1b[57414u", {{13, 28, X}}},    // the keypad's Enter
      {"\x1b[57406;133u", {}},           // Ctrl with a keypad digit: nothing on a PC
      {"\x1b[57423u", {{0, 71, 0}}},     // Home of the keypad, not the cursor block
      {"\x1b[57423;5u", {{0, 119, C}}},  // Ctrl+Home
      {"\x1b[57419u", {{0, 72, 0}}},
      {"\x1b[57425u", {{0, 82, 0}}},
      {"\x1b[57426;3u", {{0, 163, A}}},
      {"\x1b[57427u", {}},  // the keypad's 5 without Num Lock
  });
}

TEST(KittyKeyDecoderTest, CursorAndFunctionKeysCarryTheLocksToo) {
  ExpectKittyDecodes({
      {"\x1b[A", {{0, 72, X}}},
      {"\x1b[1;129A", {{0, 72, X | N}}},
      {"\x1b[1;133A", {{0, 141, X | C | N}}},
      {"\x1b[3;65~", {{0, 83, X | L}}},
      {"\x1b[15;5~", {{0, 98, C}}},
      {"\x1b[1;129P", {{0, 59, N}}},
      {"\x1b[2;3:3~", {}},
  });
}

TEST(KittyKeyDecoderTest, PauseIsThePauseCombinationAndCtrlPauseIsCtrlBreak) {
  ExpectKittyDecodes({
      {"\x1b[57362u", {kPauseKey}},
      {"\x1b[57362;129u", {{0, scan::kNumLock, C | N}}},
      {"\x1b[57362;2u", {{0, scan::kNumLock, C | S}}},
      {"\x1b[57362;5u", {{0, 0, C}}},
      {"\x1b[57362;133u", {{0, 0, C | N}}},
      {"\x1b[57360;5u", {{0, scan::kNumLock, C}}},  // Ctrl with Num Lock, where reported
      {"\x1b[57361;5u", {{0, scan::kCtrlPrtSc, C}}},
  });
  EXPECT_TRUE(IsPauseKey(Decode("\x1b[57362u", KeyForms::kKittyProtocol).at(0)));
  EXPECT_TRUE(IsPauseKey(Decode("\x1b[57360;133u", KeyForms::kKittyProtocol).at(0)));
  EXPECT_FALSE(IsPauseKey(Decode("\x1b[57362;5u", KeyForms::kKittyProtocol).at(0)));
}

TEST(KittyKeyDecoderTest, KeysThatGiveNoKeyPressAndUnknownNumbersAreDropped) {
  ExpectKittyDecodes({
      {"\x1b[57360u", {}},     // Num Lock alone
      {"\x1b[57358;65u", {}},  // Caps Lock
      {"\x1b[57359u", {}},     // Scroll Lock
      {"\x1b[57441;2u", {}},   // left Shift
      {"\x1b[57442;5u", {}},   // left Ctrl
      {"\x1b[57361u", {}},     // Print Screen alone
      {"\x1b[57376u", {}},     // F13
      {"\x1b[57999u", {}},     // a number no key has
      {"\x1b[1114112u", {}},   // past Unicode
      {"\x1b[115;300u", {}},   // modifiers out of range
      {"\x1b[u", {}},
      {"\x1b[?0u", {}},    // the answer to the protocol query
      {"\x1b[?62;c", {}},  // and to the device attributes
      {"\x1b[57362u"
       "x",
       {kPauseKey, {'x', 45, 0}}},
  });
}

TEST(KittyKeyDecoderTest, SplitAcrossReadsNeverLosesAKey) {
  ExpectSplitsDecode(
      {
          {"\x1b[115;69u", {{19, 31, C | L}}},
          {"\x1b[57362;5u", {{0, 0, C}}},
          {"\x1b[97:65;2u", {{'A', 30, S}}},
      },
      KeyForms::kKittyProtocol);
}

// Without the protocol the same bytes are no key: a legacy terminal never sends them, and the
// legacy forms take no lock modifiers.
TEST(KittyKeyDecoderTest, LegacyFormsKnowNoneOfIt) {
  for (std::string_view bytes : {"\x1b[115;5u", "\x1b[57362u", "\x1b[1;129A", "\x1b[115;5:1u"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    EXPECT_EQ(Describe(Decode(bytes, KeyForms::kLegacy)), "");
  }
}

std::vector<KeyPress> DecodeText(std::initializer_list<std::string_view> reads) {
  TextKeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (auto bytes : reads) {
    auto more = decoder.Feed(bytes, t0);
    keys.insert(keys.end(), more.begin(), more.end());
  }
  EXPECT_FALSE(decoder.Deadline());
  return keys;
}

constexpr KeyPress kEnter{13, 28, 0};

TEST(TextKeyDecoderTest, EveryLineEndIsOneEnter) {
  EXPECT_EQ(Describe(DecodeText({"a\r\nb\rc\n"})),
            Describe({{'a', 30, 0}, kEnter, {'b', 48, 0}, kEnter, {'c', 46, 0}, kEnter}));
  EXPECT_EQ(Describe(DecodeText({"\n\n\r\r"})), Describe({kEnter, kEnter, kEnter, kEnter}));
  EXPECT_EQ(Describe(DecodeText({"x\r", "\ny"})), Describe({{'x', 45, 0}, kEnter, {'y', 21, 0}}));
}

TEST(TextKeyDecoderTest, ALastLineWithoutItsLineEndIsEndedByEnterAtTheEnd) {
  struct Case {
    std::string_view bytes;
    std::vector<KeyPress> keysAtTheEnd;
  };
  const Case cases[] = {
      {"a\nb", {kEnter}}, {"a\n", {}},     {"a\r", {}},           {"a\r\n", {}},
      {"", {}},           {" ", {kEnter}}, {"a\n\xc3", {kEnter}},  // a broken character still makes
                                                                   // the line typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TextKeyDecoder decoder;
    decoder.Feed(c.bytes, t0);
    const std::optional<KeyPress> last = decoder.Finish();
    EXPECT_EQ(Describe(last ? std::vector<KeyPress>{*last} : std::vector<KeyPress>{}),
              Describe(c.keysAtTheEnd));
    EXPECT_FALSE(decoder.Finish()) << "a second end adds nothing";
  }
}

TEST(TextKeyDecoderTest, BytesAreTextWithoutEscapeSequences) {
  EXPECT_EQ(Describe(DecodeText({"\x1b[A"})), Describe({{27, 1, 0}, {'[', 26, 0}, {'A', 30, S}}));
  EXPECT_EQ(Describe(DecodeText({"\xc3", "\xa9", "\xe2\x82\xac", "\xff", "\x03\x13\t\x7f"})),
            Describe({{130, 0, 0}, {3, 46, C}, {19, 31, C}, {9, 15, 0}, {8, 14, 0}}));
}

}  // namespace
}  // namespace zorbel
