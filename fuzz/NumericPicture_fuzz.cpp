// Any picture text and any Single (NaN, infinities and subnormals included) through the numeric
// pictures: no crash; a refused picture is RunError 5; a field is exactly as wide as its
// picture or marked with "%"; its digits are the value rounded halves away from zero, grouped by
// threes when the picture has a comma; the exponent form is shaped as promised; written at any
// place, the screen's cursor stays inside 80 x 25.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "error/RunError.h"
#include "keyboard/Keyboard.h"
#include "screen/MemoryTerminal.h"
#include "screen/PicturePrinter.h"
#include "screen/TextScreen.h"

namespace zorbel::fuzz {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits of |value| rounded halves away from zero, as the C library prints a whole double.
std::string ReferenceDigits(Single value) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::round(std::fabs(static_cast<double>(value))));
  return digits;
}

void RequireGroupedByThrees(std::string_view number) {
  std::size_t sinceComma = 0;
  bool sawComma = false;
  for (auto c = number.rbegin(); c != number.rend(); ++c) {
    if (*c == ',') {
      Require(sinceComma == 3, "commas stand between groups of three digits");
      sinceComma = 0;
      sawComma = true;
    } else {
      ++sinceComma;
    }
  }
  Require(sinceComma >= 1 && sinceComma <= 3, "the leading group holds one to three digits");
  (void)sawComma;
}

void RequireExponentForm(std::string_view field, const Picture& picture, Single value) {
  const std::size_t keep = static_cast<std::size_t>(picture.fieldWidth - 1);
  Require(field.size() == keep + 6, "the exponent form is the field and five more");
  Require(field[1] == (std::signbit(value) ? '-' : ' '), "the exponent form's sign");
  for (std::size_t i = 2; i < 2 + keep; ++i)
    Require(IsDigit(field[i]), "mantissa digits");
  Require(field[2 + keep] == 'E', "the exponent mark");
  Require(field[3 + keep] == '+' || field[3 + keep] == '-', "the exponent's sign");
  Require(IsDigit(field[4 + keep]) && IsDigit(field[5 + keep]), "two exponent digits");
  const long double mantissa = std::strtold(std::string(field.substr(2, keep)).c_str(), nullptr);
  int exponent = (field[4 + keep] - '0') * 10 + (field[5 + keep] - '0');
  if (field[3 + keep] == '-') exponent = -exponent;
  const long double shown = mantissa * std::pow(10.0L, exponent);
  const long double exact = std::round(std::fabs(static_cast<long double>(value)));
  // Long double holds about 18 digits: a longer mantissa is checked to that.
  const long double tolerance = std::max(std::pow(10.0L, 2 - static_cast<int>(keep)), 1e-16L);
  Require(std::fabs(shown - exact) <= exact * tolerance,
          "the exponent form is the value to the digits it shows");
}

void RequireField(const std::string& field, const Picture& picture, Single value) {
  if (std::isnan(value) || std::isinf(value)) {
    const std::string word = std::isnan(value) ? "NAN" : (std::signbit(value) ? "-INF" : "INF");
    Require(field.ends_with(word), "NaN and the infinities are named");
    return;
  }
  if (field.front() == '%' && field.find('E') != std::string::npos) {
    RequireExponentForm(field, picture, value);
    return;
  }
  std::string_view number = field;
  if (number.front() == '%') {
    number.remove_prefix(1);
    Require(static_cast<int>(number.size()) > picture.fieldWidth, "%% marks a number too wide");
  } else {
    Require(static_cast<int>(field.size()) == picture.fieldWidth,
            "a fitting field is as wide as its picture");
  }
  number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
  const bool negative = !number.empty() && number.front() == '-';
  if (negative) number.remove_prefix(1);
  Require(negative == (std::signbit(value) && value != 0.0f), "a minus for negative values only");
  if (picture.grouping) RequireGroupedByThrees(number);
  std::string digits;
  for (char c : number) {
    Require(IsDigit(c) || (picture.grouping && c == ','), "only digits, and commas when grouping");
    if (IsDigit(c)) digits += c;
  }
  Require(digits == ReferenceDigits(value), "the digits are the value rounded halves away");
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  InputBytes input(data, size);
  uint8_t bits[4];
  for (uint8_t& byte : bits)
    byte = input.Take();
  Single value;
  std::memcpy(&value, bits, sizeof value);
  const uint8_t row = input.Take() % kScreenRows + 1;
  const uint8_t column = input.Take() % kScreenColumns + 1;
  const std::string_view pictureText = input.TakeRest();

  Picture picture{};
  try {
    picture = ParsePicture(pictureText);
  } catch (const RunError& refusal) {
    Require(refusal.number() == error::kIllegalFunctionCall, "a refused picture is error 5");
    return 0;
  }
  const std::string field = FormatWithPicture(picture, value);
  Require(!field.empty(), "a field is never empty");
  RequireField(field, picture, value);

  MemoryTerminal terminal;
  Keyboard keyboard;
  TextScreen screen(terminal, keyboard);
  screen.MoveCursor(row, column);
  WriteWithPicture(screen, pictureText, value);
  const ScreenImage& image = terminal.image();
  Require(image.cursorRow >= 1 && image.cursorRow <= kScreenRows, "the cursor row is 1-25");
  Require(image.cursorColumn >= 1 && image.cursorColumn <= kScreenColumns, "the cursor column");
  Require(screen.CursorPosition().column == 1, "the field ends its line");
  return 0;
}
