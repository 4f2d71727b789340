/*
 * Bytes given to Feed pass one at a time through a small state machine: text is assembled from
 * UTF-8 into code points and printed into the cell grid, while a control sequence is collected up
 * to its final byte and then run. Both paths work on the same cursor, scroll region and mode
 * fields, which tests can read directly. The decoding state outlives a call, so a character or
 * sequence may be split over two Feed calls. Unexpected input adds a line to the violations, and
 * parsing goes on.
 */
#pragma once

// A tiny model of a VT terminal that understands exactly the sequences the terminal driver may
// send, and records anything else as a violation. Tests feed it the driver's output and compare
// what it shows with the screen's cells.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorbel::test {

class VtModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  VtModel() {
    // A visible mark instead of a blank, so that a cell the driver neither erased nor wrote
    // differs from an empty one.
    for (auto& row : cells)
      row.fill(U'?');  // whatever was there before the program
  }

  void Feed(std::string_view bytes) {
    for (char c : bytes)
      FeedByte(static_cast<uint8_t>(c));
  }

  std::array<std::array<char32_t, kColumns>, kRows> cells;
  int row = 1;
  // Counts from 1, as row does. After a glyph in column 80 with autowrap on it stands at 81: the
  // wrap is due but not yet done.
  int column = 1;
  int top = 1;
  int bottom = kRows;
  bool autowrap = true;
  bool cursorVisible = true;
  int cursorShape = 0;  // the DECSCUSR number last set
  int bells = 0;
  // The terminal's own colours: unknown at the start (an earlier program may have left any),
  // set by the attribute reset, the only SGR the driver may send.
  bool defaultColours = false;
  std::vector<std::string> violations;

 private:
  enum class Mode { kText, kEscape, kCsi };

  void FeedByte(uint8_t byte) {
    switch (mode_) {
      case Mode::kEscape:
        if (byte == '[') {
          mode_ = Mode::kCsi;
          sequence_.clear();
        } else {
          violations.push_back("ESC followed by " + std::to_string(byte));
          mode_ = Mode::kText;
        }
        return;
      case Mode::kCsi:
        // Only the final byte ends a sequence. Digits, ';', '?' and spaces before it are collected
        // unchecked, and RunCsi judges the whole.
        if (byte >= 0x40 && byte <= 0x7E) {
          RunCsi(static_cast<char>(byte));
          mode_ = Mode::kText;
        } else {
          sequence_ += static_cast<char>(byte);
        }
        return;
      case Mode::kText:
        break;
    }
    // A byte that does not continue the character is recorded and then handled below as a fresh
    // one: E2 followed by 'A' gives a violation and still prints the A.
    if (pending_ > 0) {
      if ((byte & 0xC0) != 0x80) {
        violations.push_back("broken UTF-8");
        pending_ = 0;
      } else {
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC, the
        // euro sign.
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--pending_ == 0) Print(codePoint_);
        return;
      }
    }
    if (byte == 0x1B) {
      mode_ = Mode::kEscape;
    } else if (byte == '\n') {
      LineFeed();
    } else if (byte == '\a') {
      ++bells;
    } else if (byte < 0x20 || byte == 0x7F) {
      violations.push_back("control byte " + std::to_string(byte));
    } else if (byte < 0x80) {
      Print(byte);
    } else if ((byte & 0xE0) == 0xC0) {
      codePoint_ = byte & 0x1F;
      pending_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      codePoint_ = byte & 0x0F;
      pending_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      codePoint_ = byte & 0x07;
      pending_ = 3;
    } else {
      violations.push_back("stray UTF-8 byte " + std::to_string(byte));
    }
  }

  void Print(char32_t glyph) {
    if (glyph >= 0x80 && glyph < 0xA0) violations.push_back("C1 control as a glyph");
    // Wrapping waits for the next glyph, so filling the last column of the bottom row does not
    // scroll by itself. If autowrap was switched off in between, the glyph overwrites column 80
    // instead.
    if (column > kColumns) {
      if (!autowrap) {
        column = kColumns;
      } else {
        column = 1;
        LineFeed();
      }
    }
    cells[row - 1][column - 1] = glyph;
    ++column;
    if (!autowrap && column > kColumns) column = kColumns;
  }

  // Moves down without touching the column. On the region's bottom row the rows from top to bottom
  // shift up by one and the others stay; on row 25 below a shorter region nothing moves.
  void LineFeed() {
    if (row == bottom) {
      for (int r = top; r < bottom; ++r)
        cells[r - 1] = cells[r];
      cells[bottom - 1].fill(U' ');
    } else if (row < kRows) {
      ++row;
    }
  }

  // An omitted number counts as 0 and other characters are skipped, so "5;" gives {5, 0} and "?25"
  // gives {25}. The result is never empty, which lets RunCsi read p[0] unchecked.
  std::vector<int> Parameters(std::string_view text) const {
    std::vector<int> values{0};
    for (char c : text) {
      if (c == ';') {
        values.push_back(0);
      } else if (c >= '0' && c <= '9') {
        values.back() = values.back() * 10 + (c - '0');
      }
    }
    return values;
  }

  void RunCsi(char final) {
    const std::string text = sequence_;
    const std::vector<int> p = Parameters(text);
    auto orOne = [](int v) { return v == 0 ? 1 : v; };
    if (final == 'H' && text.find_first_not_of("0123456789;") == std::string::npos) {
      row = orOne(p[0]);
      column = p.size() > 1 ? orOne(p[1]) : 1;
      if (row > kRows || column > kColumns) violations.push_back("CUP off the screen");
    } else if (final == 'J' && text == "2") {
      // The erase blanks in the current colours.
      if (!defaultColours) violations.push_back("erase before the attribute reset");
      for (auto& r : cells)
        r.fill(U' ');
    } else if (final == 'm' && (text.empty() || text == "0")) {
      defaultColours = true;
    } else if (final == 'r' && text.empty()) {
      top = 1;
      bottom = kRows;
      row = column = 1;
    } else if (final == 'r' && p.size() == 2) {
      top = p[0];
      bottom = p[1];
      row = column = 1;
    } else if (final == 'h' || final == 'l') {
      const bool on = final == 'h';
      if (text == "?7") {
        autowrap = on;
      } else if (text == "?25") {
        cursorVisible = on;
      } else {
        violations.push_back("unknown mode " + text);
      }
    } else if (final == 'q' && text.size() == 2 && text[1] == ' ') {
      cursorShape = p[0];
    } else {
      violations.push_back("unknown CSI " + text + final);
    }
  }

  Mode mode_ = Mode::kText;
  std::string sequence_;
  char32_t codePoint_ = 0;
  int pending_ = 0;
};

}  // namespace zorbel::test
