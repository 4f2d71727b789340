#pragma once

// What every host's text decoder gives for a table's code page: the same UTF-8 from the same
// bytes, or nothing for bytes that are no text in it and for a code page it does not know.

#include <optional>
#include <string>
#include <vector>

namespace zorbel::testing {

struct TextDecoderCase {
  std::string encoding;  // as iconv names it
  std::string bytes;
  std::optional<std::string> utf8;
};

inline std::vector<TextDecoderCase> TextDecoderCases() {
  std::string accents;
  for (int i = 0; i < 300; ++i)
    accents += "é";
  return {
      {"CP1252",
       "stra\xDF"
       "e",
       "straße"},
      {"CP866", "\x88\xAC\xEF", "Имя"},
      {"CP932", "\x96\xBC\x91\x4F", "名前"},
      {"MACINTOSH", "\x8A", "ä"},
      {"UTF-8",
       "Stra\xC3\x9F"
       "e",
       "Straße"},
      {"ISO-8859-1",
       "Gr\xF6\xDF"
       "e",
       "Größe"},
      {"UTF-8", "\xC3", std::nullopt},   // a sequence cut short
      {"CP932", "\x96", std::nullopt},   // a lead byte cut short
      {"CP1253", "\xFF", std::nullopt},  // a byte the code page leaves undefined
      {"NO-SUCH-CODE-PAGE", "", std::nullopt},
      {"CP1252", "", ""},
      // Longer than one piece of a converter's buffer.
      {"CP1252", std::string(300, '\xE9'), accents},
  };
}

}  // namespace zorbel::testing
