#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace zorbel {

// True for the reserved device names: "KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:", "LPT1:",
// "LPT2:", "LPT3:", "PIPE:" in any letter case, with anything after the colon.
bool IsDeviceName(std::string_view name) noexcept;

// The host's complete path (UTF-8) for a typed name (code page 437). "/" and "\" both separate
// parts; a drive prefix "C:" is accepted, and ignored in one tree; a relative name is completed
// with the current directory, asked for only then; "." and ".." are resolved by text; case is
// kept. With drives the path is "C:\dir\file": a name without a drive is on the current
// directory's, and a relative name on another drive starts at that drive's root (the host keeps
// no current directory per drive for the program). Throws RunError 68 when the current directory
// cannot be had, 64 for a bad name or a path longer than `longestPath` bytes, the host's limit.
std::string FormCompletePath(std::string_view name,
                             const std::function<std::optional<std::string>()>& currentDirectory,
                             std::size_t longestPath, PathStyle style = PathStyle::kOneTree);

// The directory part of a complete path of either style ("/" or "C:\" for a file in the root).
std::string DirectoryOf(const std::string& completePath);

}  // namespace zorbel
