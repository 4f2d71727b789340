#pragma once

#include <string>

#include "table/TableLayout.h"

namespace zorbel {

// The layout as a schema csvkit reads as it is (in2csv -f fixed -s): the header
// column,start,length,type,decimals and one row a field, start 1-based.
std::string LayoutCsv(const TableLayout& layout);

}  // namespace zorbel
