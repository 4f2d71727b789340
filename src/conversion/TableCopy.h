#pragma once

#include <string>

#include "runtime/ChannelTable.h"
#include "runtime/TrapTable.h"
#include "screen/Single.h"
#include "screen/TextScreen.h"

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

  Single converted() const { return converted_; }

 private:
  static constexpr int kTableChannel = 1;
  static constexpr int kTextChannel = 2;
  static constexpr int kCtrlSKey = 20;

  void CountedByteRead();
  int PlainByteRead();
  void ReadHeaderFigures();
  void ShowRecordLengthBox();
  void SkipRestOfHeader();
  void ShowProgressBox();
  void CopyRecords();

  TextScreen& screen_;
  ChannelTable& channels_;
  TrapTable& traps_;

  Single bytesTaken_ = 0;
  Single lastByte_ = 0;
  Single recordCount_ = 0;
  Single headerLength_ = 0;
  Single recordLength_ = 0;
  Single converted_ = 0;  // never reset: counts every record written in this run
  std::string byteText_;
  std::string recordText_;
};

}  // namespace zorbel
