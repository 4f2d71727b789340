#include "command/LayoutCopybook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command/CobolNames.h"
#include "command/CobolReservedWords.h"
#include "support/DbfTable.h"
#include "support/TableLayoutOf.h"
#include "table/DeletionFlag.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::LayoutOf;

DbfTable People() {
  DbfTable table;
  table.languageDriver = 0x03;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}};
  return table;
}

// The lines of a copybook, its comments among them or not.
std::vector<std::string> LinesOf(const std::string& copybook, bool comments = true) {
  std::vector<std::string> lines;
  std::istringstream in(copybook);
  for (std::string line; std::getline(in, line);) {
    if (comments || line.size() < 7 || line[6] != '*') lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> CodeOf(const std::string& copybook) {
  return LinesOf(copybook, false);
}

// The record is named after the file whichever separator ends its folder, a Windows name's too:
// a folder's dot is no extension.
TEST(LayoutCopybook, TheRecordIsNamedAfterTheFileAlone) {
  const TableLayout layout = LayoutOf(People());
  for (const char* shown : {"people.dbf", "data/people.dbf", "C:\\data\\people.dbf",
                            "C:\\v1.2\\people", "C:people.dbf"}) {
    EXPECT_EQ(CodeOf(LayoutCopybook(shown, layout, LineEnd::kCrLf))[0], "       01  PEOPLE.")
        << shown;
  }
}

TEST(LayoutCopybook, OneRecordNamedAfterTheTableAndAnItemForEachField) {
  TableLayout layout = LayoutOf(People());
  ShowFlagFirst(layout);
  EXPECT_EQ(LayoutCopybook("data/people.dbf", layout, LineEnd::kCrLf),
            "      * data/people.dbf: dBASE III, its text in code page 1252\n"
            "      * One record a line of 21 bytes, its end included: read the\n"
            "      * converted file as ORGANIZATION SEQUENTIAL.\n"
            "       01  PEOPLE.\n"
            "      *    the record's flag byte: * deleted, blank kept\n"
            "           05  DELETED                        PIC X(1).\n"
            "      *    NAME: type C, length 10, decimals 0\n"
            "           05  NAME-F                         PIC X(10).\n"
            "      *    CITY: type C, length 8, decimals 0\n"
            "           05  CITY                           PIC X(8).\n"
            "      *    the line end, CR LF\n"
            "           05  FILLER                         PIC X(2).\n");
}

// The line end is a FILLER of its bytes where the lines have one; the flag an item where they
// begin with it.
TEST(LayoutCopybook, TheLineEndAndTheFlagAsTheLinesHoldThem) {
  const TableLayout plain = LayoutOf(People());
  TableLayout flagged = plain;
  ShowFlagFirst(flagged);
  const std::string name = "           05  NAME-F                         PIC X(10).";
  const std::string city = "           05  CITY                           PIC X(8).";
  const std::string flag = "           05  DELETED                        PIC X(1).";
  const std::string crLf = "           05  FILLER                         PIC X(2).";
  const std::string lf = "           05  FILLER                         PIC X(1).";
  const struct {
    const TableLayout* layout;
    LineEnd end;
    std::vector<std::string> items;
    std::string bytes;  // of a line, as the head comment gives them
  } cases[] = {
      {&plain, LineEnd::kCrLf, {name, city, crLf}, "20"},
      {&plain, LineEnd::kLf, {name, city, lf}, "19"},
      {&plain, LineEnd::kNone, {name, city}, "18"},
      {&flagged, LineEnd::kLf, {flag, name, city, lf}, "20"},
      {&flagged, LineEnd::kNone, {flag, name, city}, "19"},
  };
  for (const auto& c : cases) {
    const std::string copybook = LayoutCopybook("people.dbf", *c.layout, c.end);
    std::vector<std::string> expected = {"       01  PEOPLE."};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(CodeOf(copybook), expected) << copybook;
    EXPECT_NE(copybook.find("a line of " + c.bytes + " bytes"), std::string::npos) << copybook;
  }
}

// The items follow the columns, not the descriptors' order; columns no field fills are FILLER;
// a field the line ends inside is as long as the columns it fills, its comment says so.
TEST(LayoutCopybook, ItemsFollowTheColumnsAndFillerFillsTheRest) {
  DbfTable placed;
  placed.version = 0x30;
  placed.fields = {{"B", 'C', 4, 0, 0, 7}, {"A", 'C', 4, 0, 0, 1}};
  placed.recordLengthField = 1 + 12;
  DbfTable cut;
  cut.fields = {{"A", 'C', 4}, {"B", 'N', 6, 2}};
  cut.recordLengthField = 1 + 7;
  const struct {
    const char* name;
    DbfTable table;
    std::vector<std::string> code;
  } cases[] = {
      {"PlacedWithAGap",
       placed,
       {"       01  T.", "           05  A                              PIC X(4).",
        "           05  FILLER                         PIC X(2).",
        "           05  B                              PIC X(4).",
        "           05  FILLER                         PIC X(2).",
        "           05  FILLER                         PIC X(2)."}},
      {"CutAtTheLineEnd",
       cut,
       {"       01  T.", "           05  A                              PIC X(4).",
        "           05  B                              PIC X(3).",
        "           05  FILLER                         PIC X(2)."}},
  };
  for (const auto& c : cases) {
    const std::string copybook = LayoutCopybook("t.dbf", LayoutOf(c.table), LineEnd::kCrLf);
    EXPECT_EQ(CodeOf(copybook), c.code) << c.name << "\n" << copybook;
  }
  const std::string placedBook = LayoutCopybook("t.dbf", LayoutOf(placed), LineEnd::kCrLf);
  EXPECT_NE(placedBook.find("      *    columns 5 to 6: no field\n"), std::string::npos);
  EXPECT_NE(placedBook.find("      *    columns 11 to 12: no field\n"), std::string::npos);
  EXPECT_NE(LayoutCopybook("t.dbf", LayoutOf(cut), LineEnd::kCrLf)
                .find("      *    B: type N, length 6, decimals 2, cut at the line end\n"),
            std::string::npos);
}

// Each field's comment gives its dBASE figures, and how a program reads the ones that are not
// plain text.
TEST(LayoutCopybook, CommentsTellTheTypesAndHowToReadThem) {
  DbfTable table;
  table.version = 0x30;
  table.fields = {{"PRICE", 'N', 9, 2}, {"RATE", 'F', 12, 4},        {"BORN", 'D', 8},
                  {"OK", 'L', 1},       {"NOTES", 'M', 4},           {"COUNT", 'I', 4},
                  {"TEXT", 'C', 3},     {"_NullFlags", '0', 1, 0, 1}};
  const std::string copybook = LayoutCopybook("t.dbf", LayoutOf(table), LineEnd::kCrLf);
  for (const std::string comment : {
           "PRICE: type N, length 9, decimals 2\n"
           "      *    a number as text: FUNCTION NUMVAL(PRICE) gives it\n",
           "RATE: type F, length 12, decimals 4\n"
           "      *    a number as text: FUNCTION NUMVAL-F(RATE) gives it\n",
           "BORN: type D, length 8, decimals 0\n"
           "      *    a date as YYYYMMDD, blank where none is given\n",
           "OK: type L, length 1, decimals 0\n"
           "      *    T or Y true, F or N false, ? or blank not known\n",
           "NOTES: type M, length 4, decimals 0\n      *    not text: memo-block\n",
           "COUNT: type I, length 4, decimals 0\n      *    not text: binary\n"
           "           05  COUNT-F ",
           "TEXT: type C, length 3, decimals 0\n           05  TEXT-F ",
           "_NullFlags: type 0, length 1, decimals 0, hidden\n      *    not text: binary\n"
           "           05  NULLFLAGS ",
       }) {
    EXPECT_NE(copybook.find("      *    " + comment), std::string::npos) << comment << copybook;
  }
}

// The comments hold any name as text of one line within column 72: a control byte shows as ?,
// a long text is cut where a character ends. No code page is said so.
TEST(LayoutCopybook, CommentsStayCommentsOfOneLine) {
  DbfTable table;
  table.version = 0x04;
  table.languageDriver = 0x03;
  table.fields = {{"LINE\r\nEND", 'C', 2}, {std::string(31, '\xC9'), 'C', 255}};
  const std::string shown = "a\nfolder/" + std::string(80, 'x') + ".dbf";
  const std::string copybook = LayoutCopybook(shown, LayoutOf(table), LineEnd::kCrLf);
  const std::vector<std::string> lines = LinesOf(copybook);
  EXPECT_EQ(lines[0], "      * a?folder/" + std::string(72 - 17, 'x'));
  // A name's control bytes are already their code page 437 glyphs.
  EXPECT_NE(copybook.find("      *    LINE♪◙END: type C, length 2, decimals 0\n"),
            std::string::npos)
      << copybook;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 72u) << line;
    EXPECT_TRUE(line.size() < 7 || line[6] == '*' || line.starts_with("       01  ") ||
                line.starts_with("           05  "))
        << line;
  }
  EXPECT_NE(copybook.find("       01  X"), std::string::npos) << copybook;

  DbfTable noCodePage = People();
  noCodePage.languageDriver = 0;
  EXPECT_EQ(LinesOf(LayoutCopybook("people.dbf", LayoutOf(noCodePage), LineEnd::kCrLf))[0],
            "      * people.dbf: dBASE III, code page not given");
}

