#include "table/TableFormats.h"

#include <algorithm>
#include <iterator>

namespace zorbel {
namespace {

constexpr TableFormat kFormats[] = {
    {0x02, "FoxBASE", &kDbase3Form},
    {0xFB, "FoxBASE", &kDbase3Form},
    {0x03, "dBASE III", &kDbase3Form},
    {0x83, "dBASE III with memo", &kDbase3Form},
    {0x43, "dBASE IV SQL table", &kDbase3Form},
    {0x63, "dBASE IV SQL system", &kDbase3Form},
    {0x8B, "dBASE IV with memo", &kDbase3Form},
    {0xCB, "dBASE IV SQL table with memo", &kDbase3Form},
    {0x05, "dBASE 5", &kDbase3Form},
    {0x30, "Visual FoxPro", &kVisualFoxProForm},
    {0x31, "Visual FoxPro with autoincrement", &kVisualFoxProForm},
    {0x32, "Visual FoxPro with varchar", &kVisualFoxProForm},
    {0xF5, "FoxPro with memo", &kDbase3Form},
    {0x04, "dBASE 7", &kDbase7Form},
    {0x8C, "dBASE 7 with memo", &kDbase7Form},
    {0x07, "Visual Objects dBASE III", &kDbase3Form},  // its first versions
    {0x87, "Visual Objects dBASE III with memo", &kDbase3Form},
    {0x7B, "dBASE IV with memo", &kDbase3Form},
    {0x8E, "dBASE IV with SQL table", &kDbase3Form},
    {0xB3, "Flagship with .dbv and .dbt memo", &kDbase3Form},
    {0xE5, "Clipper SIX with SMT memo", &kDbase3Form},
};

}  // namespace

const TableFormat* FormatOf(uint8_t versionByte) {
  const auto known = std::find_if(
      std::begin(kFormats), std::end(kFormats),
      [versionByte](const TableFormat& format) { return format.version == versionByte; });
  return known == std::end(kFormats) ? nullptr : known;
}

bool IsKnownFormat(uint8_t versionByte) {
  return FormatOf(versionByte) != nullptr;
}

}  // namespace zorbel
