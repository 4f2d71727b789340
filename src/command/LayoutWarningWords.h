#pragma once

// The words of what the layout hands up: its warnings and its failure. Standard error, the
// JSON form and the conversion's own failures use them alike.

#include <string>
#include <string_view>
#include <vector>

#include "table/LayoutWarning.h"
#include "table/TableLayout.h"

namespace zorbel {

// The words for a record length of 0, the conversion's and the layout's.
inline constexpr std::string_view kRecordLengthZero =
    "the record length field is 0: a record holds at least its flag byte";

std::string WarningWords(const LayoutWarning& warning);
std::vector<std::string> WarningsWords(const std::vector<LayoutWarning>& warnings);

std::string FailureWords(const LayoutFailure& failure);

}  // namespace zorbel
