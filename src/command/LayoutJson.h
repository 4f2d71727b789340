#pragma once

#include <string>
#include <string_view>

#include "command/LineEnd.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout as one JSON object.
std::string LayoutJson(const std::string& tableShown, const TableLayout& layout,
                       LineEnd lineEnd = LineEnd::kCrLf);

// A JSON string literal of any bytes: valid UTF-8 passes, other bytes become U+FFFD.
std::string JsonString(std::string_view bytes);

}  // namespace zorbel
