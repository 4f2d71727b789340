#include "conversion/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zorbel {
namespace {

constexpr int kLargestRecordLength = 32768;  // its data, 32,767 bytes, is the longest line

// The flag of a table that is read, not mapped.
const std::atomic<bool> neverCut{false};

}  // namespace

std::string HostErrorWords(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "no such file (a part of the path is no folder)";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "a directory";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "the medium is full";
    case EPIPE:
      return "the reader closed the pipe";
    case EROFS:
      return "a read-only file system";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "too many links on the way";
    case EIO:
      return "an input or output error of the device";
    default: {
      std::string words = std::strerror(error);
      if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
      return words;
    }
  }
}

int WriteEvery(FileSystem& files, FileSystem::Handle handle, std::string_view bytes,
               std::size_t& done) {
  while (done < bytes.size()) {
    const FileSystem::Moved sent = files.Write(handle, bytes.data() + done, bytes.size() - done);
    if (sent.error != 0) return sent.error;
    // A write that takes nothing and reports nothing has found the medium full.
    if (sent.count == 0) return ENOSPC;
    done += sent.count;
  }
  return 0;
}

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

TableFile OpenTableFile(const std::string& name, CommandHost& host, std::size_t window) {
  FileSystem& files = host.Files();
  if (name == "-") {
    // Standard input is read from where it stands, even when it is a regular file.
    return TableFile(host, OwnedHandle(files, host.StandardInput(), true), TableNameShown(name));
  }
  const FileSystem::Opened opened = files.OpenForReading(name);
  if (opened.error != 0) throw CommandFailure(name, HostErrorWords(opened.error));
  return TableFile(host, OwnedHandle(files, opened.handle), name, window);
}

TableFile::TableFile(CommandHost& host, OwnedHandle handle, std::string nameShown,
                     std::size_t window)
    : host_(host),
      handle_(std::move(handle)),
      nameShown_(std::move(nameShown)),
      stop_(host.StopSignal()),
      cutShort_(&neverCut) {
  const FileSystem::Looked file = host_.Files().FactsOfHandle(handle_.get());
  if (file.error != 0) throw CommandFailure(nameShown_, HostErrorWords(file.error));
  if (file.facts.kind == FileKind::kDirectory) throw CommandFailure(nameShown_, "a directory");
  facts_ = file.facts;
  if (facts_.kind == FileKind::kRegular) size_ = facts_.size;
  window_ = size_ ? window : 0;
  if (window_ == 0) buffer_.resize(kBlockSize);
}

bool TableFile::Refill(std::size_t wanted) {
  return window_ != 0 ? MapMore(wanted) : ReadMore(wanted);
}

bool TableFile::ReadMore(std::size_t wanted) {
  // What is left moves to the front, so that a record always lies in one piece.
  std::memmove(buffer_.data(), buffer_.data() + position_, end_ - position_);
  end_ -= position_;
  start_ += position_;
  position_ = 0;
  bytes_ = buffer_.data();
  while (end_ < wanted) {
    // A stop signal while the read waits throws TerminationRequested.
    const FileSystem::Moved got =
        host_.Files().Read(handle_.get(), buffer_.data() + end_, buffer_.size() - end_);
    if (got.error != 0) throw CommandFailure(nameShown_, HostErrorWords(got.error));
    if (got.count == 0) {
      atPhysicalEnd_ = true;
      return false;
    }
    end_ += got.count;
  }
  return true;
}

