#include "runtime/ChannelTable.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <source_location>
#include <stdexcept>
#include <utility>

#include "error/RunError.h"
#include "host/HostErrors.h"
#include "host/HostFiles.h"
#include "runtime/HostPath.h"

namespace zorbel {
namespace {

constexpr int kBufferSize = 512;
constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 255;
constexpr unsigned char kEndMarker = 0x1A;  // Ctrl-Z
constexpr mode_t kOrdinaryAttributes = 0666;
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
  dev_t device = 0;  // file identity, for the same-file test
  ino_t inode = 0;

  // A device gives one byte per read, so nothing is taken from it before it is wanted.
  int InputCapacity() const { return isDevice ? 1 : kBufferSize; }
  HostStep TransferStep() const {
    return isDevice ? HostStep::kTransferDevice : HostStep::kTransferDisk;
  }
};

// A handle that is closed again unless the open gets as far as binding it to a channel.
class PendingHandle {
 public:
  PendingHandle(HostFiles& host, int handle) : host_(host), handle_(handle) {}
  ~PendingHandle() {
    if (handle_ >= 0) host_.Close(handle_);
  }
  PendingHandle(const PendingHandle&) = delete;
  PendingHandle& operator=(const PendingHandle&) = delete;

  int get() const { return handle_; }
  int Release() { return std::exchange(handle_, -1); }

 private:
  HostFiles& host_;
  int handle_;
};

}  // namespace

struct ChannelTable::Impl {
  explicit Impl(HostFiles& files) : host(files) {}

  HostFiles& host;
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
    struct stat status {};
    return host.Status(DirectoryOf(path), status) != 0 || !S_ISDIR(status.st_mode);
  }

  [[noreturn]] void RaiseOpenFailure(int hostError, HostStep step, const std::string& path) {
    if (hostError == ENOENT && DirectoryMissing(path)) Raise(error::kPathNotFound);
    Raise(RunErrorForHostError(hostError, step));
  }

  bool HoldsIdentity(const struct stat& status) {
    return std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
      return channel && channel->device == status.st_dev && channel->inode == status.st_ino;
    });
  }

  // By name, or by identity when the name leads to an existing file.
  bool HoldsSameFile(const std::string& path) {
    const bool sameName = std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
      return channel && channel->path == path;
    });
    if (sameName) return true;
    struct stat status {};
    return host.Status(path, status) == 0 && HoldsIdentity(status);
  }

  int OpenForInput(const std::string& path) {
    const int handle = host.Open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (handle < 0) RaiseOpenFailure(errno, HostStep::kOpenInput, path);
    return handle;
  }

  // Opened without cutting: an existing file keeps its content until the first buffer write.
  int OpenForOutput(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    int handle = host.Open(path, kFlags, 0);
    if (handle < 0 && errno == ENOENT) {
      if (DirectoryMissing(path)) Raise(error::kPathNotFound);
      const int created = host.Open(path, kFlags | O_CREAT, kOrdinaryAttributes);
      if (created < 0) RaiseOpenFailure(errno, HostStep::kCreate, path);
      host.Close(created);
      handle = host.Open(path, kFlags, 0);
    }
    if (handle < 0) RaiseOpenFailure(errno, HostStep::kOpenOutput, path);
    return handle;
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
    struct stat status {};
    if (host.HandleStatus(handle.get(), status) != 0) RaiseOpenFailure(errno, openStep, path);
    if (S_ISDIR(status.st_mode)) Raise(error::kPathFileAccessError);
    // Checked again on the open handle: the file may have been swapped since the name was
    // looked up, and nothing has been cut yet.
    if (mode == kOutput && HoldsIdentity(status)) Raise(error::kFileAlreadyOpen);

    std::unique_ptr<ChannelRecord> record;
    try {
      record = std::make_unique<ChannelRecord>();
    } catch (const std::bad_alloc&) {
      Raise(error::kOutOfMemory);
    }
    record->number = number;
    record->mode = mode;
    record->isDevice = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    record->cutPending = mode == kOutput && !record->isDevice;
    record->path = std::move(path);
    record->device = status.st_dev;
    record->inode = status.st_ino;
    record->handle = handle.Release();
    channels[static_cast<size_t>(number)] = std::move(record);
  }

  // Refills an exhausted buffer with one read; false at the end of the data.
  bool FillIfEmpty(ChannelRecord& channel) {
    if (!channel.moreData) return false;
    if (channel.position < channel.fill) return true;
    const ssize_t count = host.Read(channel.handle, channel.buffer.data(),
                                    static_cast<size_t>(channel.InputCapacity()));
    if (count < 0) Raise(RunErrorForHostError(errno, channel.TransferStep()));
    if (count == 0) {
      channel.moreData = false;
      return false;
    }
    channel.fill = static_cast<int>(count);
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
      if (host.CutToZero(channel.handle) != 0) {
        Raise(RunErrorForHostError(errno, channel.TransferStep()));
      }
    }
    if (channel.position == 0) return;
    const auto count = static_cast<size_t>(channel.position);
    channel.position = 0;
    const ssize_t accepted = host.Write(channel.handle, channel.buffer.data(), count);
    if (accepted < 0 && !IsMediumFull(errno)) {
      Raise(RunErrorForHostError(errno, channel.TransferStep()));
    }
    if (accepted < static_cast<ssize_t>(count)) {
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
      if (host.Close(handle) != 0) {
        Raise(IsMediumFull(errno) ? error::kDiskFull : RunErrorForHostError(errno, step));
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

ChannelTable::ChannelTable() : ChannelTable(RealHostFiles()) {}

ChannelTable::ChannelTable(HostFiles& host) : impl_(std::make_unique<Impl>(host)) {}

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
