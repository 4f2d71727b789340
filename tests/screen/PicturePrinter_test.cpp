/*
 * Checks how a Single is laid out by a picture such as "##,###", first as text and then on the
 * screen. Table-driven cases pass through ExpectFields, which formats a value with
 * FormatWithPicture and compares it with an expected field whose blanks are drawn as "·".
 * FormatWithPicture then serves as the reference for two other paths: FieldOf and CountingField
 * must give the same text, the latter while carrying state from one call to the next. The
 * WriteWithPicture cases draw fields through a TextScreen onto a MemoryTerminal and check cells,
 * cursor and the number of updates.
 */
#include "screen/PicturePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "error/RunError.h"
#include "keyboard/Keyboard.h"
#include "screen/MemoryTerminal.h"
#include "support/RunErrorOf.h"

namespace zorbel {
namespace {

// The tables write a blank as "·" so that fields can be read and counted.
std::string Blanks(std::string_view shown) {
  // In UTF-8 "·" takes two bytes, so the text is compared two bytes at a time and a match steps
  // over the second one. "····0" is nine bytes long and gives four spaces and a "0". At the last
  // byte substr returns a single character, which cannot match.
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown.substr(i, 2) == "·") {
      text += ' ';
      ++i;
    } else {
      text += shown[i];
    }
  }
  return text;
}

struct BothPictures {
  Single value;
  const char* fourDigits;  // "#,###"
  const char* fiveDigits;  // "##,###"
};

