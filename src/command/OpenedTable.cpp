#include "command/OpenedTable.h"

#include "command/CommandFailure.h"
#include "command/NumberWords.h"
#include "table/TableFormats.h"
#include "table/TableRecognition.h"

namespace zorbel {

OpenedTable::OpenedTable(const std::string& name, CommandHost& host)
    : file_(OpenTableFile(name, host)), reader_(file_) {
  const std::string_view first = file_.Ahead(1);
  if (first.empty()) Fails("is empty");
  version_ = static_cast<uint8_t>(first[0]);
  versionUnknown_ = !IsKnownFormat(version_);
  ExpectHeaderBytes(TableHeader::kFiguresLength, "the 12 of its figures");
  header_ = reader_.ReadHeader();
  // A header length of 12 or less leaves nothing more: the records begin at byte 12.
  const std::size_t rest = header_.headerLength > TableHeader::kFiguresLength
                               ? header_.headerLength - TableHeader::kFiguresLength
                               : 0;
  ExpectHeaderBytes(rest, "its " + WithThousands(header_.headerLength));
  headerBytes_ = reader_.ReadHeaderBytes(header_);
  if (versionUnknown_ && !HoldsTogether(header_, headerBytes_, file_.size())) FailsAsNoTable();
}

void OpenedTable::ExpectHeaderBytes(std::size_t count, const std::string& ofWhat) {
  const std::size_t atHand = file_.Ahead(count).size();
  if (atHand == count) return;
  if (versionUnknown_) FailsAsNoTable();
  Fails("the table ends inside its header (at byte " +
        WithThousands(static_cast<long long>(file_.bytesTaken() + atHand)) + " of " + ofWhat + ")");
}

void OpenedTable::FailsAsNoTable() const {
  Fails("not a dBASE table (version byte " + HexByte(version_) + ")");
}

void OpenedTable::Fails(const std::string& words) const {
  throw CommandFailure(FailedSide::kTable, file_.nameShown(), words);
}

}  // namespace zorbel
