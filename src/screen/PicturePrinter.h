#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "error/RunError.h"
#include "screen/Single.h"
#include "screen/TextScreen.h"

namespace zorbel {

inline constexpr int kMaxPicturePositions = 24;

// A numeric picture taken apart once: "#" digit positions and commas, beginning with "#".
struct Picture {
  int fieldWidth;  // positions: every "#" and every comma takes one
  bool grouping;   // any comma: groups of three digits counted from the units digit

  friend bool operator==(const Picture&, const Picture&) = default;
};

// RunError 5 for anything but 2-24 positions of "#" and ",", beginning with "#". A constant
// picture is taken apart at compile time.
constexpr Picture ParsePicture(std::string_view picture) {
  const bool sized = picture.size() >= 2 && picture.size() <= kMaxPicturePositions;
  if (!sized || picture.front() != '#') throw RunError(error::kIllegalFunctionCall);
  bool grouping = false;
  for (const char c : picture) {
    if (c == ',') {
      grouping = true;
    } else if (c != '#') {
      throw RunError(error::kIllegalFunctionCall);
    }
  }
  return {static_cast<int>(picture.size()), grouping};
}

// The text of one field, held without allocation: the longest, "%" and a number four
// characters wider than 24 positions, has 29 characters.
class FieldText {
 public:
  static constexpr std::size_t kCapacity = 32;

  std::string_view view() const { return {chars_.data(), size_}; }
  char* data() { return chars_.data(); }
  std::size_t size() const { return size_; }
  // Room for `count` more characters at the end, to be written by the caller; the field's
  // forms never need more than the capacity.
  char* Extend(std::size_t count) {
    char* const room = chars_.data() + size_;
    size_ = std::min(size_ + count, kCapacity);
    return room;
  }
  // Past the capacity nothing more is kept; no field reaches it.
  void Append(std::string_view text) {
    const std::size_t count = std::min(text.size(), kCapacity - size_);
    std::copy_n(text.begin(), count, chars_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += count;
  }
  void Append(std::size_t count, char c) {
    count = std::min(count, kCapacity - size_);
    std::fill_n(chars_.begin() + static_cast<std::ptrdiff_t>(size_), count, c);
    size_ += count;
  }

 private:
  std::array<char, kCapacity> chars_{};  // only the first size_ are ever read
  std::size_t size_ = 0;
};

// The field text of a value: right-aligned in the field, or "%" and the wider number, or "%"
// and the exponent form. Rounds halves away from zero from the exact value the Single holds.
// Whole values below 2^53 that need no exponent form take no allocation.
FieldText FieldOf(const Picture& picture, Single value);
std::string FormatWithPicture(const Picture& picture, Single value);
std::string FormatWithPicture(std::string_view picture, Single value);

// The field last formatted, kept so that a counter's next value (the last plus one, the same
// picture) steps the digits of the text in place instead of formatting again. Only a whole,
// non-negative value without the exponent form is stepped, and only while the number keeps its
// width; everything else takes the general pass. Either way the text is FieldOf's.
class CountingField {
 public:
  std::string_view Next(const Picture& picture, Single value);

 private:
  bool StepDigits();  // false on a carry out of the leading digit: the width changes

  bool held_ = false;
  bool steppable_ = false;
  Picture picture_{};
  Single value_ = 0;
  FieldText text_;
};

// Writes the field at the cursor, character by character, and ends the line, in one terminal
// update. A refused picture raises RunError 5 before anything is written.
void WriteWithPicture(TextScreen& screen, const Picture& picture, Single value);
// The same for a field rewritten with a count that grows by one: `shown` keeps its last text.
void WriteWithPicture(TextScreen& screen, CountingField& shown, const Picture& picture,
                      Single value);
inline void WriteWithPicture(TextScreen& screen, std::string_view picture, Single value) {
  WriteWithPicture(screen, ParsePicture(picture), value);
}

}  // namespace zorbel
