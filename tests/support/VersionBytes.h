#pragma once

// Every version byte that the format's writers are documented to store, with the name the
// layout gives it: the command line converts each, the layout names each.

#include <cstdint>

namespace zorbel::testing {

struct DocumentedVersion {
  uint8_t byte;
  const char* name;
};

inline constexpr DocumentedVersion kDocumentedVersions[] = {
    {0x02, "FoxBASE"},
    {0xFB, "FoxBASE"},
    {0x03, "dBASE III"},
    {0x83, "dBASE III with memo"},
    {0x43, "dBASE IV SQL table"},
    {0x63, "dBASE IV SQL system"},
    {0x8B, "dBASE IV with memo"},
    {0xCB, "dBASE IV SQL table with memo"},
    {0x05, "dBASE 5"},
    {0xF5, "FoxPro with memo"},
    {0x30, "Visual FoxPro"},
    {0x31, "Visual FoxPro with autoincrement"},
    {0x32, "Visual FoxPro with varchar"},
    {0x04, "dBASE 7"},
    {0x8C, "dBASE 7 with memo"},
    {0x07, "Visual Objects dBASE III"},
    {0x87, "Visual Objects dBASE III with memo"},
    {0x7B, "dBASE IV with memo"},
    {0x8E, "dBASE IV with SQL table"},
    {0xB3, "Flagship with .dbv and .dbt memo"},
    {0xE5, "Clipper SIX with SMT memo"},
};

}  // namespace zorbel::testing
