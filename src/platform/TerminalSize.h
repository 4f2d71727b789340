#pragma once

// The size of a terminal window, and whether it holds the 80 x 25 screen.

#include <string_view>

#include "platform/Terminal.h"

namespace zorbel {

struct TerminalSize {
  int columns;
  int rows;
};

// Shown, and the program refused, when the terminal cannot hold the 80 x 25 screen.
inline constexpr std::string_view kTerminalTooSmallMessage =
    "zorbel needs a terminal of at least 80 columns and 25 rows";

// Shown, and the program refused, when the terminal cannot place the cursor (TERM=dumb).
inline constexpr std::string_view kTerminalWithoutCursorMessage =
    "zorbel needs a terminal that can place its cursor; TERM=dumb cannot";

// A larger terminal shows the screen in its top-left 80 x 25 area.
inline bool HoldsScreen(const TerminalSize& size) {
  return size.columns >= kScreenColumns && size.rows >= kScreenRows;
}

}  // namespace zorbel
