#include "screen/MemoryTerminal.h"

#include <algorithm>

#include "codepage/Cp437.h"

namespace zorbel {
std::string ScreenRowsText(const std::array<ScreenImage::Row, kScreenRows>& cells) {
  std::string text;
  std::size_t keep = 0;  // length of text up to the last row that is not blank
  for (const auto& row : cells) {
    std::string line;
    for (uint8_t code : row)
      AppendUtf8(line, Cp437Glyph(code));
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line;
    // The 1 is the line feed appended next: rows "A", blank, "B", blank give keep 2, then 5, and
    // the last line feed is cut.
    if (!line.empty()) keep = text.size() + 1;
    text += '\n';
  }
  text.resize(keep);
  return text;
}

void MemoryTerminal::Present(const ScreenImage& image, const ScreenDamage& damage) {
  // Scroll first: the spans are already in scrolled positions, so cells copied earlier would be
  // moved away from their rows.
  if (damage.scrolledRows() > 0) ScrollRegion(image_.cells, damage.scrolledRows());
  for (int row = damage.firstRow(); row < damage.endRow(); ++row) {
    const ScreenDamage::Span& span = damage.row(row);
    if (span.Empty()) continue;
    std::copy(image.cells[row].begin() + span.first, image.cells[row].begin() + span.end,
              image_.cells[row].begin() + span.first);
  }
  image_.cursorRow = image.cursorRow;
  image_.cursorColumn = image.cursorColumn;
  image_.cursorVisible = image.cursorVisible;
  image_.cursorShape = image.cursorShape;
  ++presents_;
}

std::string MemoryTerminal::RenderText() const {
  return ScreenRowsText(image_.cells);
}

std::string LastScreenTerminal::RenderText() const {
  return shown_ != nullptr ? ScreenRowsText(shown_->cells) : std::string();
}

std::optional<std::string> RedirectedScreenNotice(bool inputIsTerminal, bool outputIsTerminal) {
  if (!inputIsTerminal || outputIsTerminal) return std::nullopt;
  return "zorbel: the screen goes to standard output, which is no terminal, as text at the end; "
         "type the table's name and the new file's name, each followed by Enter\n";
}

}  // namespace zorbel
