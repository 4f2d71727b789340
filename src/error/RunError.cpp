#include "error/RunError.h"

#include <array>
#include <utility>

namespace zorbel {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 22> kMessages{{
    {error::kIllegalFunctionCall, "Illegal function call"},
    {error::kOverflow, "Overflow"},
    {error::kOutOfMemory, "Out of memory"},
    {error::kOutOfStringSpace, "Out of string space"},
    {error::kDeviceTimeout, "Device timeout"},
    {error::kDeviceFault, "Device fault"},
    {error::kOutOfPaper, "Out of paper"},
    {error::kBadFileNameOrNumber, "Bad file name or number"},
    {error::kFileNotFound, "File not found"},
    {error::kBadFileMode, "Bad file mode"},
    {error::kFileAlreadyOpen, "File already open"},
    {error::kDeviceIoError, "Device I/O error"},
    {error::kDiskFull, "Disk full"},
    {error::kInputPastEndOfFile, "Input past end of file"},
    {error::kBadFileName, "Bad file name"},
    {error::kTooManyFiles, "Too many files"},
    {error::kDeviceUnavailable, "Device unavailable"},
    {error::kPermissionDenied, "Permission denied"},
    {error::kDiskNotReady, "Disk not ready"},
    {error::kDiskMediaError, "Disk-media error"},
    {error::kPathFileAccessError, "Path/File access error"},
    {error::kPathNotFound, "Path not found"},
}};

// FNV-1a over the file name and line: the same statement gives the same place in every run.
uint32_t PlaceOf(const SourcePlace& where) noexcept {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (const char* c = where.file_name(); *c != '\0'; ++c)
    mix(static_cast<unsigned char>(*c));
  for (uint32_t line = where.line(), i = 0; i < 4; ++i, line >>= 8)
    mix(line & 0xFF);
  return hash;
}

}  // namespace

RunError::RunError(int number, SourcePlace where) : number_(number) {
  const uint32_t place = PlaceOf(where);
  segment_ = static_cast<uint16_t>(place >> 16);
  offset_ = static_cast<uint16_t>(place);
}

const char* RunError::what() const noexcept {
  return RunErrorMessage(number_).data();
}

std::string_view RunErrorMessage(int number) noexcept {
  for (const auto& [n, text] : kMessages) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

}  // namespace zorbel
