#include "command/CobolNames.h"

#include <algorithm>

#include "codepage/Utf8Assembler.h"
#include "command/CobolReservedWords.h"

namespace zorbel {
namespace {

// U+00C0 to U+00FF as ASCII letters; empty for the two signs among them (× and ÷).
constexpr std::string_view kLatin1Letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y",
};

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void AddHyphen(std::string& word) {
  if (!word.empty() && word.back() != '-') word += '-';
}

// Step 1: letters, digits and single hyphens, no hyphen at either end.
std::string Spelled(std::string_view text) {
  std::string word;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = Utf8CharacterAt(text.substr(at)).value_or(Utf8Character{0, 1});
    at += character.length;
    const char32_t code = character.codePoint;
    if (code >= 'a' && code <= 'z') {
      word += static_cast<char>(code - 'a' + 'A');
    } else if (code < 0x80 &&
               (IsLetter(static_cast<char>(code)) || IsDigit(static_cast<char>(code)))) {
      word += static_cast<char>(code);
    } else if (code != 0 && code < 0x80) {
      AddHyphen(word);
    } else if (code >= 0xC0 && code <= 0xFF) {
      const std::string_view letters = kLatin1Letters[code - 0xC0];
      if (letters.empty()) AddHyphen(word);
      word += letters;
    }
  }
  if (!word.empty() && word.back() == '-') word.pop_back();
  return word;
}

// The word cut to leave room for `suffix`, a hyphen at its end dropped, then the suffix.
std::string Suffixed(std::string word, std::string_view suffix) {
  word.resize(std::min(word.size(), CobolNames::kLongest - suffix.size()));
  if (!word.empty() && word.back() == '-') word.pop_back();
  return word + std::string(suffix);
}

}  // namespace

std::string CobolNames::Give(std::string_view text, std::string_view kind) {
  const std::string reservedSuffix = "-" + std::string(kind.substr(0, 1));
  std::string word = Spelled(text);
  if (word.empty()) {
    word = kind;
  } else if (!IsLetter(word[0])) {
    word = std::string(kind.substr(0, 1)) + "-" + word;
  }
  word = Suffixed(word, "");
  if (IsCobolReservedWord(word)) word = Suffixed(word, reservedSuffix);
  std::string candidate = word;
  // Numbered on from the last number this word had, so that many alike cost no search each.
  int& number = nextNumber_.try_emplace(word, 2).first->second;
  while (given_.contains(candidate) || IsCobolReservedWord(candidate))
    candidate = Suffixed(word, "-" + std::to_string(number++));
  given_.insert(candidate);
  return candidate;
}

}  // namespace zorbel
