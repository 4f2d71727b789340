#pragma once

#include <optional>
#include <string_view>

namespace zorbel {

// The one item of a typed line: blanks (space, tab, line feed) around it are skipped; a quoted
// item runs to the next double quote or the end of the line and is taken exactly; an unquoted
// item runs to the first comma or the end, less its trailing spaces. Anything but blanks after
// the item refuses the line: then the result is empty. The item is a view into the line.
std::optional<std::string_view> LineScan(std::string_view line);

}  // namespace zorbel
