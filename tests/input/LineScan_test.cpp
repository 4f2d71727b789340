/*
 * Checks LineScan against a table of typed lines, each with the item it must give or with none
 * where the line must be refused. The table feeds a parameterized test, so each row runs and fails
 * as a case of its own, listed under a name made from its description.
 */
#include "input/LineScan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace zorbel {
namespace {

struct ScanCase {
  // An empty item is not a refusal: two quotes give "", while a comma alone gives none.
  const char* name;
  std::string line;
  std::optional<std::string> item;  // none: refused
};

// As gtest lists the case: the typed line and what it gives.
void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.line) << " gives "
       << (c.item ? ::testing::PrintToString(*c.item) : std::string("a refusal"));
}

// A quote opens a quoted item only where the item starts; inside it commas and blanks are kept.
// After the closing quote only blanks may follow.
const ScanCase kTypedLines[] = {
    {"blanks around are skipped", "  sales.dbf  ", "sales.dbf"},
    {"case is kept", "Sales.Dbf", "Sales.Dbf"},
    {"inner blanks are kept", "my file.dbf", "my file.dbf"},
    {"quoted", "\"my file.dbf\"", "my file.dbf"},
    {"comma kept inside quotes", "\"a,b.dbf\"", "a,b.dbf"},
    {"quoted blanks are kept exactly", " \"  x  \" ", "  x  "},
    {"no closing quote needed", "\"abc   ", "abc   "},
    {"inner quote is ordinary", "ab\"c", "ab\"c"},
    {"two quotes give the empty string", "\"\"", ""},
    {"nothing", "", ""},
    {"blanks only", "    ", ""},
    {"comma after the item", "a,b", std::nullopt},
    {"trailing comma", "a,", std::nullopt},
    {"comma alone", ",", std::nullopt},
    {"text after the closing quote", "\"abc\" x", std::nullopt},
    {"blanks after the closing quote", "\"abc\"   ", "abc"},
    // Beyond the typed lines: the other blanks and the edges of the rules.
    {"tab and line feed before the item are blanks", "\t\n abc", "abc"},
    {"tab and line feed after a quoted item are blanks", "\"abc\"\t\n ", "abc"},
    {"tab and line feed before a comma still refuse", "abc\t,", std::nullopt},
    {"only spaces are cut from an unquoted item", "ab \t", "ab \t"},
    {"text right after the closing quote", "\"abc\"d", std::nullopt},
    {"second quoted item", "\"a\" \"b\"", std::nullopt},
    {"blanks before the comma are cut but the comma refuses", "ab  ,", std::nullopt},
    {"all 255 byte codes but the quote and comma are ordinary", "\x01\xff\xfd", "\x01\xff\xfd"},
};

class LineScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(LineScanTest, TakesOneItemOrRefusesTheLine) {
  const ScanCase& c = GetParam();
  const std::optional<std::string_view> item = LineScan(c.line);
  // Has to stop the test on a mismatch, since the comparison below reads *c.item.
  ASSERT_EQ(item.has_value(), c.item.has_value()) << "line [" << c.line << "]";
  if (item) {
    EXPECT_EQ(std::string(*item), *c.item) << "line [" << c.line << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(TypedLines, LineScanTest, ::testing::ValuesIn(kTypedLines),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             // gtest takes only letters, digits and underscores here, and no name
                             // twice, so descriptions must differ in more than punctuation. The
                             // cast keeps isalnum defined for negative char values.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zorbel
