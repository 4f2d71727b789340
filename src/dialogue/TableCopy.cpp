#include "dialogue/TableCopy.h"

#include <cmath>
#include <cstdint>

#include "dialogue/BoxText.h"
#include "dialogue/WriteLineAt.h"
#include "error/RunError.h"
#include "screen/PicturePrinter.h"

namespace zorbel {
namespace {

constexpr std::string_view kCtrlSCode = "\x04\x1F";  // shift flags Ctrl, scan code of S
constexpr std::string_view kRecordLengthPicture = "#,###";
constexpr Picture kCountPicture = ParsePicture("##,###");  // taken apart once, here
constexpr std::size_t kRecordLengthBoxWidth = 24;          // columns 28-51
constexpr std::size_t kProgressBoxWidth = 40;              // columns 20-59

// A Single rounded to nearest, ties to even, as a 16-bit count; RunError 6 outside the range.
int ToInteger16(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) throw RunError(error::kOverflow);
  return static_cast<int>(rounded);
}

}  // namespace

TableCopy::TableCopy(TextScreen& screen, ChannelTable& channels, TrapTable& traps)
    : screen_(screen), channels_(channels), traps_(traps) {}

void TableCopy::CopyTable() {
  ctrlSArmed_ = false;
  dataLength_ = -1;
  WriteLineAt(screen_, 23, 1, "Press any key to abort");
  TableReader reader(*this);
  const TableHeader header = reader.ReadHeader();
  // Rounded once into the Single: counts above 2^24 show as the nearest float.
  recordCount_ = static_cast<Single>(header.recordCount);
  recordLength_ = static_cast<Single>(header.recordLength) + Single{-1};
  ShowRecordLengthBox();
  reader.SkipToHeaderLength(header);
  ShowProgressBox();
  reader.ReadRecords([this](uint8_t, std::string_view data) { WriteRecord(data); });
  FinishRoutine();
}

void TableCopy::FinishRoutine() {
  traps_.PollTraps();
  WriteLineAt(screen_, 23, 1, std::string(29, ' '));
  channels_.CloseAllChannels();
  traps_.EndProgram();
}

uint8_t TableCopy::CountedByteRead() {
  traps_.PollTraps();
  // Once armed, the trap stays as armed for the rest of this copy: only its handler changes
  // it, and the handler leaves the copy.
  if (!ctrlSArmed_) ArmCtrlS();
  return PlainByteRead();
}

void TableCopy::ArmCtrlS() {
  traps_.DefineKeyTrap(kCtrlSKey, kCtrlSCode);
  traps_.SetKeyTrapHandler(kCtrlSKey, [this] { FinishRoutine(); });
  traps_.EnableKeyTrap(kCtrlSKey);
  ctrlSArmed_ = true;
}

uint8_t TableCopy::PlainByteRead() {
  return channels_.ReadChannelByte(kTableChannel);
}

bool TableCopy::RecordFollows() {
  const bool atEnd = channels_.ChannelAtEnd(kTableChannel) == -1;
  // Polled only when a key waits: with none, the poll has nothing to drop or return.
  const bool keyPressed = screen_.KeyWaiting() && !screen_.PollKey().empty();
  return !atEnd && !keyPressed;
}

std::string_view TableCopy::RecordData() {
  // The record length never changes during a copy: rounded once, at the first record, where
  // an overflow is raised.
  if (dataLength_ < 0) dataLength_ = ToInteger16(recordLength_);
  // Mostly a view into the channel's buffer; a record across a refill comes through the same
  // string every time, so no record allocates.
  return channels_.ReadChannelBytes(dataLength_, kTableChannel, recordSpill_);
}

void TableCopy::ShowRecordLengthBox() {
  WriteLineAt(screen_, 11, 28, BoxTop(kRecordLengthBoxWidth));
  WriteLineAt(screen_, 12, 28, BoxRow(" Record Length:", kRecordLengthBoxWidth));
  screen_.MoveCursor(12, 45);
  WriteWithPicture(screen_, kRecordLengthPicture, recordLength_);
  WriteLineAt(screen_, 13, 28, BoxBottom(kRecordLengthBoxWidth));
}

void TableCopy::ShowProgressBox() {
  WriteLineAt(screen_, 15, 20, BoxTop(kProgressBoxWidth));
  WriteLineAt(screen_, 16, 20, BoxRow("  Records Converted:", kProgressBoxWidth));
  WriteLineAt(screen_, 16, 49, "of ");
  screen_.MoveCursor(16, 52);
  WriteWithPicture(screen_, kCountPicture, recordCount_);
  WriteLineAt(screen_, 17, 20, BoxBottom(kProgressBoxWidth));
}

// Compiled in one piece, every call inlined: it comes once a record.
[[gnu::flatten]] void TableCopy::WriteRecord(std::string_view data) {
  channels_.WriteChannelLine(kTextChannel, data);
  converted_ = converted_ + 1;

  // The counter reaches the terminal as one update: a cursor move and the changed digits.
  TextScreen::Batch update(screen_);
  screen_.MoveCursor(16, 42);
  WriteWithPicture(screen_, countShown_, kCountPicture, converted_);
}

}  // namespace zorbel
