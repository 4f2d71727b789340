#pragma once

// Host files for the command line: opened by their paths exactly as given, or the standard
// streams; read and written in large blocks. Failures are thrown as FileFailure with the host's
// reason in a few plain words.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorbel {

enum class FileFault {
  kNoSuchFile,
  kPermissionDenied,
  kIsDirectory,
  kMediumFull,
  kPipeClosed,  // the reader of a pipe went away
  kOther,
};

class FileFailure : public std::runtime_error {
 public:
  FileFailure(FileFault fault, const std::string& words)
      : std::runtime_error(words), fault_(fault) {}
  FileFault fault() const noexcept { return fault_; }

 private:
  FileFault fault_;
};

// Which file a handle or a path leads to, whatever the spelling or the links on the way.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What one read or write did: bytes moved, or interrupted by a caught signal before any moved.
struct Transfer {
  std::size_t count = 0;
  bool interrupted = false;
};

// One open file; closed at destruction unless it is a standard stream.
class PlainFile {
 public:
  static PlainFile StandardInput();
  static PlainFile StandardOutput();
  static PlainFile OpenToRead(const std::string& path);
  // Opened for writing, created when missing (mode 0666 less the umask), never cut here: the
  // caller checks the identity first and cuts after.
  static PlainFile OpenToWrite(const std::string& path);
  // The identity of an existing file a path leads to, links followed; nothing when there is
  // none (or it cannot be looked up: the open then tells why).
  static std::optional<FileIdentity> IdentityOf(const std::string& path);

  PlainFile(PlainFile&& other) noexcept;
  PlainFile& operator=(PlainFile&&) = delete;
  PlainFile(const PlainFile&) = delete;
  ~PlainFile();

  FileIdentity Identity() const;
  bool IsDirectory() const;
  // The size of a regular file; nothing for a pipe, a terminal or a device.
  std::optional<uint64_t> RegularSize() const;

  // Up to `capacity` bytes; a count of 0 is the end.
  Transfer Read(char* buffer, std::size_t capacity);
  // Some of the bytes, at least one unless interrupted.
  Transfer Write(const char* bytes, std::size_t count);
  // Cuts a regular file to `length` bytes; other files are left as they are.
  void CutTo(uint64_t length);
  // Closes a named file and reports what the host says then (a full medium shows up here on
  // some file systems).
  void Close();

 private:
  explicit PlainFile(int handle, bool owned) : handle_(handle), owned_(owned) {}

  int handle_;
  bool owned_;
};

// Whether standard error is a terminal: progress is shown only there.
bool StandardErrorIsTerminal();
// Writes every byte to standard error, giving up silently if it cannot.
void WriteStandardError(std::string_view text);
// Writes every byte to standard output; false when it could not.
bool WriteStandardOutput(std::string_view text);

// SIGINT, SIGTERM and SIGHUP are caught while this lives: the first one caught is kept in
// `caught` and interrupts a blocked read or write (they are not restarted). SIGPIPE and SIGXFSZ
// are ignored so that a closed pipe and the file size limit show up as failed writes. One at a
// time per process.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The number of the signal caught, 0 while none was.
  static const std::atomic<int>& caught();
  static constexpr int kPipeSignal = 13;  // SIGPIPE on Linux
};

}  // namespace zorbel
