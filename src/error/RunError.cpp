#include "error/RunError.h"

#include <array>
#include <utility>

namespace zorbel {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 22> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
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
