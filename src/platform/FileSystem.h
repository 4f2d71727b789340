#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zorbel {

// What the channel layer and the command line need of the host's files, in their own terms; the
// host implements it (src/host/PosixFileSystem.h), tests put a stand-in in its place. Beside it,
// for every host alike: WriteAll (platform/WholeWrite.h), the one loop that writes a whole
// buffer, and OpenForReplacing (platform/ReplacingOpen.h), the one way an output is opened.

// A file's identity on the host: two names or handles with the same identity are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// How the host spells a complete path: one tree from "/" (POSIX: a typed drive prefix names
// nothing), or drives ("C:\\dir\\file", Windows).
enum class PathStyle { kOneTree, kDrives };

enum class FileKind {
  kRegular,
  kDirectory,
  kDevice,  // a character device or a FIFO: bytes as they come, no end marker, no cut
  kOther,
};

struct FileFacts {
  FileKind kind = FileKind::kOther;
  FileIdentity identity;
  std::uint64_t size = 0;  // the bytes of a regular file; 0 for any other kind
};

// Every call that can fail says so with the host's error number (an errno value); 0 is success.
class FileSystem {
 public:
  // Wide enough for a POSIX descriptor and a Win32 HANDLE alike; a negative one is none.
  using Handle = std::intptr_t;

  struct OpenResult {
    Handle handle = -1;
    int error = 0;
  };
  struct TransferResult {
    std::size_t count = 0;  // bytes read or accepted
    int error = 0;
  };
  struct FactsResult {
    FileFacts facts;
    int error = 0;
  };
  struct PositionResult {
    std::uint64_t offset = 0;
    int error = 0;
  };

  virtual ~FileSystem() = default;

  // An existing file, for reading only.
  virtual OpenResult OpenForReading(const std::string& path) = 0;
  // An existing file, for writing only, without cutting it.
  virtual OpenResult OpenForWriting(const std::string& path) = 0;
  // A new empty file with ordinary attributes, closed again at once.
  virtual int Create(const std::string& path) = 0;
  // Cuts the file to the given length.
  virtual int CutTo(Handle handle, std::uint64_t length) = 0;
  // One host read of up to count bytes; a count of 0 is the end of the data.
  virtual TransferResult Read(Handle handle, char* buffer, std::size_t count) = 0;
  // One host write; it may accept fewer bytes than handed. `kind` is what the caller found the
  // handle to hold when it opened it: a write to anything but a regular file may wait for a
  // reader, and the host may then take fewer bytes so as to stay woken by a stop.
  virtual TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                               FileKind kind) = 0;
  // One host write to a handle that is no regular file, waiting at most `limit` for it to take
  // bytes, whether or not a stop was asked for: ETIMEDOUT when it took none in time. For the
  // rest of a line after a stop.
  virtual TransferResult WriteWithin(Handle handle, const char* bytes, std::size_t count,
                                     std::chrono::milliseconds limit) = 0;
  // Where the next write to the handle lands: the end of the file for one opened to append.
  virtual PositionResult NextWriteAt(Handle handle) = 0;
  // The handle is gone after the call, whatever it returns.
  virtual int Close(Handle handle) = 0;
  // The facts of the file a path names (links followed) or a handle holds.
  virtual FactsResult FactsOfPath(const std::string& path) = 0;
  virtual FactsResult FactsOfHandle(Handle handle) = 0;
  // The current directory, or nothing when the host cannot tell it.
  virtual std::optional<std::string> CurrentDirectory() = 0;
  // The longest complete path the host takes, in bytes.
  virtual std::size_t LongestPath() const = 0;
  virtual PathStyle Paths() const = 0;
};

// A host handle, closed quietly when its owner goes unless closed before; a borrowed one (a
// standard stream) is never closed here.
class OwnedHandle {
 public:
  OwnedHandle(FileSystem& files, FileSystem::Handle handle, bool borrowed = false)
      : files_(&files), handle_(handle), borrowed_(borrowed) {}
  OwnedHandle(OwnedHandle&& other) noexcept
      : files_(other.files_),
        handle_(std::exchange(other.handle_, -1)),
        borrowed_(other.borrowed_) {}
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  ~OwnedHandle() {
    if (IsOpen() && !borrowed_) files_->Close(handle_);
  }

  FileSystem::Handle get() const { return handle_; }
  bool IsOpen() const { return handle_ >= 0; }
  // The host's error number; the handle is gone either way.
  int Close() {
    const FileSystem::Handle handle = std::exchange(handle_, -1);
    return borrowed_ ? 0 : files_->Close(handle);
  }

 private:
  FileSystem* files_;
  FileSystem::Handle handle_;
  bool borrowed_;
};

// A result of the calls above that reports the host error number.
template <typename Result>
Result Failed(int error) {
  Result result;
  result.error = error;
  return result;
}

}  // namespace zorbel
