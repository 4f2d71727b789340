#include "table/CodePageChoice.h"

#include <cctype>

#include "table/CodePages.h"

namespace zorbel {
namespace {

ChosenCodePage Chosen(const NamedCodePage& named, CodePageSource source) {
  return {named.codePage, named.encoding, source};
}

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool SameCodePage(const NamedCodePage& named, int codePage) {
  if (named.codePage) return *named.codePage == codePage;
  const std::optional<std::string> encoding = EncodingOf(codePage);
  return named.encoding && encoding && SameLetters(*named.encoding, *encoding);
}

}  // namespace

ChosenCodePage ChooseCodePage(uint8_t languageDriver, const CodePageGiven& given,
                              const TextDecoder& decoder, std::vector<LayoutWarning>& warnings) {
  if (given.option) {
    if (const auto named = CodePageNamed(*given.option)) {
      return Chosen(*named, CodePageSource::kOption);
    }
  }
  const std::optional<int> driver = CodePageOf(languageDriver);
  const ChosenCodePage byDriver =
      driver ? ChosenCodePage{driver, EncodingOf(*driver), CodePageSource::kLanguageDriver}
             : ChosenCodePage{};
  if (given.option || !given.cpgFile) return byDriver;

  const CpgFile& file = *given.cpgFile;
  const std::string text(TrimmedName(file.text));
  std::optional<NamedCodePage> named;
  if (file.error == 0) named = CodePageNamed(text);
  if (named && !KnownHere(*named, decoder)) named.reset();
  if (driver) {
    if (named && !SameCodePage(*named, *driver)) {
      warnings.push_back({.kind = LayoutWarningKind::kCodePagesDisagree,
                          .codePage = driver,
                          .file = file.name,
                          .text = text});
    }
    return byDriver;
  }
  // Only where the byte gives none does a file that cannot serve matter.
  if (file.error != 0) {
    warnings.push_back(
        {.kind = LayoutWarningKind::kCpgUnreadable, .file = file.name, .hostError = file.error});
  } else if (!named) {
    warnings.push_back(
        {.kind = LayoutWarningKind::kCpgNotUnderstood, .file = file.name, .text = text});
  }
  if (!named) return {};
  return Chosen(*named, CodePageSource::kCpgFile);
}

}  // namespace zorbel
