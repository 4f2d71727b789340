#pragma once

#include <string>
#include <string_view>

namespace zorbel {

// Single-line box drawing in code page 437: ┌ ─ ┐ │ └ ┘.
namespace box {
inline constexpr char kTopLeft = '\xDA';
inline constexpr char kHorizontal = '\xC4';
inline constexpr char kTopRight = '\xBF';
inline constexpr char kVertical = '\xB3';
inline constexpr char kBottomLeft = '\xC0';
inline constexpr char kBottomRight = '\xD9';
}  // namespace box

// The rows of a box `width` characters wide, borders included.
inline std::string BoxTop(std::size_t width) {
  return box::kTopLeft + std::string(width - 2, box::kHorizontal) + box::kTopRight;
}

inline std::string BoxBottom(std::size_t width) {
  return box::kBottomLeft + std::string(width - 2, box::kHorizontal) + box::kBottomRight;
}

// A text between two vertical borders, padded with blanks to the box's width.
inline std::string BoxRow(std::string_view text, std::size_t width) {
  std::string row(1, box::kVertical);
  row += text;
  row.resize(width - 1, ' ');
  return row + box::kVertical;
}

}  // namespace zorbel
