#include "host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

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
  return OpenWith(path, O_RDONLY);
}

FileSystem::Opened HostFiles::OpenForWriting(const std::string& path) {
  return OpenWith(path, O_WRONLY);
}

int HostFiles::Create(const std::string& path) {
  const int handle = RetryInterrupted(
      [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | kOpenFlags, kOrdinaryAttributes); });
  if (handle < 0) return errno;
  Close(handle);
  return 0;
}

int HostFiles::CutToZero(Handle handle) {
  return RetryInterrupted([&] { return ::ftruncate(handle, 0); }) == 0 ? 0 : errno;
}

FileSystem::Moved HostFiles::Read(Handle handle, char* buffer, std::size_t count) {
  return Transferred(RetryInterrupted([&] { return ::read(handle, buffer, count); }));
}

FileSystem::Moved HostFiles::Write(Handle handle, const char* bytes, std::size_t count) {
  return Transferred(RetryInterrupted([&] { return ::write(handle, bytes, count); }));
}

int HostFiles::Close(Handle handle) {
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

std::optional<std::string> HostFiles::CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace zorbel
