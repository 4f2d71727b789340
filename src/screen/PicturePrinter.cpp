#include "screen/PicturePrinter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "error/RunError.h"

namespace zorbel {
namespace {

// The decimal digits of a whole double of 2^53 or more (a Single reaches about 3.4e38), exactly:
// taken apart into mantissa and power of two, so no digit ever comes from a rounded decimal copy.
std::string LargeWholeDigits(double whole) {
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
FieldText ExponentField(const std::string& digits, bool negative, int fieldWidth) {
  const std::size_t keep = static_cast<std::size_t>(fieldWidth - 1);
  int exponent = static_cast<int>(digits.size()) - static_cast<int>(keep);
  const std::string mantissa = RoundedMantissa(digits, keep, exponent);
  const int size = exponent < 0 ? -exponent : exponent;  // a Single needs at most 38
  FieldText field;
  field.Append("%");
  field.Append(negative ? "-" : " ");
  field.Append(mantissa);
  field.Append("E");
  field.Append(exponent < 0 ? "-" : "+");
  field.Append(1, static_cast<char>('0' + size / 10));
  field.Append(1, static_cast<char>('0' + size % 10));
  return field;
}

// The front of a field for a text of `width` characters: blanks when the text fits, else the
// "%" marker in front of the whole text.
FieldText FieldFront(std::size_t width, int fieldWidth) {
  FieldText field;
  if (width <= static_cast<std::size_t>(fieldWidth)) {
    field.Append(static_cast<std::size_t>(fieldWidth) - width, ' ');
  } else {
    field.Append("%");
  }
  return field;
}

FieldText FittedField(std::string_view text, int fieldWidth) {
  FieldText field = FieldFront(text.size(), fieldWidth);
  field.Append(text);
  return field;
}

// The field of a whole number from its decimal digits, built in place.
FieldText WholeField(std::string_view digits, bool negative, const Picture& picture) {
  const std::size_t count = digits.size();
  const std::size_t commas = picture.grouping ? (count - 1) / 3 : 0;
  const std::size_t width = (negative ? 1 : 0) + count + commas;
  if (width > static_cast<std::size_t>(picture.fieldWidth + 4)) {
    return ExponentField(std::string(digits), negative, picture.fieldWidth);
  }
  FieldText field = FieldFront(width, picture.fieldWidth);  // 29 characters at the most
  // Right to left: a comma before every three digits counted from the units digit.
  char* place = field.Extend(width) + width;
  const std::size_t group = commas != 0 ? 3 : count;
  std::size_t inGroup = 0;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (inGroup == group) {
      *--place = ',';
      inGroup = 0;
    }
    *--place = *digit;
    ++inGroup;
  }
  if (negative) *--place = '-';
  return field;
}

}  // namespace

FieldText FieldOf(const Picture& picture, Single value) {
  const bool negative = std::signbit(value) && value != 0.0f;  // negative zero shows no sign
  if (std::isnan(value)) return FittedField("NAN", picture.fieldWidth);
  if (std::isinf(value)) return FittedField(negative ? "-INF" : "INF", picture.fieldWidth);

  // A Single converts to double exactly, and std::round is exact and rounds halves away from 0.
  const double whole = std::round(std::fabs(static_cast<double>(value)));
  if (whole < 0x1p53) {
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(whole));
    return WholeField({digits, static_cast<std::size_t>(result.ptr - digits)}, negative, picture);
  }
  return WholeField(LargeWholeDigits(whole), negative, picture);
}

std::string FormatWithPicture(const Picture& picture, Single value) {
  return std::string(FieldOf(picture, value).view());
}

std::string FormatWithPicture(std::string_view picture, Single value) {
  return FormatWithPicture(ParsePicture(picture), value);
}

std::string_view CountingField::Next(const Picture& picture, Single value) {
  if (held_ && picture == picture_) {
    // The same value again (a count that no longer grows past 2^24) keeps its text.
    if (value == value_ && std::signbit(value) == std::signbit(value_)) return text_.view();
    if (steppable_ && static_cast<double>(value) == static_cast<double>(value_) + 1.0 &&
        StepDigits()) {
      value_ = value;
      return text_.view();
    }
  }
  text_ = FieldOf(picture, value);
  held_ = true;
  picture_ = picture;
  value_ = value;
  steppable_ = std::isfinite(value) && !std::signbit(value) && std::trunc(value) == value &&
               text_.view().find('E') == std::string_view::npos;
  return text_.view();
}

bool CountingField::StepDigits() {
  char* const text = text_.data();
  for (std::size_t i = text_.size(); i > 0;) {
    char& c = text[--i];
    if (c == ',') continue;
    if (c == '9') {
      c = '0';
      continue;
    }
    if (c >= '0' && c <= '8') {
      ++c;
      return true;
    }
    break;  // a blank or the "%" marker in front of the leading digit
  }
  return false;
}

namespace {

void WriteField(TextScreen& screen, std::string_view field) {
  TextScreen::Batch batch(screen);
  screen.PutScreenChars(field);
  screen.EndScreenLine();
}

}  // namespace

void WriteWithPicture(TextScreen& screen, const Picture& picture, Single value) {
  WriteField(screen, FieldOf(picture, value).view());
}

void WriteWithPicture(TextScreen& screen, CountingField& shown, const Picture& picture,
                      Single value) {
  WriteField(screen, shown.Next(picture, value));
}

}  // namespace zorbel
