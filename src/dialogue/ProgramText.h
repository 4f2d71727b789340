#pragma once

#include <string_view>

namespace zorbel {

// Row 1, column 63 of the start screen: the name and the year, 15 characters.
inline constexpr std::string_view kTitleBanner = "ZORBEL 1.0 2026";
static_assert(kTitleBanner.size() == 15);

}  // namespace zorbel
