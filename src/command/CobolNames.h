#pragma once

// The names a copybook gives the record and its items: COBOL words made from the table's names.

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zorbel {

// Gives each name asked for a COBOL word that is valid and unique among those it gave: letters,
// digits and hyphens, at most 30, a letter first and no hyphen last, no reserved word.
//   1. a letter is written in upper case, and a Latin-1 letter as its ASCII spelling (É as E,
//      ß as SS); a digit is kept; any other ASCII character becomes a hyphen, any other
//      character is dropped; runs of hyphens become one, hyphens at the ends go;
//   2. nothing left: the kind ("FIELD"); a digit first: the kind's letter and a hyphen before;
//   3. cut to 30 characters, a hyphen at the end dropped;
//   4. a reserved word: the kind's letter after a hyphen ("DATE-F");
//   5. a word given before, or reserved: "-2", "-3" and so on after it instead, cut to fit.
class CobolNames {
 public:
  static constexpr std::size_t kLongest = 30;

  // `text` is UTF-8; `kind` an upper-case word, "FIELD" or "TABLE".
  std::string Give(std::string_view text, std::string_view kind);

 private:
  std::set<std::string, std::less<>> given_;
  std::map<std::string, int, std::less<>> nextNumber_;  // the next number of each word
};

}  // namespace zorbel
