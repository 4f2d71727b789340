#include "runtime/ChannelTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "error/RunError.h"
#include "platform/ReplacingOpen.h"
#include "platform/WholeWrite.h"
#include "runtime/ChannelErrors.h"
#include "runtime/PathForm.h"
#include "table/RecordRules.h"

namespace zorbel {
namespace {

constexpr int kBufferSize = 512;
constexpr int kLowestChannel = 1;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void Raise(int number, SourcePlace where = SourcePlace::current()) {
  throw RunError(number, where);
}

// Bytes fetched from the host and not yet delivered: bytes[next, fill).
struct InputBuffer {
  std::array<char, kBufferSize> bytes;
  int fill = 0;
  int next = 0;
  bool moreData = true;  // once false, never true again
};

// Bytes put and not yet handed to the host: bytes[0, waiting).
struct OutputBuffer {
  std::array<char, kBufferSize> bytes;
  int waiting = 0;
  bool cutPending = false;  // a disk file is cut at the first write of its buffer
};

bool DirectoryMissing(FileSystem& files, const std::string& path) {
  const FileSystem::FactsResult directory = files.FactsOfPath(DirectoryOf(path));
  return directory.error != 0 || directory.facts.kind != FileKind::kDirectory;
}

[[noreturn]] void RaiseOpenFailure(FileSystem& files, int hostError, HostStep step,
                                   const std::string& path) {
  if (hostError == ENOENT && DirectoryMissing(files, path)) Raise(error::kPathNotFound);
  Raise(RunErrorForHostError(hostError, step));
}

// An open handle and the facts of the file it holds.
struct OpenedFile {
  OwnedHandle handle;
  FileFacts facts;
};

OpenedFile OpenForInput(FileSystem& files, const std::string& path) {
  const FileSystem::OpenResult opened = files.OpenForReading(path);
  if (opened.error != 0) RaiseOpenFailure(files, opened.error, HostStep::kOpenInput, path);
  OwnedHandle handle(files, opened.handle);
  const FileSystem::FactsResult file = files.FactsOfHandle(handle.get());
  if (file.error != 0) RaiseOpenFailure(files, file.error, HostStep::kOpenInput, path);
  return {std::move(handle), file.facts};
}

// Opened without cutting: an existing file keeps its content until the first buffer write.
OpenedFile OpenForOutput(FileSystem& files, const std::string& path) {
  ReplacingOpen opened = OpenForReplacing(files, path);
  if (opened.error != 0) {
    const HostStep step =
        opened.failed == ReplacingOpen::kCreate ? HostStep::kCreate : HostStep::kOpenOutput;
    RaiseOpenFailure(files, opened.error, step, path);
  }
  return {std::move(opened.handle), opened.facts};
}

}  // namespace

class ChannelTable::Channel {
 public:
  Channel(FileSystem& files, OwnedHandle&& handle, int mode, const FileFacts& facts,
          std::string path)
      : files_(files),
        handle_(std::move(handle)),
        kind_(facts.kind),
        isDevice_(facts.kind == FileKind::kDevice),
        path_(std::move(path)),
        identity_(facts.identity) {
    if (mode == kInput) {
      buffer_.emplace<InputBuffer>();
    } else {
      buffer_.emplace<OutputBuffer>().cutPending = !isDevice_;
    }
  }

  int mode() const { return std::holds_alternative<InputBuffer>(buffer_) ? kInput : kOutput; }
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& path() const { return path_; }
  const FileIdentity& identity() const { return identity_; }

  // The common case of a read, whole in the buffer (refilled first when it is exhausted): a
  // view of it, nothing copied. Empty, with nothing taken, when the buffer is short.
  std::optional<std::string_view> ReadBuffered(int count) {
    InputBuffer& in = input();
    if (count > 0 && in.next == in.fill && !FillIfEmpty()) return std::nullopt;
    if (count > in.fill - in.next || !in.moreData) return std::nullopt;
    const std::string_view bytes(in.bytes.data() + in.next, static_cast<size_t>(count));
    in.next += count;
    return bytes;
  }

