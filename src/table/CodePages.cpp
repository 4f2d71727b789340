#include "table/CodePages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>

namespace zorbel {
namespace {

struct CodePageRow {
  int codePage;
  const char* encoding;  // iconv's name; null where the C library has none
  std::initializer_list<uint8_t> drivers;
};

const CodePageRow kCodePages[] = {
    {437, "CP437", {0x01, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x18, 0x19, 0x1B}},
    {850, "CP850", {0x02, 0x0A, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x1A, 0x1D, 0x25, 0x37}},
    {1252, "CP1252", {0x03, 0x57, 0x58, 0x59}},
    {10000, "MACINTOSH", {0x04}},
    {865, "CP865", {0x08, 0x17, 0x66}},
    {932, "CP932", {0x13, 0x7B}},
    {863, "CP863", {0x1C, 0x6C}},
    {852, "CP852", {0x1F, 0x22, 0x23, 0x40, 0x64, 0x87}},
    {860, "CP860", {0x24}},
    {866, "CP866", {0x26, 0x65}},
    {936, "CP936", {0x4D, 0x7A}},
    {949, "CP949", {0x4E, 0x79}},
    {950, "CP950", {0x4F, 0x78}},
    {874, "CP874", {0x50, 0x7C}},
    {861, "CP861", {0x67}},
    {737, "CP737", {0x6A, 0x86}},
    {857, "CP857", {0x6B, 0x88}},
    {1255, "CP1255", {0x7D}},
    {1256, "CP1256", {0x7E}},
    {10007, "MAC-CYRILLIC", {0x96}},
    {10029, "MAC-CENTRALEUROPE", {0x97}},
    {10006, nullptr, {0x98}},  // Mac Greek: glibc's iconv has no such table
    {1250, "CP1250", {0xC8}},
    {1251, "CP1251", {0xC9}},
    {1254, "CP1254", {0xCA}},
    {1253, "CP1253", {0xCB}},
    {1257, "CP1257", {0xCC}},
};

// Code pages no driver byte gives that a name or a number reaches, by Windows's numbers.
const struct {
  int codePage;
  const char* encoding;
} kOtherCodePages[] = {
    {65001, "UTF-8"},      {20866, "KOI8-R"},      {21866, "KOI8-U"},      {20127, "ASCII"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

// What may come before a code page's number: "1252", "CP1252", "windows-1252", "ANSI 1252".
constexpr std::string_view kNumberPrefixes[] = {"", "CP", "WINDOWS", "ANSI", "OEM", "IBM", "MS"};

bool IsBlankOrLineEnd(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A number of up to five digits and nothing else.
std::optional<int> NumberIn(std::string_view digits) {
  int value = 0;
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

void DropSeparator(std::string_view& rest) {
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '_' || rest.front() == ' '))
    rest.remove_prefix(1);
}

NamedCodePage Numbered(int codePage) {
  for (const CodePageRow& row : kCodePages) {
    if (row.codePage == codePage) return {codePage, EncodingOf(codePage)};
  }
  for (const auto& row : kOtherCodePages) {
    if (row.codePage == codePage) return {codePage, row.encoding};
  }
  // The C library knows the DOS and Windows code pages it has by this name.
  return {codePage, "CP" + std::to_string(codePage)};
}

// ISO 8859 by its name ("ISO-8859-1", "ISO8859_1") or as shapefile writers number it ("88591",
// "8859-1").
std::optional<NamedCodePage> IsoNamed(std::string_view upper) {
  if (upper.starts_with("ISO")) {
    upper.remove_prefix(3);
    DropSeparator(upper);
  }
  if (!upper.starts_with("8859")) return std::nullopt;
  upper.remove_prefix(4);
  DropSeparator(upper);
  const std::optional<int> part = NumberIn(upper);
  if (!part || *part < 1 || *part > 16) return std::nullopt;
  const std::string encoding = "ISO-8859-" + std::to_string(*part);
  for (const auto& row : kOtherCodePages) {
    if (row.encoding == encoding) return NamedCodePage{row.codePage, encoding};
  }
  return NamedCodePage{std::nullopt, encoding};
}

bool IsEncodingName(std::string_view name) {
  return name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
                  c == ':';
         });
}

}  // namespace

std::vector<int> KnownCodePages() {
  std::vector<int> codePages;
  for (const CodePageRow& row : kCodePages)
    codePages.push_back(row.codePage);
  return codePages;
}

std::optional<std::string> EncodingOf(int codePage) {
  for (const CodePageRow& row : kCodePages) {
    if (row.codePage == codePage && row.encoding != nullptr) return row.encoding;
  }
  return std::nullopt;
}

std::optional<int> CodePageOfEncoding(std::string_view encoding) {
  if (const auto named = CodePageNamed(encoding); named && named->codePage) return named->codePage;
  const std::string upper = Upper(encoding);
  for (const CodePageRow& row : kCodePages) {
    if (row.encoding != nullptr && upper == row.encoding) return row.codePage;
  }
  for (const auto& row : kOtherCodePages) {
    if (upper == row.encoding) return row.codePage;
  }
  return std::nullopt;
}

std::optional<int> CodePageOf(uint8_t languageDriver) {
  for (const CodePageRow& row : kCodePages) {
    if (std::find(row.drivers.begin(), row.drivers.end(), languageDriver) != row.drivers.end()) {
      return row.codePage;
    }
  }
  return std::nullopt;
}

std::string_view TrimmedName(std::string_view name) {
  if (name.starts_with("\xEF\xBB\xBF")) name.remove_prefix(3);
  while (!name.empty() && IsBlankOrLineEnd(name.front()))
    name.remove_prefix(1);
  while (!name.empty() && IsBlankOrLineEnd(name.back()))
    name.remove_suffix(1);
  return name;
}

std::optional<NamedCodePage> CodePageNamed(std::string_view name) {
  const std::string_view trimmed = TrimmedName(name);
  const std::string upper = Upper(trimmed);
  if (upper.empty()) return std::nullopt;
  if (upper == "UTF-8" || upper == "UTF8") return Numbered(65001);
  if (upper.starts_with("LDID/")) {
    const std::optional<int> driver = NumberIn(std::string_view(upper).substr(5));
    if (!driver || *driver > 0xFF) return std::nullopt;
    const std::optional<int> codePage = CodePageOf(static_cast<uint8_t>(*driver));
    if (!codePage) return std::nullopt;
    return Numbered(*codePage);
  }
  if (const auto iso = IsoNamed(upper)) return iso;
  for (const std::string_view prefix : kNumberPrefixes) {
    if (!upper.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(upper).substr(prefix.size());
    if (!prefix.empty()) DropSeparator(rest);
    if (const std::optional<int> number = NumberIn(rest); number && *number > 0)
      return Numbered(*number);
  }
  if (IsEncodingName(trimmed)) return NamedCodePage{std::nullopt, std::string(trimmed)};
  return std::nullopt;
}

bool KnownHere(const NamedCodePage& named, const TextDecoder& decoder) {
  if (named.encoding) return decoder.ToUtf8(*named.encoding, "").has_value();
  const std::vector<int> known = KnownCodePages();
  return named.codePage && std::find(known.begin(), known.end(), *named.codePage) != known.end();
}

}  // namespace zorbel