bool TableFile::MapMore(std::size_t wanted) {
  FileSystem& files = host_.Files();
  const uint64_t at = start_ + position_;
  // A file that grew since it was looked at is read to its new end, as a read would.
  if (*size_ < at + wanted) {
    const FileSystem::Looked file = files.FactsOfHandle(handle_.get());
    if (file.error == 0) size_ = file.facts.size;
  }
  const uint64_t left = *size_ > at ? *size_ - at : 0;
  const auto count = static_cast<std::size_t>(std::min<uint64_t>(left, std::max(window_, wanted)));
  mapping_.Reset();
  bytes_ = nullptr;
  start_ = at;
  position_ = 0;
  end_ = 0;
  if (count == 0) {
    atPhysicalEnd_ = true;
    return false;
  }
  const FileSystem::Window window = files.Map(handle_.get(), at, count);
  if (window.error != 0) {
    if (at != 0) throw CommandFailure(nameShown_, HostErrorWords(window.error));
    // Nothing read yet: the file is read from its start instead.
    window_ = 0;
    buffer_.resize(kBlockSize);
    return ReadMore(wanted);
  }
  mapping_ = OwnedWindow(files, window);
  if (window.cutShort != nullptr) cutShort_ = window.cutShort;
  bytes_ = window.bytes;
  end_ = count;
  if (count < wanted) {
    atPhysicalEnd_ = true;
    return false;
  }
  return true;
}

uint8_t TableFile::NextByteAfterRefill() {
  if (!Hold(1)) {
    if (BytesLost()) EndsInsideHeader(std::min(bytesTaken(), SizeNow()));
    EndsInsideHeader(bytesTaken());
  }
  return static_cast<uint8_t>(bytes_[position_++]);
}

void TableFile::EndsInsideHeader(uint64_t at) const {
  if (!header_) {
    throw CommandFailure(nameShown_, "the table ends inside its header (at byte " +
                                         std::to_string(at) + " of the 12 of its figures)");
  }
  throw CommandFailure(nameShown_, "the table ends inside its header (at byte " +
                                       std::to_string(at) + " of its " +
                                       std::to_string(header_->headerLength) + ")");
}

uint64_t TableFile::SizeNow() {
  const FileSystem::Looked file = host_.Files().FactsOfHandle(handle_.get());
  if (file.error != 0) throw CommandFailure(nameShown_, HostErrorWords(file.error));
  return file.facts.size;
}

void TableFile::CheckHeaderWhole() {
  if (!BytesLost()) return;
  const uint64_t size = SizeNow();
  if (size < bytesTaken()) {
    // The figures read may be zeros in place of the lost bytes: the header is told by its
    // figures only when they all stayed.
    if (size < TableHeader::kFiguresLength) header_.reset();
    EndsInsideHeader(size);
  }
}

void TableFile::EndWhereLost() {
  const uint64_t size = SizeNow();
  mapping_.Reset();
  bytes_ = nullptr;
  start_ = recordStart_;
  position_ = 0;
  end_ = 0;
  atPhysicalEnd_ = true;
  if (size <= recordStart_) return;
  const int recordLength = header_ ? header_->recordLength : 0;
  const uint64_t left = size - recordStart_;
  const std::string record = "record " + WithThousands(recordsStarted_);
  if (left < static_cast<uint64_t>(recordLength)) {
    throw CommandFailure(nameShown_, record + " is cut short (" + std::to_string(left) + " of " +
                                         std::to_string(recordLength) + " bytes)");
  }
  // Cut short and grown again while it was read: what was read of it may not be what it holds.
  throw CommandFailure(nameShown_, record + " changed while it was read (the table was cut short)");
}

std::string_view TableFile::RecordData() {
  ++recordsStarted_;
  recordStart_ = bytesTaken() - 1;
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
    // The end found may be the old one: the file tells where it ends now.
    if (BytesLost()) {
      EndWhereLost();
      return {};  // no record: the caller, seeing the loss, drops it and asks again
    }
    throw CommandFailure(nameShown_, "record " + WithThousands(recordsStarted_) +
                                         " is cut short (" + std::to_string(end_ - position_ + 1) +
                                         " of " + std::to_string(recordLength) + " bytes)");
  }
  const std::string_view data(bytes_ + position_, length);
  position_ += length;
  return data;
}

}  // namespace zorbel
