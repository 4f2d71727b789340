#pragma once

// The flag byte that begins every record (a blank, or an asterisk for a deleted one: see
// RecordRules.h) as the first column of lines that keep it.

#include <string_view>

#include "table/TableLayout.h"

namespace zorbel {

// What the layout calls the flag where a line begins with it: no dBASE field name begins with
// an underscore.
inline constexpr std::string_view kFlagFieldName = "_DELETED";

// The layout of lines that begin with their record's flag byte: the flag a one-column field
// before the others, every column after it one further on, the warnings' columns too.
void ShowFlagFirst(TableLayout& layout);

}  // namespace zorbel
