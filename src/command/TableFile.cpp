#include "command/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/LayoutWarningWords.h"
#include "command/NumberWords.h"
#include "command/StreamNames.h"

namespace zorbel {

TableFile OpenTableFile(const std::string& name, CommandHost& host) {
  FileSystem& files = host.Files();
  if (name == "-") {
    // Standard input is read from where it stands, even when it is a regular file.
    return TableFile(host, OwnedHandle(files, host.StandardInput(), true),
                     NameShown(name, FailedSide::kTable));
  }
  const FileSystem::OpenResult opened = files.OpenForReading(name);
  if (opened.error != 0) {
    throw CommandFailure(FailedSide::kTable, NameShown(name, FailedSide::kTable),
                         HostErrorWords(opened.error));
  }
  return TableFile(host, OwnedHandle(files, opened.handle), NameShown(name, FailedSide::kTable));
}

TableFile::TableFile(CommandHost& host, OwnedHandle handle, std::string nameShown)
    : host_(host),
      handle_(std::move(handle)),
      nameShown_(std::move(nameShown)),
      stop_(host.StopSignal()) {
  const FileSystem::FactsResult file = host_.Files().FactsOfHandle(handle_.get());
  if (file.error != 0) Fails(HostErrorWords(file.error));
  if (file.facts.kind == FileKind::kDirectory) Fails("a directory");
  facts_ = file.facts;
  if (facts_.kind == FileKind::kRegular && facts_.size != 0) size_ = facts_.size;
  buffer_.resize(kBlockSize);
}

void TableFile::Fails(const std::string& words) const {
  throw CommandFailure(FailedSide::kTable, nameShown_, words);
}

bool TableFile::ReadMore(std::size_t wanted) {
  // What is left moves to the front, so that a record always lies in one piece.
  std::memmove(buffer_.data(), buffer_.data() + position_, end_ - position_);
  end_ -= position_;
  start_ += position_;
  position_ = 0;
  while (end_ < wanted) {
    // A stop signal while the read waits throws TerminationRequested.
    const FileSystem::TransferResult got =
        host_.Files().Read(handle_.get(), buffer_.data() + end_, buffer_.size() - end_);
    if (got.error != 0) Fails(HostErrorWords(got.error));
    if (got.count == 0) {
      atPhysicalEnd_ = true;
      return false;
    }
    end_ += got.count;
  }
  return true;
}

uint8_t TableFile::NextByteAfterRefill() {
  // Only a read the opening did not make sure of lies past the end.
  if (!HaveAtHand(1)) Fails("the table ends at byte " + WithThousands(bytesTaken()));
  return static_cast<uint8_t>(buffer_[position_++]);
}

void TableFile::CheckRecordLength(uint16_t recordLength) {
  if (recordLength == 0) Fails(std::string(kRecordLengthZero));
  if (recordLength > kLargestRecordLength) {
    Fails("the record length field is " + WithThousands(recordLength) + ", above 32,768");
  }
  dataLength_ = static_cast<std::size_t>(recordLength - 1);
  recordsStart_ = bytesTaken();
}

std::string_view TableFile::RecordData() {
  if (!HaveAtHand(dataLength_)) {
    // Told by its place, so that the records need no count of their own.
    const uint64_t record = (bytesTaken() - 1 - recordsStart_) / (dataLength_ + 1) + 1;
    Fails("record " + WithThousands(record) + " is cut short (" +
          WithThousands(end_ - position_ + 1) + " of " + BytesWord(dataLength_ + 1) + ")");
  }
  const std::string_view data(buffer_.data() + position_, dataLength_);
  position_ += dataLength_;
  return data;
}

}  // namespace zorbel
