#pragma once

#include <algorithm>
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

// Moves rows 1-24 up by `rows` (all of them at 24 or more) and blanks the rows freed at the
// bottom; row 25 never moves.
void ScrollRegion(std::array<ScreenImage::Row, kScreenRows>& cells, int rows);

// Which cells may differ from what the last update showed, so that a display visits only those
// and nothing that grows with the screen: one span of columns per row, the range of rows that
// hold a span, and how often rows 1-24 moved up by one. Marks made before a scroll move up with
// their rows, so a display applies the scroll first and then looks at the spans.
class ScreenDamage {
 public:
  struct Span {
    int first = kScreenColumns;  // 0-based; empty while first >= end
    int end = 0;
    bool Empty() const { return first >= end; }
  };

  static ScreenDamage Whole();  // every cell, as for a screen whose earlier state is unknown

  // Columns first to end - 1 of a row, 0-based; on every text written, so inline.
  void Mark(int row, int first, int end) {
    Span& span = rows_[row];
    span.first = std::min(span.first, first);
    span.end = std::max(span.end, end);
    firstRow_ = std::min(firstRow_, row);
    endRow_ = std::max(endRow_, row + 1);
  }
  void Mark(int row, int column) { Mark(row, column, column + 1); }
  void MarkRow(int row);
  void MarkWhole();
  void Scroll();  // one scroll of rows 1-24
  void Clear();

  int scrolledRows() const { return scrolledRows_; }
  int firstRow() const { return firstRow_; }  // rows firstRow to endRow - 1 may hold a span
  int endRow() const { return endRow_; }
  const Span& row(int row) const { return rows_[row]; }

 private:
  std::array<Span, kScreenRows> rows_{};
  int firstRow_ = kScreenRows;
  int endRow_ = 0;
  int scrolledRows_ = 0;
};

// What the text screen needs of the host display.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the display up to date with the image; only the cells the damage marks changed
  // since the last call. A driver may scroll by damage.scrolledRows() rather than redraw.
  virtual void Present(const ScreenImage& image, const ScreenDamage& damage) = 0;

  // Sounds the bell once; nothing else changes.
  virtual void Bell() = 0;
};

}  // namespace zorbel
