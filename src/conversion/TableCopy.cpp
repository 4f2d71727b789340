/*
 * Copies a table from one open channel to another as a single pass that cannot go back: figures,
 * rest of the header, then records until the input ends or a key is pressed. The byte count kept
 * by the two byte readers tells where the header stops. Every normal way out, Ctrl+S included,
 * goes through FinishRoutine, which closes the channels and ends the program.
 */
#include "conversion/TableCopy.h"

#include <cmath>
#include <cstdint>

#include "conversion/BoxText.h"
#include "conversion/WriteLineAt.h"
#include "error/RunError.h"
#include "screen/PicturePrinter.h"

namespace zorbel {
namespace {

constexpr std::string_view kCtrlSCode = "\x04\x1F";  // shift flags Ctrl, scan code of S
constexpr std::string_view kRecordLengthPicture = "#,###";
constexpr std::string_view kCountPicture = "##,###";
constexpr std::size_t kRecordLengthBoxWidth = 24;  // columns 28-51
constexpr std::size_t kProgressBoxWidth = 40;      // columns 20-59

// A Single rounded to nearest, ties to even, as a 16-bit count; RunError 6 outside the range.
int ToInteger16(float value) {
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4; std::round would give 3 for
  // the first.
  const float rounded = std::nearbyint(value);
  // Written as a negated range test so that a NaN, which fails both comparisons, also throws.
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) throw RunError(error::kOverflow);
  return static_cast<int>(rounded);
}

}  // namespace

TableCopy::TableCopy(TextScreen& screen, ChannelTable& channels, TrapTable& traps)
    : screen_(screen), channels_(channels), traps_(traps) {}

void TableCopy::CopyTable() {
  // SkipRestOfHeader compares this count with the header length, so it must start at the table's
  // first byte.
  bytesTaken_ = 0;
  WriteLineAt(screen_, 23, 1, "Press any key to abort");
  ReadHeaderFigures();
  ShowRecordLengthBox();
  SkipRestOfHeader();
  ShowProgressBox();
  CopyRecords();
  FinishRoutine();
}

void TableCopy::FinishRoutine() {
  traps_.PollTraps();
  // The 29 blanks cover the 22 characters of the abort message.
  WriteLineAt(screen_, 23, 1, std::string(29, ' '));
  channels_.CloseAllChannels();
  traps_.EndProgram();
}

// Polls the traps and arms Ctrl+S anew before each byte, which PlainByteRead does not do.
void TableCopy::CountedByteRead() {
  traps_.PollTraps();
  traps_.DefineKeyTrap(kCtrlSKey, kCtrlSCode);
  traps_.SetKeyTrapHandler(kCtrlSKey, [this] { FinishRoutine(); });
  traps_.EnableKeyTrap(kCtrlSKey);
  byteText_ = channels_.ReadChannelBytes(1, kTableChannel);
  bytesTaken_ = bytesTaken_ + 1;
  // The cast keeps bytes above 127 positive where char is signed: 0xC8 gives 200, not -56.
  lastByte_ = static_cast<uint8_t>(byteText_[0]);
}

int TableCopy::PlainByteRead() {
  byteText_ = channels_.ReadChannelBytes(1, kTableChannel);
  bytesTaken_ = bytesTaken_ + 1;
  return static_cast<uint8_t>(byteText_[0]);
}

void TableCopy::ReadHeaderFigures() {
  for (int i = 0; i < 5; ++i)
    CountedByteRead();
  // The fifth byte read is the lowest of the four count bytes: 16, 39, 0, 0 give 39 * 256 + 16 =
  // 10,000 records.
  const int byte4 = static_cast<int>(lastByte_);
  const int byte5 = PlainByteRead();
  const int byte6 = PlainByteRead();
  const int byte7 = PlainByteRead();
  // Exact in 64 bits, then rounded once into the Single.
  const uint64_t count =
      ((uint64_t{static_cast<uint64_t>(byte7)} * 256 + byte6) * 256 + byte5) * 256 + byte4;
  recordCount_ = static_cast<Single>(count);

  CountedByteRead();
  const int byte8 = static_cast<int>(lastByte_);
  headerLength_ = static_cast<Single>(PlainByteRead() * 256 + byte8);

  CountedByteRead();
  const int byte10 = static_cast<int>(lastByte_);
  recordLength_ = static_cast<Single>(PlainByteRead() * 256 + byte10);
  // Takes off the deletion flag, which CopyRecords reads separately: a field of 321 leaves 320
  // bytes of data.
  recordLength_ = recordLength_ + Single{-1};
}

void TableCopy::ShowRecordLengthBox() {
  WriteLineAt(screen_, 11, 28, BoxTop(kRecordLengthBoxWidth));
  WriteLineAt(screen_, 12, 28, BoxRow(" Record Length:", kRecordLengthBoxWidth));
  screen_.MoveCursor(12, 45);
  WriteWithPicture(screen_, kRecordLengthPicture, recordLength_);
  WriteLineAt(screen_, 13, 28, BoxBottom(kRecordLengthBoxWidth));
}

void TableCopy::SkipRestOfHeader() {
  // Twelve bytes are taken by now, so a header length of 97 means 85 more reads, and one of 12 or
  // less means none.
  while (bytesTaken_ < headerLength_)
    CountedByteRead();
}

void TableCopy::ShowProgressBox() {
  WriteLineAt(screen_, 15, 20, BoxTop(kProgressBoxWidth));
  WriteLineAt(screen_, 16, 20, BoxRow("  Records Converted:", kProgressBoxWidth));
  WriteLineAt(screen_, 16, 49, "of ");
  screen_.MoveCursor(16, 52);
  WriteWithPicture(screen_, kCountPicture, recordCount_);
  WriteLineAt(screen_, 17, 20, BoxBottom(kProgressBoxWidth));
}

void TableCopy::CopyRecords() {
  for (;;) {
    // The end of the channel stops the loop, not recordCount_, which is only displayed. Testing
    // before the read lets a table without records finish normally.
    const bool atEnd = channels_.ChannelAtEnd(kTableChannel) == -1;
    const bool keyPressed = !screen_.PollKey().empty();
    if (atEnd || keyPressed) return;

    CountedByteRead();  // the deletion flag, copied by nobody
    // A length field of 32,768 still passes as 32,767 bytes; 32,769 raises the overflow error
    // here, at the first record.
    recordText_ = channels_.ReadChannelBytes(ToInteger16(recordLength_), kTableChannel);
    channels_.WriteChannelLine(kTextChannel, recordText_);
    converted_ = converted_ + 1;

    // The counter reaches the terminal as one update: a cursor move and the changed digits.
    TextScreen::Batch update(screen_);
    // Six picture characters from column 42 end at 47, clear of the "of " at column 49.
    screen_.MoveCursor(16, 42);
    WriteWithPicture(screen_, kCountPicture, converted_);
  }
}

}  // namespace zorbel
