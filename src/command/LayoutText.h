#pragma once

#include <string>

#include "command/LineEnd.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout as text: the table's facts in one line, then one row a field.
// `lineEnd` ends the lines described.
std::string LayoutText(const std::string& tableShown, const TableLayout& layout,
                       LineEnd lineEnd = LineEnd::kCrLf);

}  // namespace zorbel
