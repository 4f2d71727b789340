#pragma once

#include <optional>
#include <string_view>

namespace zorbel {

// What ends each converted line: CR LF as the dialogue writes, LF for Unix receivers, nothing
// for receivers that take bare fixed-length records.
enum class LineEnd { kCrLf, kLf, kNone };

struct LineEndName {
  LineEnd end;
  std::string_view option;  // the value of --line-end
  std::string_view bytes;
  std::string_view words;  // as messages name it
};

inline constexpr LineEndName kLineEnds[] = {
    {LineEnd::kCrLf, "crlf", "\r\n", "CR LF"},
    {LineEnd::kLf, "lf", "\n", "LF"},
    {LineEnd::kNone, "none", "", ""},
};

constexpr const LineEndName& NameOf(LineEnd end) {
  return kLineEnds[static_cast<int>(end)];
}

constexpr std::optional<LineEnd> LineEndOfOption(std::string_view value) {
  for (const LineEndName& name : kLineEnds) {
    if (name.option == value) return name.end;
  }
  return std::nullopt;
}

}  // namespace zorbel
