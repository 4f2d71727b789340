#include "input/LineScan.h"

namespace zorbel {
namespace {

constexpr char kQuote = '"';
constexpr char kItemSeparator = ',';

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && IsBlank(line[at]))
    ++at;
  return at;
}

}  // namespace

std::optional<std::string_view> LineScan(std::string_view line) {
  std::size_t at = SkipBlanks(line, 0);
  std::string_view item;
  if (at < line.size() && line[at] == kQuote) {
    const std::size_t close = line.find(kQuote, at + 1);
    if (close == std::string_view::npos) {
      item = line.substr(at + 1);
      at = line.size();
    } else {
      item = line.substr(at + 1, close - at - 1);
      at = close + 1;
    }
  } else {
    std::size_t end = line.find(kItemSeparator, at);
    if (end == std::string_view::npos) end = line.size();
    item = line.substr(at, end - at);
    // Spaces only: a tab or line feed before the comma stays part of the item.
    while (!item.empty() && item.back() == ' ')
      item.remove_suffix(1);
    at = end;
  }
  if (SkipBlanks(line, at) != line.size()) return std::nullopt;
  return item;
}

}  // namespace zorbel
