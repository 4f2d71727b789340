#include "runtime/support/FaultyHostFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace zorbel {
namespace {

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

int FaultyHostFiles::Open(const std::string& path, int flags, mode_t permissions) {
  const int error = (flags & O_CREAT) != 0 ? createError : openError;
  if (error != 0) return Fail(error);
  return HostFiles::Open(path, flags, permissions);
}

ssize_t FaultyHostFiles::Read(int handle, void* buffer, size_t count) {
  reads.push_back(count);
  if (readError != 0) return Fail(readError);
  return HostFiles::Read(handle, buffer, count);
}

ssize_t FaultyHostFiles::Write(int handle, const void* buffer, size_t count) {
  writes.push_back(count);
  if (writeError != 0) return Fail(writeError);
  return HostFiles::Write(handle, buffer, std::min(count, writeAccepts.value_or(count)));
}

int FaultyHostFiles::CutToZero(int handle) {
  if (cutError != 0) return Fail(cutError);
  return HostFiles::CutToZero(handle);
}

int FaultyHostFiles::Close(int handle) {
  ++closes;
  const int result = HostFiles::Close(handle);
  if (closeErrors.empty()) return result;
  const int error = closeErrors.front();
  closeErrors.pop_front();
  return error != 0 ? Fail(error) : result;
}

int FaultyHostFiles::HandleStatus(int handle, struct stat& status) {
  if (statusError != 0) return Fail(statusError);
  return HostFiles::HandleStatus(handle, status);
}

}  // namespace zorbel
