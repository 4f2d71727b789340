#include "runtime/ChannelTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <source_location>
#include <stdexcept>
#include <utility>

#include "error/RunError.h"
#include "runtime/ChannelErrors.h"
#include "runtime/FileSystem.h"
#include "runtime/PathForm.h"

namespace zorbel {
namespace {

constexpr int kBufferSize = 512;
constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 255;
constexpr unsigned char kEndMarker = 0x1A;  // Ctrl-Z
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void Raise(int number, std::source_location where = std::source_location::current()) {
  throw RunError(number, where);
}

struct ChannelRecord {
  int number = 0;
  int mode = 0;
  int handle = -1;
  std::array<char, kBufferSize> buffer{};
  int fill = 0;
  int position = 0;
  bool moreData = true;
  bool cutPending = false;
  bool isDevice = false;
  std::string path;
  FileIdentity identity;  // for the same-file test

  // A device gives one byte per read, so nothing is taken from it before it is wanted.
  int InputCapacity() const { return isDevice ? 1 : kBufferSize; }
  HostStep TransferStep() const {
    return isDevice ? HostStep::kTransferDevice : HostStep::kTransferDisk;
  }
};

// A handle that is closed again unless the open gets as far as binding it to a channel.
class PendingHandle {
 public:
  PendingHandle(FileSystem& host, int handle) : host_(host), handle_(handle) {}
  ~PendingHandle() {
    if (handle_ >= 0) host_.Close(handle_);
  }
  PendingHandle(const PendingHandle&) = delete;
  PendingHandle& operator=(const PendingHandle&) = delete;

  int get() const { return handle_; }
  int Release() { return std::exchange(handle_, -1); }

 private:
  FileSystem& host_;
  int handle_;
};

}  // namespace

struct ChannelTable::Impl {
  explicit Impl(FileSystem& files) : host(files) {}

  FileSystem& host;
  std::array<std::unique_ptr<ChannelRecord>, kHighestChannel + 1> channels;

  ChannelRecord* Find(int number) {
    if (number < kLowestChannel || number > kHighestChannel) return nullptr;
    return channels[static_cast<size_t>(number)].get();
  }

  // Closes the handle, reporting nothing, and frees the number.
  void Release(int number) {
    auto& slot = channels[static_cast<size_t>(number)];
    if (!slot) return;
    host.Close(slot->handle);
    slot.reset();
  }

  bool DirectoryMissing(const std::string& path) {
    const FileSystem::Looked directory = host.FactsOfPath(DirectoryOf(path));
    return directory.error != 0 || directory.facts.kind != FileKind::kDirectory;
  }

  [[noreturn]] void RaiseOpenFailure(int hostError, HostStep step, const std::string& path) {
    if (hostError == ENOENT && DirectoryMissing(path)) Raise(error::kPathNotFound);
    Raise(RunErrorForHostError(hostError, step));
  }

