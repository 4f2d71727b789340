#include "host/HostFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "host/HostMappings.h"
#include "host/HostSignals.h"
#include "keyboard/KeyboardEvents.h"

namespace zorbel {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;
constexpr mode_t kOrdinaryAttributes = 0666;

// A call interrupted by a terminating signal gives up: it may wait for ever (a FIFO without
// its other end, a terminal nobody types on), and the program is to end.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
    if (const int signal = HostSignals::TerminationSignal(); signal != 0) {
      throw TerminationRequested{signal};
    }
  }
}

void ThrowIfTerminationRequested() {
  if (const int signal = HostSignals::TerminationSignal(); signal != 0) {
    throw TerminationRequested{signal};
  }
}

FileSystem::Opened OpenWith(const std::string& path, int flags) {
  const int handle = RetryInterrupted([&] { return ::open(path.c_str(), flags | kOpenFlags); });
  if (handle < 0) return Failed<FileSystem::Opened>(errno);
  FileSystem::Opened opened;
  opened.handle = handle;
  return opened;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode) || S_ISFIFO(mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

FileSystem::Looked FactsOf(int result, const struct stat& status) {
  if (result != 0) return Failed<FileSystem::Looked>(errno);
  FileSystem::Looked looked;
  looked.facts.kind = KindOf(status.st_mode);
  looked.facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                           static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISREG(status.st_mode)) looked.facts.size = static_cast<std::uint64_t>(status.st_size);
  return looked;
}

FileSystem::Moved Transferred(ssize_t count) {
  if (count < 0) return Failed<FileSystem::Moved>(errno);
  FileSystem::Moved moved;
  moved.count = static_cast<std::size_t>(count);
  return moved;
}

}  // namespace

FileSystem::Opened HostFiles::OpenForReading(const std::string& path) {
  // An open cannot be polled (a FIFO's waits for its other end): a request that came before
  // it is seen here, one during it interrupts it.
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  return OpenWith(path, O_RDONLY);
}

FileSystem::Opened HostFiles::OpenForWriting(const std::string& path) {
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  return OpenWith(path, O_WRONLY);
}

int HostFiles::Create(const std::string& path) {
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  const int handle = RetryInterrupted(
      [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | kOpenFlags, kOrdinaryAttributes); });
  if (handle < 0) return errno;
  Close(handle);
  return 0;
}

int HostFiles::CutTo(Handle handle, std::uint64_t length) {
  const auto to = static_cast<off_t>(length);
  return RetryInterrupted([&] { return ::ftruncate(handle, to); }) == 0 ? 0 : errno;
}

FileSystem::Moved HostFiles::Read(Handle handle, char* buffer, std::size_t count) {
  WaitUntilReady(handle, POLLIN);
  return Transferred(RetryInterrupted([&] { return ::read(handle, buffer, count); }));
}

FileSystem::Moved HostFiles::Write(Handle handle, const char* bytes, std::size_t count) {
  WaitUntilReady(handle, POLLOUT);
  // A ready pipe takes PIPE_BUF bytes without waiting; more could wait after the poll, where a
  // signal no longer wakes it.
  if (signalFd_ >= 0 && !IsRegular(handle)) count = std::min<std::size_t>(count, PIPE_BUF);
  return Transferred(RetryInterrupted([&] { return ::write(handle, bytes, count); }));
}

namespace {

uint64_t PageSize() {
  static const auto size = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

FileSystem::Window HostFiles::Map(Handle handle, std::uint64_t offset, std::size_t count) {
  // The mapping starts at a page; the bytes before the offset are mapped but not shown.
  const uint64_t lead = offset % PageSize();
  void* mapped = ::mmap(nullptr, count + lead, PROT_READ, MAP_PRIVATE | MAP_POPULATE, handle,
                        static_cast<off_t>(offset - lead));
  if (mapped == MAP_FAILED) return Failed<Window>(errno);
  // Kept for the SIGBUS handler, which mends the window should the file be cut short under it.
  if (!KeepMappedRange(mapped, count + lead)) {
    ::munmap(mapped, count + lead);
    return Failed<Window>(ENOMEM);
  }
  ::posix_fadvise(handle, static_cast<off_t>(offset + count), 0, POSIX_FADV_SEQUENTIAL);
  Window window;
  window.bytes = static_cast<const char*>(mapped) + lead;
  window.count = count;
  window.cutShort = &CutShortFlag();
  return window;
}

void HostFiles::Unmap(const Window& window) {
  if (window.bytes == nullptr) return;
  const uint64_t lead = reinterpret_cast<uintptr_t>(window.bytes) % PageSize();
  ForgetMappedRange(window.bytes - lead);
  ::munmap(const_cast<char*>(window.bytes - lead), window.count + lead);
}

void HostFiles::WaitUntilReady(Handle handle, short events) {
  if (signalFd_ < 0) return;
  for (;;) {
    pollfd ready[2] = {{handle, events, 0}, {signalFd_, POLLIN, 0}};
    // The signal's byte stays in the pipe, so a signal that came before the poll wakes it too.
    const int result = ::poll(ready, 2, -1);
    if (result < 0 && errno != EINTR) return;  // the call itself then tells what is wrong
    if (result > 0 && ready[0].revents != 0) return;
    if (result > 0 && ready[1].revents != 0) {
      ThrowIfTerminationRequested();
      // The byte of a signal that ends nothing: taken, so that the pipe does not stay ready.
      unsigned char byte;
      [[maybe_unused]] const ssize_t taken = ::read(signalFd_, &byte, 1);
    }
  }
}

bool HostFiles::IsRegular(Handle handle) {
  const auto at = static_cast<std::size_t>(handle);
  if (at >= regular_.size()) regular_.resize(at + 1, -1);
  if (regular_[at] < 0) {
    struct stat status {};
    regular_[at] = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) ? 1 : 0;
  }
  return regular_[at] == 1;
}

int HostFiles::Close(Handle handle) {
  // The number may come back from a later open for another file.
  if (handle >= 0 && static_cast<std::size_t>(handle) < regular_.size()) {
    regular_[static_cast<std::size_t>(handle)] = -1;
  }
  // Linux releases the descriptor even when close is interrupted; closing again could hit a
  // descriptor another open has reused, so EINTR counts as done.
  if (::close(handle) == -1 && errno != EINTR) return errno;
  return 0;
}

FileSystem::Looked HostFiles::FactsOfPath(const std::string& path) {
  struct stat status {};
  return FactsOf(RetryInterrupted([&] { return ::stat(path.c_str(), &status); }), status);
}

FileSystem::Looked HostFiles::FactsOfHandle(Handle handle) {
  struct stat status {};
  return FactsOf(RetryInterrupted([&] { return ::fstat(handle, &status); }), status);
}

void WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::optional<std::string> HostFiles::CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace zorbel
