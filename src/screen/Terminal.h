#pragma once

#include <array>
#include <cstdint>

namespace zorbel {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScrollingRows = 24;  // rows 1-24 scroll; row 25 never does

// The overwrite cursor is an underline; the insert cursor a block over the whole cell, since
// a terminal has no lower-half block cursor and any second shape tells the modes apart.
enum class CursorShape : uint8_t { kUnderline, kBlock };

// What the screen shows: code page 437 bytes (all light grey on black) and the cursor.
struct ScreenImage {
  using Row = std::array<uint8_t, kScreenColumns>;
  std::array<Row, kScreenRows> cells = Blank();
  int cursorRow = 1;     // 1-25
  int cursorColumn = 1;  // 1-80: the line-full state shows in column 80
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::kUnderline;

  static std::array<Row, kScreenRows> Blank() {
    std::array<Row, kScreenRows> rows{};
    for (auto& row : rows)
      row.fill(' ');
    return rows;
  }
};

// What the text screen needs of the host display.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the display up to date with the image. scrolledRows tells how often rows 1-24
  // moved up by one since the last call, so a driver can scroll rather than redraw.
  virtual void Present(const ScreenImage& image, int scrolledRows) = 0;

  // Sounds the bell once; nothing else changes.
  virtual void Bell() = 0;
};

}  // namespace zorbel
