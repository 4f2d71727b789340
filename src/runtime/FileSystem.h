#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zorbel {

// What the channel layer needs of the host's files, in its own terms; the host implements it
// (src/host/HostFiles.h), tests put a stand-in in its place.

// A file's identity on the host: two names or handles with the same identity are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class FileKind {
  kRegular,
  kDirectory,
  kDevice,  // a character device or a FIFO: bytes as they come, no end marker, no cut
  kOther,
};

struct FileFacts {
  FileKind kind = FileKind::kOther;
  FileIdentity identity;
};

// Every call that can fail says so with the host's error number (an errno value); 0 is success.
class FileSystem {
 public:
  using Handle = int;

  struct Opened {
    Handle handle = -1;
    int error = 0;
  };
  struct Moved {
    std::size_t count = 0;  // bytes read or accepted
    int error = 0;
  };
  struct Looked {
    FileFacts facts;
    int error = 0;
  };

  virtual ~FileSystem() = default;

  // An existing file, for reading only.
  virtual Opened OpenForReading(const std::string& path) = 0;
  // An existing file, for writing only, without cutting it.
  virtual Opened OpenForWriting(const std::string& path) = 0;
  // A new empty file with ordinary attributes, closed again at once.
  virtual int Create(const std::string& path) = 0;
  // Cuts the file to zero length.
  virtual int CutToZero(Handle handle) = 0;
  // One host read of up to count bytes; a count of 0 is the end of the data.
  virtual Moved Read(Handle handle, char* buffer, std::size_t count) = 0;
  // One host write; it may accept fewer bytes than handed.
  virtual Moved Write(Handle handle, const char* bytes, std::size_t count) = 0;
  // The handle is gone after the call, whatever it returns.
  virtual int Close(Handle handle) = 0;
  // The facts of the file a path names (links followed) or a handle holds.
  virtual Looked FactsOfPath(const std::string& path) = 0;
  virtual Looked FactsOfHandle(Handle handle) = 0;
  // The current directory, or nothing when the host cannot tell it.
  virtual std::optional<std::string> CurrentDirectory() = 0;
};

// A result of the calls above that reports the host error number.
template <typename Result>
Result Failed(int error) {
  Result result;
  result.error = error;
  return result;
}

}  // namespace zorbel
