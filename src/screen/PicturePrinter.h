#pragma once

#include <string>
#include <string_view>

#include "screen/Single.h"
#include "screen/TextScreen.h"

namespace zorbel {

inline constexpr int kMaxPicturePositions = 24;

// A numeric picture taken apart once: "#" digit positions and commas, beginning with "#".
struct Picture {
  int fieldWidth;  // positions: every "#" and every comma takes one
  bool grouping;   // any comma: groups of three digits counted from the units digit
};

// RunError 5 for anything but 2-24 positions of "#" and ",", beginning with "#".
Picture ParsePicture(std::string_view picture);

// The field text of a value: right-aligned in the field, or "%" and the wider number, or "%"
// and the exponent form. Rounds halves away from zero from the exact value the Single holds.
std::string FormatWithPicture(const Picture& picture, Single value);
std::string FormatWithPicture(std::string_view picture, Single value);

// Writes the field at the cursor, character by character, and ends the line, in one terminal
// update. A refused picture raises RunError 5 before anything is written.
void WriteWithPicture(TextScreen& screen, std::string_view picture, Single value);

}  // namespace zorbel
