#include "table/CodePages.h"

#include <algorithm>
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

std::optional<int> CodePageOf(uint8_t languageDriver) {
  for (const CodePageRow& row : kCodePages) {
    if (std::find(row.drivers.begin(), row.drivers.end(), languageDriver) != row.drivers.end()) {
      return row.codePage;
    }
  }
  return std::nullopt;
}

}  // namespace zorbel
