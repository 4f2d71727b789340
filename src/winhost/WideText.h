#pragma once

#include <string>
#include <string_view>

namespace zorbel {

// UTF-8, the layers' text, and UTF-16, what Win32's wide calls take and give. A sequence that
// is not well formed becomes U+FFFD, as Windows converts it.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace zorbel
