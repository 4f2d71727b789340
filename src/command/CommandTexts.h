#pragma once

#include <string_view>

#include "version/ProgramVersion.h"

namespace zorbel {

// As GNU tools give it: the name and version, the copyright, the license in one line.
inline constexpr std::string_view kVersionText =
    // clang-format off
    "zorbel " ZORBEL_VERSION "\n"
    "Copyright (C) " ZORBEL_YEAR " The zorbel developers\n"
    // clang-format on
    "License MIT <https://opensource.org/licenses/MIT>: free to use, change and share; "
    "no warranty.\n";

// --help's text around its option lines, which the option table makes; every line under 80
// characters, so that it never wraps on an 80-column terminal.
inline constexpr std::string_view kHelpUsage =
    "Usage: zorbel\n"
    "       zorbel [OPTION]... TABLE OUTPUT\n"
    "       zorbel --layout [--json|--csv|--copybook] [OPTION]... TABLE...\n"
    "       zorbel --help | --version\n"
    "\n"
    "Converts a dBASE table (.DBF) into a fixed-length text file: every record,\n"
    "without its deletion flag, becomes one line of its stored bytes ended by CR LF.\n"
    "With no arguments zorbel asks for the two names on an 80 x 25 screen (any key\n"
    "stops a conversion, Ctrl+C at a prompt cancels). With TABLE and OUTPUT it\n"
    "converts without it, replacing OUTPUT; '-' names standard input or output.\n";
inline constexpr std::string_view kHelpClosing =
    "Exit status: 0 done, 1 a failure, 2 a usage error, 128+n ended by signal n.\n"
    "Long options take any unique prefix (--skip, --lay). The manual: man zorbel\n";

}  // namespace zorbel