  // Exactly count bytes into bytes, all of them data (0x1A included: only the end test treats
  // the marker as an end), copied a buffer's run at a time.
  void Read(int count, std::string& bytes) {
    Resize(bytes, count);
    InputBuffer& in = input();
    for (int done = 0; done < count;) {
      if (!FillIfEmpty()) Raise(error::kInputPastEndOfFile);
      const int run = std::min(in.fill - in.next, count - done);
      std::memcpy(bytes.data() + done, in.bytes.data() + in.next, static_cast<size_t>(run));
      in.next += run;
      done += run;
    }
  }

  uint8_t ReadByte() {
    if (!FillIfEmpty()) Raise(error::kInputPastEndOfFile);
    InputBuffer& in = input();
    return static_cast<uint8_t>(in.bytes[static_cast<size_t>(in.next++)]);
  }

  int AtEnd() {
    if (!FillIfEmpty()) return -1;
    InputBuffer& in = input();
    // Only looked at: the next read delivers the same byte.
    const auto next = static_cast<uint8_t>(in.bytes[static_cast<size_t>(in.next)]);
    // A device or FIFO passes the marker on as data.
    if (EndsRecords(next, isDevice_)) {
      // The marker ends the data for good; nothing behind it is read.
      in.moreData = false;
      return -1;
    }
    return 0;
  }

  void WriteLine(std::string_view text) {
    if (!PutLineWhole(text)) {
      Put(text);
      Put(kLineEnd);
    }
    // A device is handed every line at once.
    if (isDevice_) WriteBuffer();
  }

  // Writes what an output buffer holds, then closes the handle; raises the first failure.
  void Close() {
    const HostStep step = TransferStep();
    if (mode() == kOutput) WriteBuffer();
    if (const int error = handle_.Close(); error != 0) {
      Raise(IsMediumFull(error) ? error::kDiskFull : RunErrorForHostError(error, step));
    }
  }

 private:
  // Its own size again costs nothing; a longer one is filled before it is copied over.
  static void Resize(std::string& bytes, int count) {
    try {
      bytes.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      Raise(error::kOutOfStringSpace);
    } catch (const std::length_error&) {
      Raise(error::kOutOfStringSpace);
    }
  }

  InputBuffer& input() { return std::get<InputBuffer>(buffer_); }
  OutputBuffer& output() { return std::get<OutputBuffer>(buffer_); }

  HostStep TransferStep() const {
    return isDevice_ ? HostStep::kTransferDevice : HostStep::kTransferDisk;
  }

  // Refills an exhausted buffer with one host read; false at the end of the data. A device gives
  // one byte per read, so nothing is taken from it before it is wanted.
  bool FillIfEmpty() {
    InputBuffer& in = input();
    if (!in.moreData) return false;
    if (in.next < in.fill) return true;
    const size_t capacity = isDevice_ ? 1 : in.bytes.size();
    const FileSystem::TransferResult read = files_.Read(handle_.get(), in.bytes.data(), capacity);
    if (read.error != 0) Raise(RunErrorForHostError(read.error, TransferStep()));
    if (read.count == 0) {
      in.moreData = false;
      return false;
    }
    in.fill = static_cast<int>(read.count);
    in.next = 0;
    return true;
  }

  // A line and its end that fit in the buffer: one copy and two bytes. False, with nothing put,
  // when they do not.
  bool PutLineWhole(std::string_view text) {
    OutputBuffer& out = output();
    if (text.size() + kLineEnd.size() > static_cast<size_t>(kBufferSize - out.waiting)) {
      return false;
    }
    char* const place = out.bytes.data() + out.waiting;
    std::memcpy(place, text.data(), text.size());
    place[text.size()] = kLineEnd[0];
    place[text.size() + 1] = kLineEnd[1];
    out.waiting += static_cast<int>(text.size() + kLineEnd.size());
    return true;
  }

