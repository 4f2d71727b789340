#pragma once

#include <string>

#include "command/LineEnd.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout as a COBOL copybook in fixed form (columns 8 to 72), for a program that reads the
// converted file as ORGANIZATION SEQUENTIAL: one level-01 record named after the table, a
// level-05 PIC X item for each field in the order of its columns, FILLER for columns no field
// fills and for the line end, a comment with each field's dBASE type, length and decimals. A
// line of no byte has no record: the caller refuses it.
std::string LayoutCopybook(const std::string& tableShown, const TableLayout& layout,
                           LineEnd lineEnd);

}  // namespace zorbel
