#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/Terminal.h"

namespace zorbel {

// Rows of cells as UTF-8 lines, each without trailing blanks, trailing blank rows left out.
std::string ScreenRowsText(const std::array<ScreenImage::Row, kScreenRows>& cells);

// A display kept in memory: for tests, and for a standard output that is not a terminal, where
// the final screen is written out as text at the end.
class MemoryTerminal : public Terminal {
 public:
  void Present(const ScreenImage& image, const ScreenDamage& damage) override;
  void Bell() override { ++bells_; }

  const ScreenImage& image() const { return image_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }

  // The 25 rows as UTF-8 lines, each without trailing blanks, trailing blank rows left out.
  std::string RenderText() const;

 private:
  ScreenImage image_;
  int bells_ = 0;
  int presents_ = 0;
};

// The display of a standard output that is not a terminal: nothing of it is seen before its
// text is written out at the end, so an update only notes which image it showed, and the text
// is taken from that image when it is read. The screen that showed it must still be there then,
// with no update held back.
class LastScreenTerminal : public Terminal {
 public:
  void Present(const ScreenImage& image, const ScreenDamage&) override { shown_ = &image; }
  void Bell() override {}  // heard by nobody

  // As MemoryTerminal's; empty before the first update.
  std::string RenderText() const;

 private:
  const ScreenImage* shown_ = nullptr;
};

// Said once on standard error when the keys come from the terminal but the screen goes
// elsewhere: nothing shows on the terminal, and the program would look hung.
std::optional<std::string> RedirectedScreenNotice(bool inputIsTerminal, bool outputIsTerminal);

}  // namespace zorbel
