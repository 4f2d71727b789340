#pragma once

#include <atomic>
#include <string>

#include "platform/FileSystem.h"

namespace zorbel {

// The files of the channel layer and the command line on Windows: Win32's wide calls on the
// UTF-8 paths made UTF-16, handles not inherited by other programs, every error made the seam's
// number (winhost/WindowsErrors.h). A table is opened letting other programs read and write it;
// an output letting them read it only, so that two writers of one file meet as a sharing
// violation (70). Identity is the volume's serial number and the file's index on it; a
// character device or pipe is only ever the same as itself through one handle.
//
// Given the command line's stop flag: an open after a stop throws TerminationRequested, and so
// does a read or write that a stop cancelled (the console's control handler cancels the waiting
// calls of the program's threads). It keeps no other state, so two threads may call it at once.
class WindowsFileSystem : public FileSystem {
 public:
  WindowsFileSystem() = default;
  explicit WindowsFileSystem(const std::atomic<int>* stop) : stop_(stop) {}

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
  // MAX_PATH less the terminating NUL: the limit every Windows program meets by default.
  std::size_t LongestPath() const override;
  PathStyle Paths() const override { return PathStyle::kDrives; }

 private:
  void ThrowIfStopped() const;
  // One ReadFile's or WriteFile's result and count; a call that a stop cancelled throws.
  TransferResult Transferred(bool done, unsigned long count) const;

  const std::atomic<int>* stop_ = nullptr;
};

}  // namespace zorbel
