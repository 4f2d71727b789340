#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string_view>

namespace zorbel {

// Where a statement raised an error: its file and line. Where the compiler cannot serve the
// standard library's SourcePlace (clang 14 with libstdc++ 12, the fuzzing build), the
// builtins both compilers share stand in.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
class SourcePlace {
 public:
  static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
    return SourcePlace(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr SourcePlace(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};
#endif

// A numbered run-time error. Every failing operation throws one; the error trap decides what the
// user sees. The place where it was raised is kept for the fatal report's locator.
class RunError : public std::exception {
 public:
  explicit RunError(int number, SourcePlace where = SourcePlace::current());

  int number() const noexcept { return number_; }
  const char* what() const noexcept override;

  // Two 16-bit figures that identify the raising statement, stable for one build.
  uint16_t segment() const noexcept { return segment_; }
  uint16_t offset() const noexcept { return offset_; }

 private:
  int number_;
  uint16_t segment_;
  uint16_t offset_;
};

// The message text of a run-time error number; "Unprintable error" for a number without one.
std::string_view RunErrorMessage(int number) noexcept;

// The numbers the program raises, by name.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

}  // namespace zorbel
