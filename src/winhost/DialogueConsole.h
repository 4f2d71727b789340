#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zorbel {

// Why the dialogue cannot start on these standard handles, as the line to print, or nothing: a
// standard input or output the program was started without, or a console window smaller than
// 80 x 25.
std::optional<std::string> DialogueStartRefused(HANDLE input, HANDLE output);

// Whether a standard handle is one the program was started with.
bool IsStandardHandleGiven(HANDLE handle);

// All of `bytes` to a file or pipe, as they are (standard output and error are binary); what the
// handle refuses is dropped. To a console, UTF-8 text is written as its characters.
void WriteWholeTo(HANDLE handle, std::string_view bytes);

}  // namespace zorbel
