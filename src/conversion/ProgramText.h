/*
 * Holds the fixed texts of the program: the start screen's banner and the answers to --version and
 * --help.
 */
#pragma once

#include <string_view>

namespace zorbel {

// Row 1, column 63 of the start screen: the name and the year, 15 characters.
inline constexpr std::string_view kTitleBanner = "ZORBEL 1.0 2026";
// From column 63, 15 characters end at column 77; a banner of another length stops the build.
static_assert(kTitleBanner.size() == 15);

// Carries its own newline, because RunCommandLine prints it unchanged.
inline constexpr std::string_view kVersionText = "zorbel 1.0\n";

inline constexpr std::string_view kHelpText =
    "Usage: zorbel\n"
    "Converts a dBASE table (.DBF) into a fixed-length text file: every record, without its\n"
    "deletion flag, becomes one line of its stored bytes ended by CR LF.\n"
    "zorbel asks for the table's name and the new file's name on an 80 x 25 screen.\n"
    "Press any key to stop a conversion, Ctrl+C at a prompt to cancel.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace zorbel
