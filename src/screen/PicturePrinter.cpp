#include "screen/PicturePrinter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "error/RunError.h"

namespace zorbel {
namespace {

// The decimal digits of a whole, finite, non-negative double, exactly, without leading zeros.
// Doubles beyond 2^53 (a Single reaches about 3.4e38) are taken apart into mantissa and power of
// two, so no digit ever comes from a rounded decimal copy.
std::string WholeDigits(double whole) {
  char buffer[24];
  if (whole < 0x1p53) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(whole));
    return std::string(buffer, result.ptr);
  }
  int exponent = 0;
  const double fraction = std::frexp(whole, &exponent);
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int doublings = exponent - 53;

  constexpr uint32_t kLimbBase = 1'000'000'000;
  std::vector<uint32_t> limbs;  // base 10^9, least significant first
  for (; mantissa != 0; mantissa /= kLimbBase)
    limbs.push_back(mantissa % kLimbBase);
  while (doublings > 0) {
    const int step = doublings < 32 ? doublings : 32;  // a limb times 2^32 still fits 64 bits
    doublings -= step;
    uint64_t carry = 0;
    for (auto& limb : limbs) {
      const uint64_t product = (static_cast<uint64_t>(limb) << step) + carry;
      limb = static_cast<uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    for (; carry != 0; carry /= kLimbBase)
      limbs.push_back(static_cast<uint32_t>(carry % kLimbBase));
  }

  std::string digits = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    digits.append(9 - part.size(), '0');
    digits += part;
  }
  return digits;
}

std::string Grouped(const std::string& digits) {
  std::string text;
  const std::size_t count = digits.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0 && (count - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Rounds a digit string to its first `keep` digits, halves away from zero; a carry that adds a
// digit in front is taken back off the end and counted in the exponent.
std::string RoundedMantissa(const std::string& digits, std::size_t keep, int& exponent) {
  std::string mantissa = digits.substr(0, keep);
  if (digits.size() > keep && digits[keep] >= '5') {
    std::size_t i = mantissa.size();
    while (i > 0 && mantissa[i - 1] == '9')
      mantissa[--i] = '0';
    if (i > 0) {
      ++mantissa[i - 1];
    } else {
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    }
  }
  mantissa.resize(keep, '0');
  return mantissa;
}

// "%", blank or minus, fieldWidth - 1 digits, "E", the exponent's sign, two exponent digits.
std::string ExponentField(const std::string& digits, bool negative, int fieldWidth) {
  const std::size_t keep = static_cast<std::size_t>(fieldWidth - 1);
  int exponent = static_cast<int>(digits.size()) - static_cast<int>(keep);
  const std::string mantissa = RoundedMantissa(digits, keep, exponent);
  const int size = exponent < 0 ? -exponent : exponent;  // a Single needs at most 38
  std::string field = "%";
  field += negative ? '-' : ' ';
  field += mantissa;
  field += 'E';
  field += exponent < 0 ? '-' : '+';
  field += static_cast<char>('0' + size / 10);
  field += static_cast<char>('0' + size % 10);
  return field;
}

// Blanks in front when the text fits, else the "%" marker in front of the whole text.
std::string FittedField(const std::string& text, int fieldWidth) {
  const int width = static_cast<int>(text.size());
  if (width <= fieldWidth) return std::string(fieldWidth - width, ' ') + text;
  return "%" + text;
}

}  // namespace

Picture ParsePicture(std::string_view picture) {
  const bool sized = picture.size() >= 2 && picture.size() <= kMaxPicturePositions;
  if (!sized || picture.front() != '#' ||
      picture.find_first_not_of("#,") != std::string_view::npos) {
    throw RunError(error::kIllegalFunctionCall);
  }
  return {static_cast<int>(picture.size()), picture.find(',') != std::string_view::npos};
}

std::string FormatWithPicture(const Picture& picture, Single value) {
  const bool negative = std::signbit(value) && value != 0.0f;  // negative zero shows no sign
  const std::string sign = negative ? "-" : "";
  if (std::isnan(value)) return FittedField("NAN", picture.fieldWidth);
  if (std::isinf(value)) return FittedField(sign + "INF", picture.fieldWidth);

  // A Single converts to double exactly, and std::round is exact and rounds halves away from 0.
  const std::string digits = WholeDigits(std::round(std::fabs(static_cast<double>(value))));
  const std::string number = sign + (picture.grouping ? Grouped(digits) : digits);
  const int width = static_cast<int>(number.size());
  if (width > picture.fieldWidth + 4) return ExponentField(digits, negative, picture.fieldWidth);
  return FittedField(number, picture.fieldWidth);
}

std::string FormatWithPicture(std::string_view picture, Single value) {
  return FormatWithPicture(ParsePicture(picture), value);
}

void WriteWithPicture(TextScreen& screen, std::string_view picture, Single value) {
  const std::string field = FormatWithPicture(picture, value);
  TextScreen::Batch batch(screen);
  for (char c : field)
    screen.PutScreenChar(static_cast<uint8_t>(c));
  screen.EndScreenLine();
}

}  // namespace zorbel