  bool HoldsIdentity(const FileIdentity& identity) {
    return std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
      return channel && channel->identity == identity;
    });
  }

  // By name, or by identity when the name leads to an existing file.
  bool HoldsSameFile(const std::string& path) {
    const bool sameName = std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
      return channel && channel->path == path;
    });
    if (sameName) return true;
    const FileSystem::Looked file = host.FactsOfPath(path);
    return file.error == 0 && HoldsIdentity(file.facts.identity);
  }

  int OpenForInput(const std::string& path) {
    const FileSystem::Opened opened = host.OpenForReading(path);
    if (opened.error != 0) RaiseOpenFailure(opened.error, HostStep::kOpenInput, path);
    return opened.handle;
  }

  // Opened without cutting: an existing file keeps its content until the first buffer write.
  int OpenForOutput(const std::string& path) {
    FileSystem::Opened opened = host.OpenForWriting(path);
    if (opened.error == ENOENT) {
      if (DirectoryMissing(path)) Raise(error::kPathNotFound);
      if (const int error = host.Create(path); error != 0) {
        RaiseOpenFailure(error, HostStep::kCreate, path);
      }
      opened = host.OpenForWriting(path);
    }
    if (opened.error != 0) RaiseOpenFailure(opened.error, HostStep::kOpenOutput, path);
    return opened.handle;
  }

  void Open(std::string_view name, int number, int mode) {
    if (mode != kInput && mode != kOutput) Raise(error::kBadFileMode);
    if (name.empty()) Raise(error::kBadFileNameOrNumber);

    const bool deviceName = IsDeviceName(name);
    std::string path;
    if (!deviceName) path = FormCompletePath(name, [this] { return host.CurrentDirectory(); });

    if (number < kLowestChannel || number > kHighestChannel) {
      Raise(error::kBadFileNameOrNumber);
    }
    if (Find(number) != nullptr) Raise(error::kFileAlreadyOpen);

    if (deviceName) Raise(error::kDeviceUnavailable);

    if (mode == kOutput && HoldsSameFile(path)) Raise(error::kFileAlreadyOpen);

    PendingHandle handle(host, mode == kInput ? OpenForInput(path) : OpenForOutput(path));
    const HostStep openStep = mode == kInput ? HostStep::kOpenInput : HostStep::kOpenOutput;
    const FileSystem::Looked file = host.FactsOfHandle(handle.get());
    if (file.error != 0) RaiseOpenFailure(file.error, openStep, path);
    if (file.facts.kind == FileKind::kDirectory) Raise(error::kPathFileAccessError);
    // Checked again on the open handle: the file may have been swapped since the name was
    // looked up, and nothing has been cut yet.
    if (mode == kOutput && HoldsIdentity(file.facts.identity)) Raise(error::kFileAlreadyOpen);

    std::unique_ptr<ChannelRecord> record;
    try {
      record = std::make_unique<ChannelRecord>();
    } catch (const std::bad_alloc&) {
      Raise(error::kOutOfMemory);
    }
    record->number = number;
    record->mode = mode;
    record->isDevice = file.facts.kind == FileKind::kDevice;
    record->cutPending = mode == kOutput && !record->isDevice;
    record->path = std::move(path);
    record->identity = file.facts.identity;
    record->handle = handle.Release();
    channels[static_cast<size_t>(number)] = std::move(record);
  }

  // Refills an exhausted buffer with one read; false at the end of the data.
  bool FillIfEmpty(ChannelRecord& channel) {
    if (!channel.moreData) return false;
    if (channel.position < channel.fill) return true;
    const FileSystem::Moved read = host.Read(channel.handle, channel.buffer.data(),
                                             static_cast<size_t>(channel.InputCapacity()));
    if (read.error != 0) Raise(RunErrorForHostError(read.error, channel.TransferStep()));
    if (read.count == 0) {
      channel.moreData = false;
      return false;
    }
    channel.fill = static_cast<int>(read.count);
    channel.position = 0;
    return true;
  }

  std::string Read(int count, int number) {
    ChannelRecord* channel = Find(number);
    if (channel == nullptr) Raise(error::kBadFileNameOrNumber);
    if (channel->mode != kInput) Raise(error::kInputPastEndOfFile);
    if (count < 0) Raise(error::kIllegalFunctionCall);
    std::string bytes;
    try {
      bytes.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      Raise(error::kOutOfStringSpace);
    } catch (const std::length_error&) {
      Raise(error::kOutOfStringSpace);
    }
    // Every byte is data, 0x1A included: only the end test treats the marker as an end. Bytes
    // move a buffer's run at a time; the refills come where single takes would make them.
    while (bytes.size() < static_cast<size_t>(count)) {
      if (!FillIfEmpty(*channel)) Raise(error::kInputPastEndOfFile);
      const int run =
          std::min(channel->fill - channel->position, count - static_cast<int>(bytes.size()));
      bytes.append(channel->buffer.data() + channel->position, static_cast<size_t>(run));
      channel->position += run;
    }
    return bytes;
  }

  int AtEnd(int number) {
    ChannelRecord* channel = Find(number);
    if (channel == nullptr) Raise(error::kBadFileNameOrNumber);
    if (channel->mode != kInput) Raise(error::kBadFileMode);
    if (!FillIfEmpty(*channel)) return -1;
    // Only looked at: the next read delivers the same byte.
    const auto next =
        static_cast<unsigned char>(channel->buffer[static_cast<size_t>(channel->position)]);
    if (next == kEndMarker && !channel->isDevice) {
      // The marker ends the data for good; nothing behind it is read.
      channel->moreData = false;
      return -1;
    }
    return 0;
  }

  void WriteBuffer(ChannelRecord& channel) {
    if (channel.cutPending) {
      channel.cutPending = false;
      if (const int error = host.CutToZero(channel.handle); error != 0) {
        Raise(RunErrorForHostError(error, channel.TransferStep()));
      }
    }
    if (channel.position == 0) return;
    const auto count = static_cast<size_t>(channel.position);
    channel.position = 0;
    const FileSystem::Moved written = host.Write(channel.handle, channel.buffer.data(), count);
    if (written.error != 0 && !IsMediumFull(written.error)) {
      Raise(RunErrorForHostError(written.error, channel.TransferStep()));
    }
    if (written.count < count) {
      Release(channel.number);  // the bytes accepted stay in the file
      Raise(error::kDiskFull);
    }
  }

  void PutBytes(ChannelRecord& channel, std::string_view bytes) {
    while (!bytes.empty()) {
      if (channel.position == kBufferSize) WriteBuffer(channel);
      const auto run = std::min(static_cast<size_t>(kBufferSize - channel.position), bytes.size());
      std::memcpy(channel.buffer.data() + channel.position, bytes.data(), run);
      channel.position += static_cast<int>(run);
      bytes.remove_prefix(run);
    }
  }

  void WriteLine(int number, std::string_view text) {
    ChannelRecord* channel = Find(number);
    if (channel == nullptr) Raise(error::kBadFileNameOrNumber);
    if (channel->mode != kOutput) Raise(error::kBadFileMode);
    PutBytes(*channel, text);
    PutBytes(*channel, kLineEnd);
    // A device is handed every line at once.
    if (channel->isDevice) WriteBuffer(*channel);
  }

  void CloseAll() {
    for (int number = kLowestChannel; number <= kHighestChannel; ++number) {
      ChannelRecord* channel = Find(number);
      if (channel == nullptr) continue;
      const HostStep step = channel->TransferStep();
      try {
        if (channel->mode == kOutput) WriteBuffer(*channel);
      } catch (...) {
        Release(number);  // a failing channel is released all the same
        throw;
      }
      const int handle = channel->handle;
      channels[static_cast<size_t>(number)].reset();
      if (const int error = host.Close(handle); error != 0) {
        Raise(IsMediumFull(error) ? error::kDiskFull : RunErrorForHostError(error, step));
      }
    }
  }

  void CloseQuietly() noexcept {
    for (int number = kLowestChannel; number <= kHighestChannel; ++number) {
      ChannelRecord* channel = Find(number);
      if (channel == nullptr) continue;
      try {
        if (channel->mode == kOutput) WriteBuffer(*channel);
      } catch (...) {
      }
      Release(number);
    }
  }
};

ChannelTable::ChannelTable(FileSystem& files) : impl_(std::make_unique<Impl>(files)) {}

ChannelTable::~ChannelTable() {
  impl_->CloseQuietly();
}

void ChannelTable::OpenChannel(std::string_view name, int number, int mode) {
  impl_->Open(name, number, mode);
}

std::string ChannelTable::ReadChannelBytes(int count, int number) {
  return impl_->Read(count, number);
}

int ChannelTable::ChannelAtEnd(int number) {
  return impl_->AtEnd(number);
}

void ChannelTable::WriteChannelLine(int number, std::string_view text) {
  impl_->WriteLine(number, text);
}

void ChannelTable::CloseAllChannels() {
  impl_->CloseAll();
}

}  // namespace zorbel
