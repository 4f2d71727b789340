#pragma once

#include <string_view>

namespace zorbel {

// Whether an upper-case word is reserved in COBOL, in any dialect a copybook may meet.
bool IsCobolReservedWord(std::string_view word);

}  // namespace zorbel
