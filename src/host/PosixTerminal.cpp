#include "host/PosixTerminal.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "codepage/Cp437.h"
#include "host/HostSignals.h"
#include "host/PosixFileSystem.h"
#include "platform/TerminalSize.h"
#include "platform/WholeWrite.h"
#include "screen/MemoryTerminal.h"

namespace zorbel {
namespace {

constexpr std::string_view kAutowrapOff = "\x1b[?7l";     // DECAWM
constexpr std::string_view kAutowrapOn = "\x1b[?7h";      // DECAWM
constexpr std::string_view kScrollRegion = "\x1b[1;24r";  // DECSTBM rows 1-24
constexpr std::string_view kRegionReset = "\x1b[r";       // DECSTBM whole screen
constexpr std::string_view kCursorHidden = "\x1b[?25l";   // DECTCEM
constexpr std::string_view kCursorShown = "\x1b[?25h";    // DECTCEM
constexpr std::string_view kEraseDisplay = "\x1b[2J";     // ED
constexpr std::string_view kAttributesReset = "\x1b[0m";  // SGR 0: the terminal's own colours
constexpr std::string_view kHomeCursor = "\x1b[1;1H";     // CUP
constexpr std::string_view kShapeDefault = "\x1b[0 q";    // DECSCUSR
constexpr std::string_view kBell = "\a";
constexpr std::string_view kKeyboardPop = "\x1b[<u";  // kitty keyboard protocol
constexpr char kLineFeed = '\n';
// How long the end's hand-back may wait on a terminal that stopped reading, once the program is
// asked to end.
constexpr std::chrono::milliseconds kEndingWriteLimit{500};

static_assert(kScrollingRows == 24, "the region sequence names rows 1-24");

std::string_view ShapeSequence(CursorShape shape) {
  // DECSCUSR: overwrite is a steady underline, insert a steady block.
  return shape == CursorShape::kUnderline ? "\x1b[4 q" : "\x1b[2 q";
}

// What a cell shows: code 0 looks like a blank, so it is kept as one.
uint8_t Shown(uint8_t code) {
  return code == 0 ? ' ' : code;
}

// A row or column (1-999) in decimal at `to`; returns the end.
char* PutNumber(char* to, int value) {
  if (value >= 100) *to++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *to++ = static_cast<char>('0' + value / 10 % 10);
  *to++ = static_cast<char>('0' + value % 10);
  return to;
}

}  // namespace

PosixTerminal::PosixTerminal(int fd, int keyboardFlags) : fd_(fd), keyboardFlags_(keyboardFlags) {
  std::string out;
  AppendKeyboardPush(out);
  out += kAttributesReset;  // colours an earlier program left would colour the whole screen
  out += kAutowrapOff;
  out += kScrollRegion;  // also homes the cursor
  out += kCursorHidden;
  Send(out);
}

PosixTerminal::~PosixTerminal() {
  Restore();
}

void PosixTerminal::Present(const ScreenImage& image, const ScreenDamage& damage) {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  // One buffer kept from update to update; the cells go in behind room for the hide sequence,
  // which is only known to be needed once they are there.
  std::string& cells = update_;
  cells.assign(kCursorHidden.size(), '\0');
  const std::size_t cellsStart = cells.size();
  if (!frontKnown_) {
    for (int row = 0; row < kScreenRows; ++row) {
      std::transform(image.cells[row].begin(), image.cells[row].end(), front_[row].begin(), Shown);
    }
    frontKnown_ = true;
    AppendFullRedraw(cells);
  } else {
    const int scrolledRows = damage.scrolledRows();
    if (scrolledRows > 0 && scrolledRows < kScrollingRows) AppendScroll(cells, scrolledRows);
    // 24 or more: every row of the region is new and marked; the cell diff redraws it.
    AppendChangedCells(cells, image, damage);
  }
  // Hidden while cells are drawn, so a shown cursor never flickers across the screen.
  std::size_t start = cellsStart;
  if (cursorShown_ && (cells.size() > cellsStart || !image.cursorVisible)) {
    cells.replace(0, kCursorHidden.size(), kCursorHidden);
    start = 0;
    cursorShown_ = false;
  }
  AppendCursor(cells, image);
  // Held, the front buffer follows the screen unseen; the repaint that ends the hold shows it.
  if (hold_ == Hold::kNone) Send(std::string_view(cells).substr(start));
}

void PosixTerminal::Bell() {
  const std::lock_guard lock(mutex_);
  if (restored_ || hold_ != Hold::kNone) return;
  Send(std::string(kBell));
}

void PosixTerminal::Repaint(bool screenFits) {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  std::string out;
  AppendKeyboardPush(out);  // popped by a stop; kept through a resize
  out += kAutowrapOff;
  out += kScrollRegion;
  out += kCursorHidden;
  terminalCursor_.known = false;  // the region sequence homes the cursor on most terminals
  if (!screenFits) {
    // One line in place of a clipped screen, until the window holds 80 x 25 again.
    hold_ = Hold::kTooSmall;
    out += kAttributesReset;
    out += kEraseDisplay;
    out += kHomeCursor;
    out += kTerminalTooSmallMessage;
    Send(out);
    return;
  }
  hold_ = Hold::kNone;
  if (frontKnown_) AppendFullRedraw(out);
  if (shapeSent_) out += ShapeSequence(*shapeSent_);
  if (cursorShown_) {
    AppendMoveTo(out, cursorRow_, cursorColumn_);
    out += kCursorShown;
  }
  Send(out);
}

std::optional<std::string> PosixTerminal::ScreenHeldFromASmallWindow() const {
  const std::lock_guard lock(mutex_);
  // A terminal that is gone takes no lines either.
  if (hold_ != Hold::kTooSmall || gone_) return std::nullopt;
  return ScreenRowsText(front_);
}

void PosixTerminal::Suspend() {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  HandBack();
  // Nothing more until the program continues: the shell has the terminal.
  hold_ = Hold::kStopped;
}

void PosixTerminal::Restore() {
  const std::lock_guard lock(mutex_);
  if (restored_) return;
  restored_ = true;
  HandBack();
  // The window shows only the message: what follows goes on the row below it.
  if (hold_ == Hold::kTooSmall) {
    std::string out;
    AppendMoveTo(out, 1, 1);
    out += kLineFeed;
    Send(out);
  }
}

void PosixTerminal::AppendKeyboardPush(std::string& out) {
  if (keyboardFlags_ == 0 || keyboardPushed_) return;
  out += "\x1b[>" + std::to_string(keyboardFlags_) + "u";
  keyboardPushed_ = true;
}

void PosixTerminal::HandBack() {
  std::string out;
  if (keyboardPushed_) {
    // The shell gets its keyboard back as it was.
    out += kKeyboardPop;
    keyboardPushed_ = false;
  }
  out += kRegionReset;  // homes the cursor: it is placed again below
  terminalCursor_.known = false;
  out += kAutowrapOn;
  out += kShapeDefault;
  AppendMoveTo(out, cursorRow_, cursorColumn_);
  out += kCursorShown;
  Send(out);
}

void PosixTerminal::AppendFullRedraw(std::string& out) {
  out += kAttributesReset;  // before the erase, which blanks in the current colours
  out += kEraseDisplay;
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto& cells = front_[row - 1];
    const auto last =
        std::find_if(cells.rbegin(), cells.rend(), [](uint8_t c) { return c != ' '; });
    const int length = static_cast<int>(cells.rend() - last);
    for (int column = 1; column <= length; ++column) {
      AppendGlyph(out, row, column, cells[column - 1]);
    }
  }
}

