#pragma once

#include <optional>
#include <string_view>

#include "console/Terminal.h"

namespace zorbel {

struct TerminalSize {
  int columns;
  int rows;
};

// Shown, and the program refused, when the terminal cannot hold the 80 x 25 screen.
inline constexpr std::string_view kTerminalTooSmallMessage =
    "zorbel needs a terminal of at least 80 columns and 25 rows";

// The size of the terminal on fd; nothing when fd is not a terminal or reports no size.
std::optional<TerminalSize> QueryTerminalSize(int fd);

// A larger terminal shows the screen in its top-left 80 x 25 area.
inline bool HoldsScreen(const TerminalSize& size) {
  return size.columns >= kScreenColumns && size.rows >= kScreenRows;
}

}  // namespace zorbel
