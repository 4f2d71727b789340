#include "host/PlainFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zorbel {
namespace {

static_assert(StopSignals::kPipeSignal == SIGPIPE);

// The host's reason in the words a user reads after the file's name.
[[noreturn]] void ThrowFor(int error) {
  switch (error) {
    case ENOENT:
      throw FileFailure(FileFault::kNoSuchFile, "no such file");
    case ENOTDIR:
      throw FileFailure(FileFault::kNoSuchFile, "no such file (a part of the path is no folder)");
    case EACCES:
    case EPERM:
      throw FileFailure(FileFault::kPermissionDenied, "permission denied");
    case EISDIR:
      throw FileFailure(FileFault::kIsDirectory, "a directory");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      throw FileFailure(FileFault::kMediumFull, "the medium is full");
    case EPIPE:
      throw FileFailure(FileFault::kPipeClosed, "the reader closed the pipe");
    case EROFS:
      throw FileFailure(FileFault::kPermissionDenied, "a read-only file system");
    case ENAMETOOLONG:
      throw FileFailure(FileFault::kOther, "the name is too long");
    case ELOOP:
      throw FileFailure(FileFault::kOther, "too many links on the way");
    case EIO:
      throw FileFailure(FileFault::kOther, "an input or output error of the device");
    default: {
      std::string words = std::strerror(error);
      if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = char(words[0] - 'A' + 'a');
      throw FileFailure(FileFault::kOther, words);
    }
  }
}

struct stat StatusOf(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) ThrowFor(errno);
  return status;
}

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void KeepStopSignal(int signal) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signal);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousStop[std::size(kStopSignals)];
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
struct sigaction previousIgnored[std::size(kIgnoredSignals)];
std::atomic<bool> stopSignalsInstalled{false};

}  // namespace

PlainFile PlainFile::StandardInput() {
  return PlainFile(STDIN_FILENO, false);
}

PlainFile PlainFile::StandardOutput() {
  return PlainFile(STDOUT_FILENO, false);
}

PlainFile PlainFile::OpenToRead(const std::string& path) {
  int handle;
  do {
    handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) ThrowFor(errno);
  PlainFile file(handle, true);
  if (file.IsDirectory()) ThrowFor(EISDIR);
  return file;
}

PlainFile PlainFile::OpenToWrite(const std::string& path) {
  int handle;
  do {
    handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) ThrowFor(errno);
  return PlainFile(handle, true);
}

std::optional<FileIdentity> PlainFile::IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

PlainFile::PlainFile(PlainFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owned_(std::exchange(other.owned_, false)) {}

PlainFile::~PlainFile() {
  if (owned_ && handle_ >= 0) ::close(handle_);
}

FileIdentity PlainFile::Identity() const {
  const struct stat status = StatusOf(handle_);
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool PlainFile::IsDirectory() const {
  return S_ISDIR(StatusOf(handle_).st_mode);
}

std::optional<uint64_t> PlainFile::RegularSize() const {
  const struct stat status = StatusOf(handle_);
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(status.st_size);
}

Transfer PlainFile::Read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(handle_, buffer, capacity);
    if (count >= 0) return Transfer{static_cast<std::size_t>(count), false};
    if (errno == EINTR) {
      if (caughtSignal.load() != 0) return Transfer{0, true};
      continue;
    }
    ThrowFor(errno);
  }
}

Transfer PlainFile::Write(const char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t written = ::write(handle_, bytes, count);
    if (written > 0) return Transfer{static_cast<std::size_t>(written), false};
    if (written < 0 && errno == EINTR) {
      if (caughtSignal.load() != 0) return Transfer{0, true};
      continue;
    }
    ThrowFor(written == 0 ? ENOSPC : errno);
  }
}

void PlainFile::CutTo(uint64_t length) {
  if (!S_ISREG(StatusOf(handle_).st_mode)) return;
  int result;
  do {
    result = ::ftruncate(handle_, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) ThrowFor(errno);
}

void PlainFile::Close() {
  if (!owned_ || handle_ < 0) return;
  const int handle = std::exchange(handle_, -1);
  // Linux releases the descriptor even when close is interrupted.
  if (::close(handle) != 0 && errno != EINTR) ThrowFor(errno);
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

namespace {

bool WriteAllTo(int handle, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(handle, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void WriteStandardError(std::string_view text) {
  WriteAllTo(STDERR_FILENO, text);
}

bool WriteStandardOutput(std::string_view text) {
  return WriteAllTo(STDOUT_FILENO, text);
}

StopSignals::StopSignals() {
  if (stopSignalsInstalled.exchange(true))
    throw std::logic_error("StopSignals is already installed");
  caughtSignal.store(0);
  struct sigaction keeping {};
  keeping.sa_handler = KeepStopSignal;
  sigemptyset(&keeping.sa_mask);
  keeping.sa_flags = 0;  // no SA_RESTART: a blocked read or write comes back to look at the flag
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &keeping, &previousStop[i]);
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &ignoring, &previousIgnored[i]);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &previousStop[i], nullptr);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &previousIgnored[i], nullptr);
  stopSignalsInstalled.store(false);
}

const std::atomic<int>& StopSignals::caught() {
  return caughtSignal;
}

}  // namespace zorbel