void PosixTerminal::AppendScroll(std::string& out, int rows) {
  AppendMoveTo(out, kScrollingRows, 1);
  out.append(rows, kLineFeed);
  // A line feed may come back as CR LF from the tty's output processing: column 1 either way.
  terminalCursor_ = {kScrollingRows, 1, true};
  ScrollRegion(front_, rows);
}

void PosixTerminal::AppendChangedCells(std::string& out, const ScreenImage& image,
                                       const ScreenDamage& damage) {
  // Only the marked spans: a marked cell may still show what it showed, so each is compared.
  for (int row = damage.firstRow() + 1; row <= damage.endRow(); ++row) {
    const ScreenDamage::Span& span = damage.row(row - 1);
    auto& shown = front_[row - 1];
    const auto& wanted = image.cells[row - 1];
    for (int column = span.first + 1; column <= span.end; ++column) {
      const uint8_t code = Shown(wanted[column - 1]);
      if (shown[column - 1] == code) continue;
      shown[column - 1] = code;
      AppendGlyph(out, row, column, code);
    }
  }
}

void PosixTerminal::AppendCursor(std::string& out, const ScreenImage& image) {
  cursorRow_ = image.cursorRow;
  cursorColumn_ = image.cursorColumn;
  if (!image.cursorVisible) {
    // A hidden cursor's place does not matter until it is shown or the terminal restored.
    return;
  }
  if (shapeSent_ != image.cursorShape) {
    out += ShapeSequence(image.cursorShape);
    shapeSent_ = image.cursorShape;
  }
  AppendMoveTo(out, cursorRow_, cursorColumn_);
  if (!cursorShown_) {
    out += kCursorShown;
    cursorShown_ = true;
  }
}

void PosixTerminal::AppendMoveTo(std::string& out, int row, int column) {
  if (terminalCursor_.known && terminalCursor_.row == row && terminalCursor_.column == column) {
    return;
  }
  // CUP, put together first and appended once: it goes out with every counter update.
  char move[16] = {'\x1b', '['};
  char* end = PutNumber(move + 2, row);
  *end++ = ';';
  end = PutNumber(end, column);
  *end++ = 'H';
  out.append(move, static_cast<std::size_t>(end - move));
  terminalCursor_ = {row, column, true};
}

void PosixTerminal::AppendGlyph(std::string& out, int row, int column, uint8_t code) {
  AppendMoveTo(out, row, column);
  if (code >= 0x20 && code < 0x7F) {
    out += static_cast<char>(code);  // the glyphs of 32-126 are ASCII's own
  } else {
    AppendUtf8(out, Cp437Glyph(code));
  }
  if (column == kScreenColumns) {
    // With autowrap off the cursor stays on column 80, or moves to 81 on a wider terminal.
    terminalCursor_.known = false;
  } else {
    ++terminalCursor_.column;
  }
}

void PosixTerminal::Send(std::string_view out) {
  if (gone_) return;
  std::size_t done = 0;
  // An interrupted write, or one refused for now (a non-blocking terminal), is tried again,
  // after waiting for room in the second case, until a stop has waited long enough.
  const WriteEnd end = WriteAll(out, done, DescriptorWrite{fd_}, [this](int error) {
    if (error != EINTR) {
      pollfd ready{fd_, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
    }
    GiveUpWhenEndingTooLong();
    return !gone_;
  });
  if (!end.whole()) gone_ = true;
}

void PosixTerminal::GiveUpWhenEndingTooLong() {
  // A terminal that stopped reading (flow control, a stalled emulator) holds a write for ever;
  // the interruptions that come once the program is asked to end bound the wait.
  if (HostSignals::TerminationSignal() == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (!endingSince_) endingSince_ = now;
  if (now - *endingSince_ >= kEndingWriteLimit) gone_ = true;
}

}  // namespace zorbel
