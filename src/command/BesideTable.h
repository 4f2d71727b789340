#pragma once

// The files that readers of a table keep beside it under its name: the code page file of
// shapefile writers (TABLE.cpg) and the memo file. Found through the file seam, in any case of
// their extension.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "table/CodePageChoice.h"
#include "table/TableLayout.h"

namespace zorbel {

// The table's name with the extension in place of its own (or after it, where it has none),
// the extension in the case of the table's own first, then in every other case: T.DBF looks
// for T.CPG before t.cpg's spellings. With drives, `\` and a drive's colon end a folder too.
std::vector<std::string> NamesBeside(const std::string& tablePath, std::string_view extension,
                                     PathStyle style = PathStyle::kOneTree);

// The first of the names beside the table, by each extension in turn, that is a regular file.
std::optional<std::string> FindBeside(const std::string& tablePath,
                                      std::span<const std::string_view> extensions,
                                      FileSystem& files);

// What names the code page of the table `tablePath` names ("-": standard input, beside which
// nothing lies) besides its language driver: its .cpg and the option's value.
CodePageGiven CodePageGivenFor(const std::string& tablePath,
                               const std::optional<std::string>& option, FileSystem& files);

// The memo file of a table that has memo fields; nothing for one without.
std::optional<MemoFile> MemoFileFor(const std::string& tablePath, const TableLayout& layout,
                                    FileSystem& files);

}  // namespace zorbel
