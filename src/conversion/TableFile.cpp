#include "conversion/TableFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorbel {
namespace {

constexpr uint8_t kEndMarker = 0x1A;
constexpr int kLargestRecordLength = 32768;  // its data, 32,767 bytes, is the longest line

}  // namespace

std::string TableNameShown(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

std::string WithThousands(unsigned long long value) {
  std::string digits = std::to_string(value);
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::string RecordsWord(unsigned long long count) {
  return WithThousands(count) + (count == 1 ? " record" : " records");
}

TableFile OpenTableFile(const std::string& name, const std::atomic<int>* stop) {
  try {
    PlainFile file = name == "-" ? PlainFile::StandardInput() : PlainFile::OpenToRead(name);
    return TableFile(std::move(file), TableNameShown(name), stop);
  } catch (const FileFailure& failure) {
    throw CommandFailure(TableNameShown(name), failure.what());
  }
}

TableFile::TableFile(PlainFile file, std::string nameShown, const std::atomic<int>* stop)
    : file_(std::move(file)), nameShown_(std::move(nameShown)), stop_(stop) {
  try {
    if (file_.IsDirectory()) throw FileFailure(FileFault::kIsDirectory, "a directory");
    size_ = file_.RegularSize();
    identity_ = file_.Identity();
  } catch (const FileFailure& failure) {
    throw CommandFailure(nameShown_, failure.what());
  }
  buffer_.resize(kBlockSize);
}

bool TableFile::Hold(std::size_t wanted) {
  if (end_ - position_ >= wanted) return true;
  if (atPhysicalEnd_) return false;
  // What is left moves to the front, so that a record always lies in one piece.
  std::memmove(buffer_.data(), buffer_.data() + position_, end_ - position_);
  end_ -= position_;
  position_ = 0;
  while (end_ < wanted) {
    Transfer got;
    try {
      got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
    } catch (const FileFailure& failure) {
      throw CommandFailure(nameShown_, failure.what());
    }
    if (got.interrupted) throw StopRequested{};
    if (got.count == 0) {
      atPhysicalEnd_ = true;
      return false;
    }
    end_ += got.count;
    bytesRead_ += got.count;
  }
  return true;
}

uint8_t TableFile::NextHeaderByte() {
  if (!Hold(1)) {
    const uint64_t at = bytesTaken();
    if (!header_) {
      throw CommandFailure(nameShown_, "the table ends inside its header (at byte " +
                                           std::to_string(at) + " of the 12 of its figures)");
    }
    throw CommandFailure(nameShown_, "the table ends inside its header (at byte " +
                                         std::to_string(at) + " of its " +
                                         std::to_string(header_->headerLength) + ")");
  }
  return static_cast<uint8_t>(buffer_[position_++]);
}

bool TableFile::RecordFollows() {
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0) {
    stopped_ = true;
    return false;
  }
  if (!Hold(1)) return false;
  // A marker ends the data only where a record would begin; inside a record it is data.
  return static_cast<uint8_t>(buffer_[position_]) != kEndMarker;
}

std::string_view TableFile::RecordData() {
  ++recordsStarted_;
  const int recordLength = header_ ? header_->recordLength : 0;
  if (recordLength == 0) {
    throw CommandFailure(nameShown_,
                         "the record length field is 0: a record holds at least its flag byte");
  }
  if (recordLength > kLargestRecordLength) {
    throw CommandFailure(
        nameShown_, "the record length field is " + WithThousands(recordLength) + ", above 32,768");
  }
  const auto length = static_cast<std::size_t>(recordLength - 1);
  if (!Hold(length)) {
    throw CommandFailure(nameShown_, "record " + WithThousands(recordsStarted_) +
                                         " is cut short (" + std::to_string(end_ - position_ + 1) +
                                         " of " + std::to_string(recordLength) + " bytes)");
  }
  const std::string_view data(buffer_.data() + position_, length);
  position_ += length;
  return data;
}

}  // namespace zorbel