// A field keeps the width of its picture until the number no longer fits; then "%" goes in front.
// 1,000 fills "#,###" exactly, while -1,000 needs six characters and becomes "%-1,000" there but
// still fits "##,###".
const std::vector<BothPictures> kWorkedExamples{
    {0.0f, "····0", "·····0"},
    {7.0f, "····7", "·····7"},
    {999.0f, "··999", "···999"},
    {1'000.0f, "1,000", "·1,000"},
    {9'999.0f, "9,999", "·9,999"},
    {12'345.0f, "%12,345", "12,345"},
    {65'534.0f, "%65,534", "65,534"},
    {99'999.0f, "%99,999", "99,999"},
    {100'000.0f, "%100,000", "%100,000"},
    {1'234'567.0f, "%1,234,567", "%1,234,567"},
    {9'999'999.0f, "%9,999,999", "%9,999,999"},
    {10'000'000.0f, "%·1000E+04", "%10,000,000"},
    {12'345'678.0f, "%·1235E+04", "%12,345,678"},
    {16'777'216.0f, "%·1678E+04", "%16,777,216"},
    {100'000'000.0f, "%·1000E+05", "%·10000E+04"},
    {123'456'792.0f, "%·1235E+05", "%·12346E+04"},
    {4'294'967'296.0f, "%·4295E+06", "%·42950E+05"},
    {3.5f, "····4", "·····4"},
    {2.5f, "····3", "·····3"},
    {0.5f, "····1", "·····1"},
    {0.4f, "····0", "·····0"},
    {-0.4f, "···-0", "····-0"},
    {-1.0f, "···-1", "····-1"},
    {-5.0f, "···-5", "····-5"},
    {-999.0f, "·-999", "··-999"},
    {-1'000.0f, "%-1,000", "-1,000"},
    {-12'345.0f, "%-12,345", "%-12,345"},
    {-1'234'567.0f, "%-1235E+03", "%-1,234,567"},
    {-12'345'678.0f, "%-1235E+04", "%-12346E+03"},
    {9'999.5f, "%10,000", "10,000"},
};

TEST(FormatWithPictureTest, WorkedExamplesInBothPictures) {
  for (const auto& example : kWorkedExamples) {
    EXPECT_EQ(FormatWithPicture("#,###", example.value), Blanks(example.fourDigits))
        << std::fixed << example.value;
    EXPECT_EQ(FormatWithPicture("##,###", example.value), Blanks(example.fiveDigits))
        << std::fixed << example.value;
  }
}

struct PictureCase {
  const char* picture;
  Single value;
  const char* field;
};

// All cases fail on the same source line, so the message carries the picture and the value.
// std::fixed keeps a large value from being printed with an exponent.
void ExpectFields(const std::vector<PictureCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWithPicture(c.picture, c.value), Blanks(c.field))
        << '"' << c.picture << "\" " << std::fixed << c.value;
  }
}

// In these cases the exponent form begins once sign, digits and commas take more than four
// characters beyond the picture's width. For "#,###" that limit is nine characters: 9,999,999 has
// nine and stays plain behind "%", while 10,000,000 and -1,000,000 have ten and become a
// four-digit mantissa with an exponent.
TEST(FormatWithPictureTest, BoundariesBetweenTheThreeForms) {
  ExpectFields({
      {"#,###", -999.0f, "·-999"},
      {"#,###", -1'000.0f, "%-1,000"},
      {"#,###", 9'999.0f, "9,999"},
      {"#,###", 10'000.0f, "%10,000"},
      {"#,###", 9'999'999.0f, "%9,999,999"},
      {"#,###", 10'000'000.0f, "%·1000E+04"},
      {"#,###", -999'999.0f, "%-999,999"},
      {"#,###", -1'000'000.0f, "%-1000E+03"},
      {"##,###", -9'999.0f, "-9,999"},
      {"##,###", -10'000.0f, "%-10,000"},
      {"##,###", 99'999.0f, "99,999"},
      {"##,###", 100'000.0f, "%100,000"},
      {"##,###", 99'999'992.0f, "%99,999,992"},  // the largest Single below 100,000,000
      {"##,###", 100'000'000.0f, "%·10000E+04"},
      {"##,###", -9'999'999.0f, "%-9,999,999"},
      {"##,###", -10'000'000.0f, "%-10000E+03"},
  });
}

// Rounding comes before the choice of form. 9,999.49 becomes 9,999 and fits five positions;
// 9,999.5 becomes 10,000, needs six and gets the "%".
TEST(FormatWithPictureTest, TheLimitsApplyToTheRoundedValue) {
  ExpectFields({
      {"#,###", 9'999.49f, "9,999"},
      {"#,###", 9'999.5f, "%10,000"},
      {"#,###", -999.49f, "·-999"},
      {"#,###", -999.5f, "%-1,000"},
      {"##,###", 99'999.5f, "%100,000"},
  });
}

// The neighbours just below a half guard against rounding by adding 0.5 in Single arithmetic: for
// the largest Single below 0.5 that sum is itself rounded to 1.0, and the field would show 1
// instead of 0.
TEST(FormatWithPictureTest, HalvesRoundAwayFromZeroFromTheExactValue) {
  ExpectFields({
      {"#,###", -2.5f, "···-3"},
      {"#,###", 1.5f, "····2"},
      {"#,###", -0.5f, "···-1"},
      {"#,###", std::nextafter(0.5f, 0.0f), "····0"},
      {"#,###", std::nextafter(-0.5f, 0.0f), "···-0"},
      {"##,###", 4'095.5f, "·4,096"},
      {"##,###", std::nextafter(4'096.5f, 0.0f), "·4,096"},
      {"#########", 8'388'607.5f, "··8388608"},  // a half at the edge of Single's fractions
      {"#########", 16'777'215.0f, "·16777215"},
  });
}

TEST(FormatWithPictureTest, NegativeZeroShowsNoSign) {
  EXPECT_EQ(FormatWithPicture("#,###", -0.0f), Blanks("····0"));
  EXPECT_EQ(FormatWithPicture("##,###", -0.0f), Blanks("·····0"));
}

// The mantissa has one digit fewer than the picture has positions, the remaining one being for the
// sign. In "#,###" 99,995,000 is 9999.5E+04, which rounds to 10000, one digit too many; it is
// written as 1000E+05 instead. 99,994,992 is 9999.4992E+04 and stays at 9999.
TEST(FormatWithPictureTest, ExponentFormCarryKeepsTheDigitsAndRaisesTheExponent) {
  ExpectFields({
      {"#,###", 99'995'000.0f, "%·1000E+05"},
      {"#,###", 99'994'992.0f, "%·9999E+04"},
      {"#,###", -99'995'000.0f, "%-1000E+05"},
      {"##,###", 999'995'008.0f, "%·10000E+05"},
  });
}

TEST(FormatWithPictureTest, ExponentFormUsesEveryDigitTheSingleHolds) {
  ExpectFields({
      // 2^100 = 1,267,650,600,228,229,401,496,703,205,376
      {"########################", std::ldexp(1.0f, 100), "%·12676506002282294014967E+08"},
      // the largest Single: 340,282,346,638,528,859,811,704,183,484,516,925,440
      {"########################", std::numeric_limits<Single>::max(),
       "%·34028234663852885981170E+16"},
      {"##", -std::numeric_limits<Single>::max(), "%-3E+38"},
      {"#,", 99'999.0f, "%99,999"},
      {"#,", 999'999.0f, "%·1E+06"},
      {"#,", 1'000'000.0f, "%·1E+06"},
  });
}

// The same limit of four extra characters holds here, but with no commas to count the plain form
// reaches further. "#####" allows nine characters, so 123456792 is still written out and the ten
// digits of 4294967296 are not.
TEST(FormatWithPictureTest, WithoutACommaNoGroupingAndTheFormsFollowTheDigitCount) {
  ExpectFields({
      {"#####", 1'234.0f, "·1234"},
      {"#####", 12'345.0f, "12345"},
      {"#####", 12'345'678.0f, "%12345678"},
      {"#####", -1'234'567.0f, "%-1234567"},
      {"#####", 123'456'792.0f, "%123456792"},
      {"#####", 4'294'967'296.0f, "%·4295E+06"},
      {"##", 99.0f, "99"},
      {"##", 100.0f, "%100"},
      {"##", 999'999.0f, "%999999"},
      {"##", 1'000'000.0f, "%·1E+06"},
      {"##", 1'500'000.0f, "%·2E+06"},
  });
}

// Only the number of positions and the presence of a comma count. "###,##" has six positions and a
// comma, as "##,###" has, so both group by thousands in the same field.
TEST(FormatWithPictureTest, WhereTheCommasStandDoesNotMatter) {
  const std::vector<Single> values{0.0f,       -0.4f,        999.0f,        12'345.0f,
                                   -12'345.0f, 1'234'567.0f, 123'456'792.0f};
  for (Single value : values) {
    EXPECT_EQ(FormatWithPicture("###,##", value), FormatWithPicture("##,###", value)) << value;
    EXPECT_EQ(FormatWithPicture("#####,", value), FormatWithPicture("##,###", value)) << value;
    EXPECT_EQ(FormatWithPicture("#,#,#", value), FormatWithPicture("#,###", value)) << value;
    EXPECT_EQ(FormatWithPicture("#,,##", value), FormatWithPicture("#,###", value)) << value;
  }
  EXPECT_EQ(FormatWithPicture("###,##", 12'345.0f), "12,345");
}

// Commas count as positions too. One "#" with 23 commas is a valid picture of 24 and leaves 15
// blanks before the nine characters of "1,234,567"; "##,###" with 19 more "#" holds only 24 digit
// positions but is refused, because its comma makes 25.
TEST(FormatWithPictureTest, TwentyFourPositionsAreTheLimit) {
  const std::string longest(24, '#');
  EXPECT_EQ(FormatWithPicture(longest, 42.0f), std::string(22, ' ') + "42");
  EXPECT_EQ(FormatWithPicture("#" + std::string(23, ','), 1'234'567.0f),
            std::string(15, ' ') + "1,234,567");
  EXPECT_EQ(RunErrorOf([] { FormatWithPicture(std::string(25, '#'), 1.0f); }),
            error::kIllegalFunctionCall);
  EXPECT_EQ(RunErrorOf([] { FormatWithPicture("##,###" + std::string(19, '#'), 1.0f); }),
            error::kIllegalFunctionCall);
}

TEST(FormatWithPictureTest, PicturesOutsideDigitPositionsAndCommasAreRefused) {
  // A picture needs at least two positions, must begin with "#" and may hold nothing but "#" and
  // commas. The last entry is built with an explicit length so that its zero byte stays inside;
  // without it the string would end after "##", which is a valid picture.
  const std::vector<std::string> refused{
      "", "#", ",###", ",", "##.##", "#,###-", "$###", "##,## ", " ####", std::string("##\0#", 4)};
  for (const auto& picture : refused) {
    EXPECT_EQ(RunErrorOf([&] { FormatWithPicture(picture, 1.0f); }), error::kIllegalFunctionCall)
        << '"' << picture << '"';
  }
}

// The comma is part of the width: "#,###" has four digit positions but is five wide.
TEST(FormatWithPictureTest, ParsePictureCountsPositionsAndSeesAnyComma) {
  const Picture four = ParsePicture("#,###");
  EXPECT_EQ(four.fieldWidth, 5);
  EXPECT_TRUE(four.grouping);
  const Picture plain = ParsePicture("######");
  EXPECT_EQ(plain.fieldWidth, 6);
  EXPECT_FALSE(plain.grouping);
  // A constant picture is taken apart once, by the compiler.
  constexpr Picture count = ParsePicture("##,###");
  // Checked while compiling, so a ParsePicture that can no longer run in a constant expression
  // breaks the build and not just this test.
  static_assert(count.fieldWidth == 6 && count.grouping);
}

// The field held without allocation is the same text for every form.
TEST(FormatWithPictureTest, FieldOfGivesTheFormattedText) {
  const Picture count = ParsePicture("##,###");
  for (const Single value : {0.0f, 7.0f, 65'534.0f, 100'000.0f, 16'777'216.0f, -12'345'678.0f,
                             1e30f, std::numeric_limits<Single>::quiet_NaN()}) {
    EXPECT_EQ(FieldOf(count, value).view(), FormatWithPicture("##,###", value)) << value;
  }
  EXPECT_EQ(FieldOf(count, 16'777'216.0f).view(), "%16,777,216");
  // 1e30f holds 1,000,000,015,047,466,219,876,688,855,040: 23 digits kept, rounded up.
  EXPECT_EQ(FieldOf(ParsePicture(std::string(24, '#')), 1e30f).view(),
            "% 10000000150474662198767E+08");
}

// With commas a wide picture can reach the exponent form holding fewer digits than its mantissa;
// the mantissa then keeps every digit and the exponent goes below zero.
TEST(FormatWithPictureTest, ExponentFormOfAWideGroupedPictureCanHaveANegativeExponent) {
  // The picture is 21 wide, so the plain form may take 25 characters. 2^62 has 19 digits and six
  // commas, exactly 25. The minus sign makes it 26, and the 20-digit mantissa then needs a zero
  // appended to the 19 digits, which the exponent -01 takes back.
  const std::string picture = std::string(20, '#') + ",";
  EXPECT_EQ(FormatWithPicture(picture, -std::ldexp(1.0f, 62)), "%-46116860184273879040E-01");
  EXPECT_EQ(FormatWithPicture(picture, std::ldexp(1.0f, 62)), "%4,611,686,018,427,387,904");
}

// Values that never come from a table; the field still has to be well formed.
TEST(FormatWithPictureTest, InfinityAndNanAreShownAsWords) {
  // The words obey the width like numbers: "INF" is right-aligned in five positions, but in the
  // two of "##" it is too long and gets the "%".
  const Single infinity = std::numeric_limits<Single>::infinity();
  ExpectFields({
      {"#,###", infinity, "··INF"},
      {"#,###", -infinity, "·-INF"},
      {"#,###", std::numeric_limits<Single>::quiet_NaN(), "··NAN"},
      {"##", infinity, "%INF"},
      {"##", -infinity, "%-INF"},
  });
}

// A counter stepped one at a time shows, at every value, the text of the general pass: across
// every carry, the commas, the field's widening into "%" and the exponent form, up to the last
// whole number a Single holds, where adding one no longer changes the value.
TEST(CountingFieldTest, SteppedTextEqualsTheGeneralPassAcrossCarries) {
  struct Run {
    const char* picture;
    Single from;
    Single to;
  };
  const std::vector<Run> runs{
      {"##,###", 0.0f, 1'200.0f},                // 9 -> 10, 99 -> 100, 999 -> 1,000
      {"##,###", 99'000.0f, 101'000.0f},         // 99,999 -> %100,000
      {"##,###", 999'990.0f, 1'000'010.0f},      // %999,999 -> %1,000,000
      {"##,###", 16'777'200.0f, 16'777'216.0f},  // the end of the exact range
      {"#,###", 9'990.0f, 10'010.0f},            // 9,999 -> %10,000
      {"#,###", 9'999'990.0f, 10'000'010.0f},    // %9,999,999 -> the exponent form
      {"######", 99'990.0f, 1'000'010.0f},       // no commas: 99,999 -> 100,000 -> %1000000
      {"##", 0.0f, 110'000.0f},                  // 99 -> %100, then %99999 -> exponent form
  };
  for (const Run& run : runs) {
    const Picture picture = ParsePicture(run.picture);
    // The field remembers what it showed last, so each run starts with a fresh one and its first
    // value is formatted without a predecessor.
    CountingField field;
    // Counted in steps, since at the end of the exact range the value stops growing.
    Single value = run.from;
    // The loop goes two steps past the run's end. For the run ending at 16,777,216 the value then
    // stays the same, so the field must also cope with being given an unchanged value.
    for (int step = 0; step <= static_cast<int>(run.to - run.from) + 2; ++step) {
      ASSERT_EQ(field.Next(picture, value), FormatWithPicture(picture, value))
          << run.picture << " " << value;
      value = value + 1.0f;
    }
  }
}

TEST(CountingFieldTest, AValueThatIsNotTheNextCountIsFormattedAnew) {
  const Picture count = ParsePicture("##,###");
  const Picture length = ParsePicture("#,###");
  CountingField field;
  // Each neighbouring pair breaks plain counting in some way or tempts a wrong shortcut: another
  // picture, a skipped or earlier number, a fraction, a negative count whose digits go down as it
  // rises, and negative zero. With 1e30f twice, the previous value plus one equals the new value
  // although nothing has been counted.
  const std::vector<std::pair<Picture, Single>> writes{
      {count, 41.0f},         {count, 42.0f}, {length, 43.0f}, {count, 45.0f},
      {count, 44.0f},         {count, 44.5f}, {count, 45.5f},  {count, -3.0f},
      {count, -2.0f},         {count, -0.0f}, {count, 1.0f},   {count, 16'777'216.0f},
      {count, 16'777'216.0f}, {count, 1e30f}, {count, 1e30f},  {length, 7.0f},
      {length, 8.0f},
  };
  for (const auto& [picture, value] : writes)
    EXPECT_EQ(field.Next(picture, value), FormatWithPicture(picture, value)) << value;
}

// The counter on the screen, written record by record, across the widening at 100,000.
TEST(CountingFieldTest, TheScreenShowsTheSteppedCountAsTheGeneralOne) {
  MemoryTerminal terminal;
  Keyboard keyboard;
  TextScreen screen{terminal, keyboard};
  screen.ClearScreen();
  CountingField shown;
  for (Single value = 99'990.0f; value <= 100'010.0f; value = value + 1.0f) {
    // WriteWithPicture ends the line, so the cursor has to be set back before each record.
    screen.MoveCursor(16, 42);
    WriteWithPicture(screen, shown, ParsePicture("##,###"), value);
    // From here to the end of the loop body this name means the cells of row 16 and hides the
    // counter declared outside. Cells are indexed from 0, so column 42 is at 41.
    const auto& shown = terminal.image().cells[15];
    const std::string expected = FormatWithPicture("##,###", value);
    ASSERT_EQ(std::string(shown.begin() + 41, shown.begin() + 41 + expected.size()), expected)
        << value;
  }
}

// WriteWithPicture on the screen

class WriteWithPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.ClearScreen(); }

  // The 80 letters end exactly in the last column without ending the line, so nothing scrolls. The
  // cursor is left behind the row; callers move it before they write.
  void FillRow(int row, char letter) {
    screen.MoveCursor(row, 1);
    screen.WriteScreenText(std::string(kScreenColumns, letter));
  }

  // The screen works on the terminal and the keyboard, so both are declared before it: members are
  // constructed in this order and destroyed in reverse.
  MemoryTerminal terminal;
  Keyboard keyboard;
  TextScreen screen{terminal, keyboard};
};

// The fields are 5, 7 and 10 characters long, each covering the one before it. The row must stay
// 80 columns wide, hence 31, 29 and 26 letters behind them.
TEST_F(WriteWithPictureTest, WritesTheFieldFromTheCursorCoveringWhatIsThere) {
  FillRow(12, 'x');
  screen.MoveCursor(12, 45);
  WriteWithPicture(screen, "#,###", 7.0f);
  EXPECT_EQ(screen.RowText(12), std::string(44, 'x') + "    7" + std::string(31, 'x'));
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{13, 1}));

  screen.MoveCursor(12, 45);
  WriteWithPicture(screen, "#,###", 12'345.0f);
  EXPECT_EQ(screen.RowText(12), std::string(44, 'x') + "%12,345" + std::string(29, 'x'));
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{13, 1}));

  screen.MoveCursor(12, 45);
  WriteWithPicture(screen, "#,###", 10'000'000.0f);
  EXPECT_EQ(screen.RowText(12), std::string(44, 'x') + "% 1000E+04" + std::string(26, 'x'));
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{13, 1}));
  EXPECT_EQ(screen.RowText(13), std::string(kScreenColumns, ' '));
}

TEST_F(WriteWithPictureTest, ACountGrowingPast99999WidensTheField) {
  FillRow(16, '.');
  screen.MoveCursor(16, 42);
  WriteWithPicture(screen, "##,###", 99'999.0f);
  EXPECT_EQ(screen.RowText(16).substr(40, 10), ".99,999...");
  screen.MoveCursor(16, 42);
  WriteWithPicture(screen, "##,###", 100'000.0f);
  EXPECT_EQ(screen.RowText(16).substr(40, 10), ".%100,000.");
}

// Unlike a text given to WriteScreenLine, the field is not moved whole. Of "   123" the three
// blanks fill columns 78-80 and the digits start row 4.
TEST_F(WriteWithPictureTest, AFieldPastColumn80WrapsToTheNextRow) {
  screen.MoveCursor(3, 78);
  WriteWithPicture(screen, "##,###", 123.0f);
  EXPECT_EQ(screen.RowText(3).substr(77), "   ");
  EXPECT_EQ(screen.RowText(4).substr(0, 4), "123 ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{5, 1}));
}

// Filling column 80 and then ending the line must move down one row, not two.
TEST_F(WriteWithPictureTest, AFieldEndingInColumn80AdvancesOneRow) {
  screen.MoveCursor(3, 76);
  WriteWithPicture(screen, "#,###", 1'000.0f);
  EXPECT_EQ(screen.RowText(3).substr(75), "1,000");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{4, 1}));
}

// Ending the line on row 24 scrolls, so the field is found on row 23 and the cursor is back on row
// 24.
TEST_F(WriteWithPictureTest, AFieldOnRow24ScrollsAtItsLineEnd) {
  screen.MoveCursor(24, 1);
  WriteWithPicture(screen, "#,###", 42.0f);
  EXPECT_EQ(screen.RowText(23).substr(0, 6), "   42 ");
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{24, 1}));
}

// The field and its line end reach the terminal together. The ten characters stand in columns 42
// to 51, which are indexes 41 to 50.
TEST_F(WriteWithPictureTest, OneTerminalUpdatePerField) {
  screen.MoveCursor(16, 42);
  const int before = terminal.presents();
  WriteWithPicture(screen, "##,###", 1'234'567.0f);
  EXPECT_EQ(terminal.presents(), before + 1);
  const auto& shown = terminal.image().cells[15];
  EXPECT_EQ(std::string(shown.begin() + 41, shown.begin() + 51), "%1,234,567");
  EXPECT_EQ(terminal.image().cursorRow, 17);
  EXPECT_EQ(terminal.image().cursorColumn, 1);
  EXPECT_FALSE(terminal.image().cursorVisible);
}

TEST_F(WriteWithPictureTest, ATooLongPictureRaises5BeforeWritingAnything) {
  FillRow(12, 'x');
  screen.MoveCursor(12, 45);
  // A copy, taken before the call, so that the later comparison can show a change.
  const ScreenImage before = screen.image();
  const int presentsBefore = terminal.presents();
  EXPECT_EQ(RunErrorOf([&] { WriteWithPicture(screen, std::string(25, '#'), 7.0f); }),
            error::kIllegalFunctionCall);
  EXPECT_EQ(screen.image().cells, before.cells);
  EXPECT_EQ(terminal.image().cells, before.cells);
  EXPECT_EQ(screen.CursorPosition(), (CursorPlace{12, 45}));
  EXPECT_EQ(terminal.presents(), presentsBefore);
}

}  // namespace
}  // namespace zorbel
