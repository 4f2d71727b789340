#pragma once

#include <string>

#include "table/TableLayout.h"

namespace zorbel {

// The layout as text: the table's facts in one line, then one row a field.
std::string LayoutText(const std::string& tableShown, const TableLayout& layout);

}  // namespace zorbel
