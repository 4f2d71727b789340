#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "screen/TextScreen.h"

namespace zorbel::test {

// One random screen operation at a time, from a fixed seed: positioning, characters and texts
// of every code, line ends, batches of scrolls, the cursor's shapes and clearing. For checks
// that a display follows the screen whatever it does.
class RandomScreenWork {
 public:
  RandomScreenWork(TextScreen& screen, unsigned seed) : screen_(screen), random_(seed) {}

  void Step() {
    switch (Pick(0, 8)) {
      case 0:
        screen_.MoveCursor(Pick(1, 25), Pick(1, 80));
        break;
      case 1:
        screen_.PutScreenChar(static_cast<uint8_t>(Pick(0, 255)));
        break;
      case 2:
        screen_.WriteScreenLine(Text(100, 32));
        break;
      case 3:
        screen_.WriteScreenText(Text(30, 0));
        break;
      case 4:
        screen_.EndScreenLine();
        break;
      case 5: {
        // Scrolls and writes in one update, some of them past the whole region.
        TextScreen::Batch batch(screen_);
        for (int i = Pick(0, 30); i > 0; --i)
          screen_.EndScreenLine();
        screen_.WriteScreenText(Text(90, 0));
        break;
      }
      case 6:
        screen_.ShowCursor(Pick(0, 1) ? CursorShape::kUnderline : CursorShape::kBlock);
        break;
      case 7:
        screen_.HideCursor();
        break;
      default:
        if (Pick(0, 20) == 0) screen_.ClearScreen();
        break;
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
  std::string Text(int longest, int lowestCode) {
    const int length = Pick(0, longest);
    return std::string(static_cast<std::size_t>(length), static_cast<char>(Pick(lowestCode, 255)));
  }

  TextScreen& screen_;
  std::mt19937 random_;
};

}  // namespace zorbel::test
