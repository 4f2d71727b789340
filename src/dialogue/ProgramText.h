#pragma once

#include <string_view>

#include "version/ProgramVersion.h"

namespace zorbel {

// Row 1, column 63 of the start screen: the name, the version and the year, 15 characters.
inline constexpr std::string_view kTitleBanner = "ZORBEL " ZORBEL_VERSION " " ZORBEL_YEAR;
static_assert(kTitleBanner.size() == 15);

}  // namespace zorbel