// The names of the copybook's record and items, from the table's: one rule that always gives a
// valid COBOL word, unique among those given.
TEST(CobolNamesTest, TheRuleAndItsCases) {
  const struct {
    std::vector<std::string_view> names;  // given in turn
    std::vector<std::string> words;
  } cases[] = {
      {{"NAME", "CITY"}, {"NAME-F", "CITY"}},
      {{"unit_price", "A__B", "_NullFlags", "q-", "-w-"},
       {"UNIT-PRICE", "A-B", "NULLFLAGS", "Q", "W"}},
      {{"DATE", "date", "DATE_F"}, {"DATE-F", "DATE-F-2", "DATE-F-3"}},
      {{"AMOUNT", "AMOUNT", "amount", "Amount"}, {"AMOUNT", "AMOUNT-2", "AMOUNT-3", "AMOUNT-4"}},
      {{"", "", "_", "Ä", "Æ"}, {"FIELD", "FIELD-2", "FIELD-3", "A", "AE"}},
      {{"123", "1ST_QTR"}, {"F-123", "F-1ST-QTR"}},
      {{"PRÉNOM", "STRAßE", "Œuvre", "名前", "A×B", "CAFÉ2"},
       {"PRENOM", "STRASSE", "UVRE", "FIELD", "A-B", "CAFE2"}},
      {{"A_FIELD_NAME_OF_THIRTY_TWO_BYTES", "A_FIELD_NAME_OF_THIRTY_TWO_BYTES"},
       {"A-FIELD-NAME-OF-THIRTY-TWO-BYT", "A-FIELD-NAME-OF-THIRTY-TWO-B-2"}},
      // A cut that would end in a hyphen drops it.
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZABC_DEF"}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC"}},
      // A numbered word that is reserved is passed over.
      {{"COMP", "COMP_", "COMP__"}, {"COMP-F", "COMP-F-2", "COMP-F-3"}},
      {{"DISPLAY_1", "DISPLAY 1"}, {"DISPLAY-1-F", "DISPLAY-1-F-2"}},
      // NUMVAL-F is a function's name.
      {{"SUM", "FILLER", "Y", "NUMVAL"}, {"SUM-F", "FILLER-F", "Y-F", "NUMVAL-F-2"}},
  };
  for (const auto& c : cases) {
    CobolNames names;
    std::vector<std::string> words;
    for (const std::string_view name : c.names)
      words.push_back(names.Give(name, "FIELD"));
    EXPECT_EQ(words, c.words) << c.names[0];
  }
  CobolNames tables;
  EXPECT_EQ(tables.Give("people", "TABLE"), "PEOPLE");
  EXPECT_EQ(tables.Give("", "TABLE"), "TABLE-T");
  EXPECT_EQ(tables.Give("2026", "TABLE"), "T-2026");
  EXPECT_EQ(tables.Give("record", "TABLE"), "RECORD-T");
}

// Whatever the names, every word is a COBOL word and no two are the same.
TEST(CobolNamesTest, EveryWordIsValidAndUnique) {
  const auto valid = [](const std::string& cobol) {
    const bool characters = std::all_of(cobol.begin(), cobol.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    return characters && !cobol.empty() && cobol.size() <= 30 && cobol[0] >= 'A' &&
           cobol[0] <= 'Z' && !cobol.ends_with('-');
  };
  std::vector<std::string> names;
  const std::string bytes = "A_-1 .\xC3\x89\xE5\x90\x8D\xFFz";
  for (std::size_t i = 0; i < 4000; ++i) {
    std::string name;
    for (std::size_t k = i; k > 0; k /= bytes.size())
      name += bytes[k % bytes.size()];
    names.push_back(name);
  }
  names.push_back(std::string(40, 'A'));
  names.push_back(std::string(40, 'A'));
  CobolNames given;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string cobol = given.Give(name, "FIELD");
    EXPECT_TRUE(valid(cobol)) << cobol;
    EXPECT_FALSE(IsCobolReservedWord(cobol)) << cobol;
    EXPECT_TRUE(seen.insert(cobol).second) << cobol << " given twice";
  }
}

}  // namespace
}  // namespace zorbel
