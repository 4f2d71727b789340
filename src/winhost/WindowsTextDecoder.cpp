#include "winhost/WindowsTextDecoder.h"

#include <windows.h>

#include <string_view>

#include "winhost/WideText.h"

namespace zorbel {
namespace {

// The iconv names that are not "CP" and Windows' number.
struct NamedCodePage {
  std::string_view name;
  unsigned codePage;
};

constexpr NamedCodePage kNamed[] = {
    {"MACINTOSH", 10000},
    {"MAC-CYRILLIC", 10007},
    {"MAC-CENTRALEUROPE", 10029},
};

}  // namespace

unsigned WindowsCodePageOf(const std::string& encoding) {
  for (const NamedCodePage& named : kNamed) {
    if (encoding == named.name) return named.codePage;
  }
  const std::string_view name = encoding;
  if (name.size() < 3 || name.size() > 7 || name.substr(0, 2) != "CP") return 0;
  unsigned number = 0;
  for (const char digit : name.substr(2)) {
    if (digit < '0' || digit > '9') return 0;
    number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number;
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
