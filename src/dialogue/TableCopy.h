#pragma once

#include <cstdint>
#include <string>

#include "runtime/ChannelTable.h"
#include "runtime/TrapTable.h"
#include "screen/PicturePrinter.h"
#include "screen/Single.h"
#include "screen/TextScreen.h"
#include "table/TableReader.h"

namespace zorbel {

// Reads the table's header on channel 1 and copies every record, without its deletion flag, to
// channel 2 as one line, showing the record length and a running count.
class TableCopy {
 public:
  TableCopy(TextScreen& screen, ChannelTable& channels, TrapTable& traps);

  // Both channels are open. Ends the program; leaves only through a RunError.
  [[noreturn]] void CopyTable();

  // Blanks row 23, closes every channel and ends the program. Also the handler of key trap 20.
  [[noreturn]] void FinishRoutine();

  // The reads the table reader makes on channel 1.
  // Polls the traps and arms Ctrl+S first, then takes one byte.
  uint8_t CountedByteRead();
  // One byte, past no polling point.
  uint8_t PlainByteRead();
  // The end test of channel 1, then a key poll; both on every pass, a waiting key discarded.
  bool RecordFollows();
  // The record's data bytes, its length the header's record length less the flag.
  std::string_view RecordData();  // good until the next read

 private:
  static constexpr int kTableChannel = 1;
  static constexpr int kTextChannel = 2;
  static constexpr int kCtrlSKey = 20;

  void ArmCtrlS();
  void ShowRecordLengthBox();
  void ShowProgressBox();
  void WriteRecord(std::string_view data);

  TextScreen& screen_;
  ChannelTable& channels_;
  TrapTable& traps_;

  Single recordCount_ = 0;
  Single recordLength_ = 0;   // the data bytes of a record: the header's figure less the flag
  CountingField countShown_;  // the counter's last text, stepped as the count grows
  Single converted_ = 0;      // never reset: counts every record written in this run
  bool ctrlSArmed_ = false;   // in this copy
  int dataLength_ = -1;       // recordLength_ rounded, once a record was read
  std::string recordSpill_;
};

static_assert(TableSource<TableCopy>);

}  // namespace zorbel
