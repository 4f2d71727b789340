#include "host/HostFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace zorbel {
namespace {

template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace

int HostFiles::Open(const std::string& path, int flags, mode_t permissions) {
  return RetryInterrupted([&] { return ::open(path.c_str(), flags, permissions); });
}

ssize_t HostFiles::Read(int handle, void* buffer, size_t count) {
  return RetryInterrupted([&] { return ::read(handle, buffer, count); });
}

ssize_t HostFiles::Write(int handle, const void* buffer, size_t count) {
  return RetryInterrupted([&] { return ::write(handle, buffer, count); });
}

int HostFiles::CutToZero(int handle) {
  return RetryInterrupted([&] { return ::ftruncate(handle, 0); });
}

int HostFiles::Close(int handle) {
  // Linux releases the descriptor even when close is interrupted; closing again could hit a
  // descriptor another open has reused, so EINTR counts as done.
  if (::close(handle) == -1 && errno != EINTR) return -1;
  return 0;
}

int HostFiles::Status(const std::string& path, struct stat& status) {
  return RetryInterrupted([&] { return ::stat(path.c_str(), &status); });
}

int HostFiles::HandleStatus(int handle, struct stat& status) {
  return RetryInterrupted([&] { return ::fstat(handle, &status); });
}

std::optional<std::string> HostFiles::CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

HostFiles& RealHostFiles() {
  static HostFiles host;
  return host;
}

}  // namespace zorbel
