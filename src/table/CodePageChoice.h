#pragma once

// Which code page a table's text is read in: the language driver byte's, a code page file's
// (TABLE.cpg, as shapefile writers put beside a table) where the byte gives none, or the one the
// user names over both.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextDecoder.h"
#include "table/LayoutWarning.h"

namespace zorbel {

enum class CodePageSource { kLanguageDriver, kCpgFile, kOption };

// The code page file beside the table, as the caller read it: the format reads no other file.
struct CpgFile {
  std::string name = {};  // as messages show it
  std::string text = {};  // its first bytes
  int error = 0;          // the host's error number where it could not be read

  bool operator==(const CpgFile&) const = default;
};

// What names a code page besides the language driver byte.
struct CodePageGiven {
  std::optional<CpgFile> cpgFile = std::nullopt;
  std::optional<std::string> option = std::nullopt;  // a name CodePageNamed takes

  bool operator==(const CodePageGiven&) const = default;
};

struct ChosenCodePage {
  std::optional<int> codePage;
  std::optional<std::string> encoding;   // iconv's name, where it has one
  std::optional<CodePageSource> source;  // nothing when none is given
};

// The language driver's code page is taken where it gives one, the file's where it gives
// none, the option's over both. A warning tells of a file that names none the host knows, that
// cannot be read, or that names another code page than the byte.
ChosenCodePage ChooseCodePage(uint8_t languageDriver, const CodePageGiven& given,
                              const TextDecoder& decoder, std::vector<LayoutWarning>& warnings);

}  // namespace zorbel
