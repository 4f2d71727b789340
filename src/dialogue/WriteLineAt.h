#pragma once

#include <string_view>

#include "screen/TextScreen.h"

namespace zorbel {

// Every text of the program is placed by an explicit position and ends its line; the two
// reach the terminal as one update.
inline void WriteLineAt(TextScreen& screen, int row, int column, std::string_view text) {
  TextScreen::Batch update(screen);
  screen.MoveCursor(row, column);
  screen.WriteScreenLine(text);
}

}  // namespace zorbel
