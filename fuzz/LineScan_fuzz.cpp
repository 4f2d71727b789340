// Any typed line through the line scan: no crash; the item is a part of the line, without the
// blanks around it; an unquoted item holds no comma and ends in no space, a quoted one holds no
// quote; a refused line has something other than blanks after its item.

#include "FuzzCheck.h"
#include "input/LineScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string_view> item = LineScan(line);
  if (!item) {
    Require(line.find_first_not_of(" \t\n") != std::string_view::npos,
            "a line of blanks only is an empty item, never refused");
    return 0;
  }
  Require(item->empty() || (item->data() >= line.data() &&
                            item->data() + item->size() <= line.data() + line.size()),
          "the item is a part of the line");
  const std::size_t start =
      item->empty() ? 0 : static_cast<std::size_t>(item->data() - line.data());
  const std::size_t firstNonBlank = line.find_first_not_of(" \t\n");
  const bool quoted = firstNonBlank != std::string_view::npos && line[firstNonBlank] == '"';
  if (quoted) {
    Require(item->find('"') == std::string_view::npos, "a quoted item holds no quote");
    if (!item->empty()) Require(start == firstNonBlank + 1, "a quoted item starts after its quote");
  } else {
    Require(item->find(',') == std::string_view::npos, "an unquoted item holds no comma");
    Require(item->empty() || item->back() != ' ', "an unquoted item ends in no space");
    if (!item->empty())
      Require(start == firstNonBlank, "an unquoted item starts at its first non-blank");
    const std::size_t after = start + item->size();
    Require(line.find_first_not_of(" \t\n", after) == std::string_view::npos,
            "nothing but blanks follows an accepted unquoted item");
  }
  return 0;
}
