#include "platform/Terminal.h"

#include <algorithm>

namespace zorbel {

void ScrollRegion(std::array<ScreenImage::Row, kScreenRows>& cells, int rows) {
  rows = std::min(rows, kScrollingRows);
  std::move(cells.begin() + rows, cells.begin() + kScrollingRows, cells.begin());
  std::for_each(cells.begin() + kScrollingRows - rows, cells.begin() + kScrollingRows,
                [](ScreenImage::Row& row) { row.fill(' '); });
}

ScreenDamage ScreenDamage::Whole() {
  ScreenDamage damage;
  damage.MarkWhole();
  return damage;
}

void ScreenDamage::MarkRow(int row) {
  rows_[row] = {0, kScreenColumns};
  firstRow_ = std::min(firstRow_, row);
  endRow_ = std::max(endRow_, row + 1);
}

void ScreenDamage::MarkWhole() {
  for (int row = 0; row < kScreenRows; ++row)
    MarkRow(row);
}

void ScreenDamage::Scroll() {
  // Row 1's marks leave the screen with its cells; the new bottom row of the region is blank,
  // marked so that a display which redraws rather than scrolls blanks it too.
  std::move(rows_.begin() + 1, rows_.begin() + kScrollingRows, rows_.begin());
  rows_[kScrollingRows - 1] = {};
  firstRow_ = std::max(0, firstRow_ - 1);
  MarkRow(kScrollingRows - 1);
  ++scrolledRows_;
}

void ScreenDamage::Clear() {
  for (int row = firstRow_; row < endRow_; ++row)
    rows_[row] = {};
  firstRow_ = kScreenRows;
  endRow_ = 0;
  scrolledRows_ = 0;
}

}  // namespace zorbel
