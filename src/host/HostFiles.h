#pragma once

#include <string>

#include "runtime/FileSystem.h"

namespace zorbel {

// The channel layer's files on POSIX: each call straight through to the host, interrupted calls
// retried. Descriptors are opened close-on-exec and never become the controlling terminal.
// A call that a terminating signal interrupts throws TerminationRequested instead (the
// signal's handler must be HostSignals').
class HostFiles : public FileSystem {
 public:
  Opened OpenForReading(const std::string& path) override;
  Opened OpenForWriting(const std::string& path) override;
  int Create(const std::string& path) override;
  int CutToZero(Handle handle) override;
  Moved Read(Handle handle, char* buffer, std::size_t count) override;
  Moved Write(Handle handle, const char* bytes, std::size_t count) override;
  int Close(Handle handle) override;
  Looked FactsOfPath(const std::string& path) override;
  Looked FactsOfHandle(Handle handle) override;
  std::optional<std::string> CurrentDirectory() override;
};

}  // namespace zorbel
