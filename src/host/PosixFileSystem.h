#pragma once

#include <string>
#include <string_view>

#include "error/TerminationRequested.h"
#include "platform/FileSystem.h"

namespace zorbel {

// The files of the channel layer and the command line on POSIX: each call straight through to
// the host, interrupted calls retried. Descriptors are opened close-on-exec and never become the
// controlling terminal. A call that a terminating signal interrupts throws TerminationRequested
// instead (the signal's handler must be HostSignals').
//
// Given the read end of HostSignals' pipe, a read or write first waits in poll for its handle or
// that pipe, so that a signal landing just before the call cannot leave it blocked: when only
// the pipe is ready and a termination was requested, TerminationRequested. A handle that is
// ready goes through even then. Writes to a handle other than a regular file are then cut to
// what a ready pipe takes without waiting, and an open after the request throws at once.
// It keeps no state but the pipe's number, so that two threads may call it at once.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  explicit PosixFileSystem(int signalFd) : signalFd_(signalFd) {}

  OpenResult OpenForReading(const std::string& path) override;
  OpenResult OpenForWriting(const std::string& path) override;
  int Create(const std::string& path) override;
  int CutTo(Handle handle, std::uint64_t length) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t count) override;
  TransferResult Write(Handle handle, const char* bytes, std::size_t count, FileKind kind) override;
  TransferResult WriteWithin(Handle handle, const char* bytes, std::size_t count,
                             std::chrono::milliseconds limit) override;
  PositionResult NextWriteAt(Handle handle) override;
  int Close(Handle handle) override;
  FactsResult FactsOfPath(const std::string& path) override;
  FactsResult FactsOfHandle(Handle handle) override;
  std::optional<std::string> CurrentDirectory() override;
  // PATH_MAX less the terminating NUL.
  std::size_t LongestPath() const override;
  PathStyle Paths() const override { return PathStyle::kOneTree; }

 private:
  // Returns once the handle is ready for the events; with no signal pipe at once.
  void WaitUntilReady(Handle handle, short events);

  int signalFd_ = -1;
};

// The error number the file seam reports for a POSIX one: the seam knows the numbers of the C++
// standard's <cerrno>, so a full quota is a full medium (ENOSPC).
int SeamErrorNumber(int posixError) noexcept;

// Every byte to the handle through the files, so that a stream nobody reads never holds the
// program past a stop: a stop signal that comes while it waits throws TerminationRequested. Once
// a stop was requested before the call, only what the handle takes without waiting goes out
// (without the signal pipe: until the keyboard reader's next interruption), and the rest is
// dropped. Any failure of the handle drops the rest quietly. For the command line's messages on
// standard error, and the dialogue's notice and last screen.
void WriteUnlessStopped(PosixFileSystem& files, FileSystem::Handle handle, std::string_view text);

// Every byte to a descriptor, interrupted writes retried; gives up quietly when the host takes
// no more. For the program's own messages on the standard streams.
void WriteWhole(int fd, std::string_view text);

// One write(2) to a descriptor that is no handle of the files, told as theirs are: the one
// write that WriteAll loops over.
struct DescriptorWrite {
  int fd;
  FileSystem::TransferResult operator()(const char* bytes, std::size_t count) const;
};

}  // namespace zorbel
