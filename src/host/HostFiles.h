#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace zorbel {

// The POSIX calls the channel layer makes, behind one small interface so that tests can make a
// call fail where no real mechanism exists (running as root, a read-only file is still writable).
// Each call follows the POSIX convention: -1 with errno set on failure. EINTR is already retried.
class HostFiles {
 public:
  virtual ~HostFiles() = default;

  virtual int Open(const std::string& path, int flags, mode_t permissions);
  virtual ssize_t Read(int handle, void* buffer, size_t count);
  virtual ssize_t Write(int handle, const void* buffer, size_t count);
  virtual int CutToZero(int handle);
  virtual int Close(int handle);
  virtual int Status(const std::string& path, struct stat& status);
  virtual int HandleStatus(int handle, struct stat& status);
  // The current directory, or nothing (errno set) when the host cannot tell it.
  virtual std::optional<std::string> CurrentDirectory();
};

// The real host: the calls above, straight through.
HostFiles& RealHostFiles();

}  // namespace zorbel