  void Put(std::string_view bytes) {
    OutputBuffer& out = output();
    while (!bytes.empty()) {
      if (out.waiting == kBufferSize) WriteBuffer();
      const auto run = std::min(static_cast<size_t>(kBufferSize - out.waiting), bytes.size());
      std::memcpy(out.bytes.data() + out.waiting, bytes.data(), run);
      out.waiting += static_cast<int>(run);
      bytes.remove_prefix(run);
    }
  }

  // A write that the host accepts only in part closes the handle (the bytes accepted stay in
  // the file), and the table then frees the number.
  void WriteBuffer() {
    OutputBuffer& out = output();
    if (out.cutPending) {
      out.cutPending = false;
      if (const int error = CutUnlessEmpty(files_, handle_.get()); error != 0) {
        Raise(RunErrorForHostError(error, TransferStep()));
      }
    }
    if (out.waiting == 0) return;
    const std::string_view bytes(out.bytes.data(), static_cast<size_t>(out.waiting));
    out.waiting = 0;
    std::size_t done = 0;
    const WriteEnd written = WriteAll(files_, handle_.get(), kind_, bytes, done, ShortWrite::kEnd);
    if (written.reason == WriteEnd::kFailed && !IsMediumFull(written.error)) {
      Raise(RunErrorForHostError(written.error, TransferStep()));
    }
    if (!written.whole()) {
      handle_.Close();
      Raise(error::kDiskFull);
    }
  }

