#include "winhost/WindowsTextDecoder.h"

#include <windows.h>

#include <string_view>

#include "table/CodePages.h"
#include "winhost/WideText.h"

namespace zorbel {

unsigned WindowsCodePageOf(const std::string& encoding) {
  return static_cast<unsigned>(CodePageOfEncoding(encoding).value_or(0));
}

std::optional<std::string> WindowsTextDecoder::ToUtf8(const std::string& encoding,
                                                      std::string_view bytes) const {
  const unsigned codePage = WindowsCodePageOf(encoding);
  if (codePage == 0 || !::IsValidCodePage(codePage)) return std::nullopt;
  if (bytes.empty()) return std::string();
  const int length = static_cast<int>(bytes.size());
  const int needed =
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), needed);
  return Utf8FromWide(wide);
}

}  // namespace zorbel
