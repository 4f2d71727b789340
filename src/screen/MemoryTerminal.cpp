#include "screen/MemoryTerminal.h"

#include "codepage/Cp437.h"

namespace zorbel {

void MemoryTerminal::Present(const ScreenImage& image, int /*scrolledRows*/) {
  image_ = image;
  ++presents_;
}

std::string MemoryTerminal::RenderText() const {
  std::string text;
  std::size_t keep = 0;  // length of text up to the last row that is not blank
  for (const auto& row : image_.cells) {
    std::string line;
    for (uint8_t code : row)
      AppendUtf8(line, Cp437Glyph(code));
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line;
    if (!line.empty()) keep = text.size() + 1;
    text += '\n';
  }
  text.resize(keep);
  return text;
}

}  // namespace zorbel
