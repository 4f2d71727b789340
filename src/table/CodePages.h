#pragma once

// The code pages a table's language driver byte (byte 29) names, and the names people and
// shapefile writers give code pages by.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextDecoder.h"

namespace zorbel {

// The code page of a language driver byte.
std::optional<int> CodePageOf(uint8_t languageDriver);

// Every code page a language driver byte can give, and the name iconv(1) knows it by (nothing
// where the C library has none).
std::vector<int> KnownCodePages();
std::optional<std::string> EncodingOf(int codePage);
// The other way: Windows' number of the code page iconv calls `encoding` (CP1252, UTF-8,
// MACINTOSH, KOI8-R, ISO-8859-1 ...), in any case; nothing for a name no table here gives.
std::optional<int> CodePageOfEncoding(std::string_view encoding);

// A code page as a name gives it: its number where it has one, and iconv's name for it.
struct NamedCodePage {
  std::optional<int> codePage;
  std::optional<std::string> encoding;

  bool operator==(const NamedCodePage&) const = default;
};

// The code page a name gives, in any case and with blanks and line ends around it: a number
// ("1252", "65001"), one after a prefix ("CP1252", "windows-1252", "ANSI 1252", "OEM 437"),
// UTF-8, ISO 8859 by its name or by the shapefile writers' numbers ("88591"), a language driver
// ("LDID/87"), or any other name of letters, digits and - _ . :, taken as iconv's. Nothing for
// a name of none of these forms.
std::optional<NamedCodePage> CodePageNamed(std::string_view name);
// The name as CodePageNamed reads it: without the blanks, line ends, NULs and byte order mark
// that editors and writers put around it.
std::string_view TrimmedName(std::string_view name);

// Whether the host can decode text of the code page, or knows it without decoding it (Mac
// Greek): a name iconv does not know is of no use.
bool KnownHere(const NamedCodePage& named, const TextDecoder& decoder);

}  // namespace zorbel