  FileSystem& files_;
  OwnedHandle handle_;
  FileKind kind_;
  bool isDevice_;
  std::string path_;
  FileIdentity identity_;
  std::variant<InputBuffer, OutputBuffer> buffer_;
};

ChannelTable::ChannelTable(FileSystem& files) : files_(files) {}

ChannelTable::~ChannelTable() {
  CloseChannels(false);
}

void ChannelTable::OpenChannel(std::string_view name, int number, int mode) {
  // The order of the checks is the order in which the user meets the errors when several apply:
  // a bad name gives 64 even on a busy channel, a busy channel 55 even for a device name or a
  // missing file, and the same-file test comes before the host opens anything, so that a file
  // open on another channel is never created, opened or cut by an output open.
  if (mode != kInput && mode != kOutput) Raise(error::kBadFileMode);
  if (name.empty()) Raise(error::kBadFileNameOrNumber);

  const bool deviceName = IsDeviceName(name);
  std::string path;
  if (!deviceName)
    path = FormCompletePath(
        name, [this] { return files_.CurrentDirectory(); }, files_.LongestPath(), files_.Paths());

  if (number < kLowestChannel || number > kHighestChannel) Raise(error::kBadFileNameOrNumber);
  if (Find(number) != nullptr) Raise(error::kFileAlreadyOpen);

  if (deviceName) Raise(error::kDeviceUnavailable);

  if (mode == kOutput && HoldsPath(path)) Raise(error::kFileAlreadyOpen);

  OpenedFile file = mode == kInput ? OpenForInput(files_, path) : OpenForOutput(files_, path);
  if (file.facts.kind == FileKind::kDirectory) Raise(error::kPathFileAccessError);
  // Checked again on the open handle, before anything is cut: the file may have been swapped
  // since the name was looked up. The program's own files are known only by identity: a name
  // such as /proc/self/fd/3 or /dev/stdout leads to them.
  if (mode == kOutput && HoldsIdentity(file.facts.identity)) Raise(error::kFileAlreadyOpen);
  if (IsHeld(file.facts.identity, mode)) Raise(error::kFileAlreadyOpen);

  try {
    channels_[static_cast<size_t>(number)] = std::make_unique<Channel>(
        files_, std::move(file.handle), mode, file.facts, std::move(path));
  } catch (const std::bad_alloc&) {
    Raise(error::kOutOfMemory);
  }
}

std::string_view ChannelTable::ReadChannelBytes(int count, int number, std::string& spill) {
  Channel& channel = Expect(number, kInput, error::kInputPastEndOfFile);
  if (count < 0) Raise(error::kIllegalFunctionCall);
  try {
    if (const std::optional<std::string_view> buffered = channel.ReadBuffered(count)) {
      return *buffered;
    }
    channel.Read(count, spill);
  } catch (const RunError&) {
    spill.clear();
    throw;
  }
  return spill;
}

uint8_t ChannelTable::ReadChannelByte(int number) {
  return Expect(number, kInput, error::kInputPastEndOfFile).ReadByte();
}

int ChannelTable::ChannelAtEnd(int number) {
  return Expect(number, kInput, error::kBadFileMode).AtEnd();
}

void ChannelTable::WriteChannelLine(int number, std::string_view text) {
  Channel& channel = Expect(number, kOutput, error::kBadFileMode);
  try {
    channel.WriteLine(text);
  } catch (const RunError&) {
    FreeIfClosed(number);
    throw;
  }
}

void ChannelTable::CloseAllChannels() {
  CloseChannels(true);
}

void ChannelTable::RefuseHeldFiles(HeldFiles held) {
  held_ = std::move(held);
}

ChannelTable::Channel* ChannelTable::Find(int number) {
  if (number < kLowestChannel || number > kHighestChannel) return nullptr;
  return channels_[static_cast<size_t>(number)].get();
}

ChannelTable::Channel& ChannelTable::Expect(int number, int mode, int wrongMode,
                                            SourcePlace where) {
  Channel* channel = Find(number);
  if (channel == nullptr) Raise(error::kBadFileNameOrNumber, where);
  if (channel->mode() != mode) Raise(wrongMode, where);
  return *channel;
}

void ChannelTable::FreeIfClosed(int number) {
  auto& slot = channels_[static_cast<size_t>(number)];
  if (slot && !slot->IsOpen()) slot.reset();
}

bool ChannelTable::HoldsPath(const std::string& path) const {
  const bool sameName = std::any_of(channels_.begin(), channels_.end(), [&](const auto& channel) {
    return channel && channel->path() == path;
  });
  if (sameName) return true;
  // The name may lead to an open file by another way (a link, another spelling).
  const FileSystem::FactsResult file = files_.FactsOfPath(path);
  return file.error == 0 && HoldsIdentity(file.facts.identity);
}

bool ChannelTable::HoldsIdentity(const FileIdentity& identity) const {
  return std::any_of(channels_.begin(), channels_.end(), [&](const auto& channel) {
    return channel && channel->identity() == identity;
  });
}

bool ChannelTable::IsHeld(const FileIdentity& identity, int mode) const {
  const auto holds = [&](const std::vector<FileIdentity>& files) {
    return std::find(files.begin(), files.end(), identity) != files.end();
  };
  return holds(held_.anyMode) || (mode == kOutput && holds(held_.forOutput));
}

void ChannelTable::CloseChannels(bool reporting) {
  for (auto& slot : channels_) {
    if (!slot) continue;
    // The number is free whatever the close meets.
    const std::unique_ptr<Channel> channel = std::move(slot);
    try {
      channel->Close();
    } catch (...) {
      // A failure, or an end requested while a flush waited; quiet, nothing may escape.
      if (reporting) throw;
    }
  }
}

HeldFiles FilesHeldByTheDialogue(FileSystem& files, std::span<const FileSystem::Handle> ownHandles,
                                 FileSystem::Handle input, bool inputIsTerminal,
                                 FileSystem::Handle output) {
  HeldFiles held;
  const auto add = [&files](std::vector<FileIdentity>& to, FileSystem::Handle handle, auto takes) {
    const FileSystem::FactsResult file = files.FactsOfHandle(handle);
    if (file.error == 0 && takes(file.facts.kind)) to.push_back(file.facts.identity);
  };
  for (const FileSystem::Handle handle : ownHandles)
    add(held.anyMode, handle, [](FileKind) { return true; });
  if (!inputIsTerminal)
    add(held.anyMode, input, [](FileKind kind) { return kind == FileKind::kDevice; });
  add(held.forOutput, output, [](FileKind kind) { return kind == FileKind::kRegular; });
  return held;
}

}  // namespace zorbel
