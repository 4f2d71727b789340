#include "host/PosixFileSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

#include "error/TerminationRequested.h"
#include "host/HostSignals.h"
#include "platform/WholeWrite.h"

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

FileSystem::OpenResult OpenWith(const std::string& path, int flags) {
  const int handle = RetryInterrupted([&] { return ::open(path.c_str(), flags | kOpenFlags); });
  if (handle < 0) return Failed<FileSystem::OpenResult>(SeamErrorNumber(errno));
  FileSystem::OpenResult opened;
  opened.handle = handle;
  return opened;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode) || S_ISFIFO(mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

FileSystem::FactsResult FactsOf(int result, const struct stat& status) {
  if (result != 0) return Failed<FileSystem::FactsResult>(SeamErrorNumber(errno));
  FileSystem::FactsResult looked;
  looked.facts.kind = KindOf(status.st_mode);
  looked.facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                           static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISREG(status.st_mode)) looked.facts.size = static_cast<std::uint64_t>(status.st_size);
  return looked;
}

FileSystem::TransferResult Transferred(ssize_t count) {
  if (count < 0) return Failed<FileSystem::TransferResult>(SeamErrorNumber(errno));
  FileSystem::TransferResult moved;
  moved.count = static_cast<std::size_t>(count);
  return moved;
}

}  // namespace

int SeamErrorNumber(int posixError) noexcept {
  return posixError == EDQUOT ? ENOSPC : posixError;
}

FileSystem::OpenResult PosixFileSystem::OpenForReading(const std::string& path) {
  // An open cannot be polled (a FIFO's waits for its other end): a request that came before
  // it is seen here, one during it interrupts it.
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  return OpenWith(path, O_RDONLY);
}

FileSystem::OpenResult PosixFileSystem::OpenForWriting(const std::string& path) {
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  return OpenWith(path, O_WRONLY);
}

int PosixFileSystem::Create(const std::string& path) {
  if (signalFd_ >= 0) ThrowIfTerminationRequested();
  const int handle = RetryInterrupted(
      [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | kOpenFlags, kOrdinaryAttributes); });
  if (handle < 0) return SeamErrorNumber(errno);
  Close(handle);
  return 0;
}

int PosixFileSystem::CutTo(Handle handle, std::uint64_t length) {
  const auto to = static_cast<off_t>(length);
  return RetryInterrupted([&] { return ::ftruncate(handle, to); }) == 0 ? 0
                                                                        : SeamErrorNumber(errno);
}

FileSystem::TransferResult PosixFileSystem::Read(Handle handle, char* buffer, std::size_t count) {
  WaitUntilReady(handle, POLLIN);
  return Transferred(RetryInterrupted([&] { return ::read(handle, buffer, count); }));
}

FileSystem::TransferResult PosixFileSystem::Write(Handle handle, const char* bytes,
                                                  std::size_t count, FileKind kind) {
  WaitUntilReady(handle, POLLOUT);
  // A ready pipe takes PIPE_BUF bytes without waiting; more could wait after the poll, where a
  // signal no longer wakes it.
  if (signalFd_ >= 0 && kind != FileKind::kRegular) count = std::min<std::size_t>(count, PIPE_BUF);
  return Transferred(RetryInterrupted([&] { return ::write(handle, bytes, count); }));
}

FileSystem::TransferResult PosixFileSystem::WriteWithin(Handle handle, const char* bytes,
                                                        std::size_t count,
                                                        std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{static_cast<int>(handle), POLLOUT, 0};
    const int result = ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (result < 0 && errno == EINTR) continue;
    if (result == 0) return Failed<TransferResult>(ETIMEDOUT);
    break;  // ready, or poll itself failed: the write tells what is wrong
  }
  count = std::min<std::size_t>(count, PIPE_BUF);
  for (;;) {
    const ssize_t written = ::write(handle, bytes, count);
    // A stop already came: a signal now interrupts nothing that waits long.
    if (written < 0 && errno == EINTR) continue;
    return Transferred(written);
  }
}

FileSystem::PositionResult PosixFileSystem::NextWriteAt(Handle handle) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0) return Failed<PositionResult>(SeamErrorNumber(errno));
  if ((flags & O_APPEND) != 0) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return Failed<PositionResult>(SeamErrorNumber(errno));
    return {static_cast<std::uint64_t>(status.st_size), 0};
  }
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) return Failed<PositionResult>(SeamErrorNumber(errno));
  return {static_cast<std::uint64_t>(at), 0};
}

void PosixFileSystem::WaitUntilReady(Handle handle, short events) {
  if (signalFd_ < 0) return;
  for (;;) {
    pollfd ready[2] = {{static_cast<int>(handle), events, 0}, {signalFd_, POLLIN, 0}};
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

int PosixFileSystem::Close(Handle handle) {
  // Linux releases the descriptor even when close is interrupted; closing again could hit a
  // descriptor another open has reused, so EINTR counts as done.
  if (::close(handle) == -1 && errno != EINTR) return SeamErrorNumber(errno);
  return 0;
}

FileSystem::FactsResult PosixFileSystem::FactsOfPath(const std::string& path) {
  struct stat status {};
  return FactsOf(RetryInterrupted([&] { return ::stat(path.c_str(), &status); }), status);
}

FileSystem::FactsResult PosixFileSystem::FactsOfHandle(Handle handle) {
  struct stat status {};
  return FactsOf(RetryInterrupted([&] { return ::fstat(handle, &status); }), status);
}

void WriteUnlessStopped(PosixFileSystem& files, FileSystem::Handle handle, std::string_view text) {
  const bool afterStop = HostSignals::TerminationSignal() != 0;
  // A ready pipe or terminal takes what the files hand it without waiting.
  const FileKind kind = files.FactsOfHandle(handle).facts.kind;
  std::size_t done = 0;
  try {
    WriteAll(files, handle, kind, text, done);
  } catch (const TerminationRequested&) {
    // After a stop, only a wait gives up: the rest is dropped.
    if (!afterStop) throw;
  }
}

FileSystem::TransferResult DescriptorWrite::operator()(const char* bytes, std::size_t count) const {
  return Transferred(::write(fd, bytes, count));
}

void WriteWhole(int fd, std::string_view text) {
  std::size_t done = 0;
  WriteAll(text, done, DescriptorWrite{fd}, [](int error) { return error == EINTR; });
}

std::size_t PosixFileSystem::LongestPath() const {
  return PATH_MAX - 1;
}

std::optional<std::string> PosixFileSystem::CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace zorbel
