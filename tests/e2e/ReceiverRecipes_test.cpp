// The man page's recipes for a receiver (pandas, SQLite) run as printed on tables that other
// writers wrote: python3-dbf and shapelib's dbfcreate, in several formats, code pages and field
// types, one with its code page in a .cpg file beside it, one whose language driver names the
// wrong code page. What they load must be what dbfread reads from the table itself, cell for
// cell; a Visual FoxPro table whose integers hold 0x0A and 0x0D gives more lines than records,
// the layout warns, and the recipe that reads lines by their length loads every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentExamples.h"
#include "ZorbelSession.h"

namespace zorbel::e2e {
namespace {

namespace fs = std::filesystem;

// Writes people.dbf with python3-dbf: its format, code page, field definitions, then each
// record as a Python tuple.
constexpr std::string_view kDbfWriter = R"(python3 - "$@" <<'EOF'
import datetime, dbf, sys
kind, codepage, fields = sys.argv[1:4]
table = dbf.Table("people.dbf", fields, dbf_type=kind, codepage=codepage)
table.open(dbf.READ_WRITE)
for row in sys.argv[4:]:
    table.append(eval(row))
table.close()
EOF
)";

// What a receiver must load, as dbfread reads the table in the code page it was written in (its
// fields of text, the blanks around them trimmed), then what each recipe loaded: one JSON line
// each, the names first.
constexpr std::string_view kLoadedRows = R"(python3 - "$@" <<'EOF'
import csv, json, os, sqlite3, sys
from dbfread import DBF
encoding = sys.argv[1]
table = DBF("people.dbf", raw=True, encoding=encoding)
text = [f.name for f in table.fields if f.type in "CNFDL"]
print(json.dumps([text] + [[r[n].decode(encoding).strip() for n in text] for r in table],
                 ensure_ascii=False))
if os.path.exists("people.pandas.csv"):
    print(json.dumps(list(csv.reader(open("people.pandas.csv", encoding="utf-8"))),
                     ensure_ascii=False))
else:
    print("no pandas")
rows = sqlite3.connect("people.db").execute("SELECT * FROM people")
print(json.dumps([[d[0] for d in rows.description]] + [list(r) for r in rows],
                 ensure_ascii=False))
EOF
)";

struct RealTable {
  const char* name;
  std::string writer;  // shell commands that write people.dbf in the folder
  std::string layoutOptions;
  std::string encoding;  // the one the writer wrote its text in, for dbfread
  bool pandas;           // single-byte text and no binary field: the pandas recipe serves
};

std::string DbfWriter(const std::string& arguments) {
  return std::string("set -- ") + arguments + "\n" + std::string(kDbfWriter);
}

std::vector<RealTable> RealTables() {
  return {
      {"Dbase3Cp850WithMemo",
       DbfWriter("db3 cp850 'NAME C(10); CITY C(8); PRICE N(7,2); DAY D; OK L; NOTE M' "
                 "'(\"Zoë\", \"Köln\", 3.5, datetime.date(2021, 2, 3), True, \"memo\")' "
                 "'(\"Ana\", \"São Luís\", 12, datetime.date(1999, 12, 31), False, \"\")' "
                 "'(\"\", \"\", 0, None, None, \"\")'"),
       "", "cp850", true},
      // As GDAL leaves a table: no language driver, the code page in a .cpg file beside it.
      {"Dbase3Cp1251FromItsCpgFile",
       DbfWriter("db3 cp1251 'NAME C(12); QTY N(4,0)' '(\"Иван\", 3)' '(\"Ёлка\", 12)'") +
           "printf '\\0' | dd of=people.dbf bs=1 seek=29 conv=notrunc status=none\n"
           "printf '1251\\r\\n' > people.CPG\n",
       "", "cp1251", true},
      {"FoxProCp437",
       DbfWriter("fp cp437 'NAME C(10); QTY N(5,0); RATE F(8,3); DAY D; OK L; NOTE M' "
                 "'(\"Çelik\", 7, 1.25, datetime.date(2020, 5, 6), True, \"x\")' "
                 "'(\"Ñu\", 0, 0, None, False, \"\")'"),
       "", "cp437", true},
      // shapelib marks every table 1252 (LDID/87) and stores the bytes it is given: UTF-8 here.
      {"ShapelibUtf8UnderA1252Byte",
       "dbfcreate people.dbf -s NAME 12 -n VALUE 8 2\n"
       "dbfadd people.dbf 'Müller' 12.5 && dbfadd people.dbf 'Åsa Öberg' 3\n",
       "--code-page=UTF-8", "utf-8", false},
      {"VisualFoxProIntegersHoldingLineEnds",
       DbfWriter("vfp cp1252 'NAME C(8); N I; PRICE Y; WHEN T; NOTE M; OPT C(5) NULL' "
                 "'(\"Alice\", 10, 1.5, datetime.datetime(2020, 1, 1, 10, 0), \"a\", None)' "
                 "'(\"Bob\", 13, 2, None, \"\", \"x\")' "
                 "'(\"Chloé\", 0x0D0A, 0, None, \"\", None)'"),
       "", "cp1252", false},
  };
}

ZORBEL_SUITE_ON_EACH_BUILD(ReceiverRecipes);

TEST_P(ReceiverRecipes, LoadWhatDbfreadReadsFromTablesOfOtherWriters) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  std::vector<std::string> recipes;  // the pandas one, then the SQLite one
  for (const DocumentExample& example : ExamplesOfManPage(FileText(source / "man/zorbel.1"))) {
    if (example.kind == DocumentExample::Kind::kScript &&
        (example.script.find("pandas.read_fwf") != std::string::npos ||
         example.script.find("sqlite3.connect") != std::string::npos))
      recipes.push_back(example.script);
  }
  ASSERT_EQ(recipes.size(), 2u) << "the man page's pandas and SQLite recipes";

  for (const RealTable& table : RealTables()) {
    SCOPED_TRACE(table.name);
    ExampleFolder folder(Binary());
    const auto shell = [&](const std::string& script) {
      return RunCommand(folder.folder(), {"/bin/sh", "-c", folder.PathLine() + script}, "");
    };
    const BatchRun written = shell(table.writer);
    ASSERT_TRUE(EndedWithStatus(written, 0)) << "the writer";
    ASSERT_TRUE(EndedWithStatus(shell("zorbel -q people.dbf people.txt && zorbel --layout --json " +
                                      table.layoutOptions + " people.dbf > people.json"),
                                0));
    if (table.pandas) {
      ASSERT_TRUE(EndedWithStatus(shell(recipes[0]), 0)) << "pandas";
    }
    ASSERT_TRUE(EndedWithStatus(shell(recipes[1]), 0)) << "SQLite";

    const BatchRun loaded = shell("set -- " + table.encoding + "\n" + std::string(kLoadedRows));
    ASSERT_TRUE(EndedWithStatus(loaded, 0));
    const std::vector<std::string> rows = LinesOf(loaded.standardOutput);
    ASSERT_EQ(rows.size(), 3u) << loaded.standardOutput;
    EXPECT_NE(rows[0], "[[]]");
    EXPECT_EQ(rows[1], table.pandas ? rows[0] : "no pandas");
    EXPECT_EQ(rows[2], rows[0]);
  }
}

// Integers of 10, 13 and 0x0D0A: five line feeds for three records, so a reader of lines gets
// five; the layout names the fields whose bytes may be CR or LF, and a reader by the layout's
// line length gets the three, from lines with their ends and from records without them.
TEST_P(ReceiverRecipes, VisualFoxProIntegersHoldingLineEndsAreReadByLength) {
  ExampleFolder folder(Binary());
  const auto shell = [&](const std::string& script) {
    return RunCommand(folder.folder(), {"/bin/sh", "-c", folder.PathLine() + script}, "");
  };
  ASSERT_TRUE(EndedWithStatus(
      shell(DbfWriter("vfp cp1252 'NAME C(8); N I; NOTE M' '(\"Alice\", 10, \"a\")' "
                      "'(\"Bob\", 13, \"\")' '(\"Chloe\", 0x0D0A, \"\")'")),
      0));
  const BatchRun converted = shell("zorbel -q people.dbf people.txt && wc -l < people.txt");
  ASSERT_TRUE(EndedWithStatus(converted, 0));
  EXPECT_EQ(converted.standardOutput, "5\n");

  const BatchRun layout = shell("zorbel --layout people.dbf");
  ASSERT_TRUE(EndedWithStatus(layout, 0));
  EXPECT_EQ(layout.standardError,
            "zorbel: people.dbf: warning: fields N, NOTE hold binary bytes, which may be CR or LF: "
            "read each line by its length, 16 bytes and its end, not up to a line end "
            "(--line-end=none writes the records alone)\n");

  for (const std::string end : {"crlf", "none"}) {
    const BatchRun read =
        shell("zorbel -q --line-end=" + end +
              " people.dbf records && zorbel --layout --json --line-end=" + end +
              " people.dbf > records.json && python3 -c '" +
              "import json\n"
              "layout = json.load(open(\"records.json\"))\n"
              "size = layout[\"lineLength\"] + {\"crlf\": 2, \"none\": 0}[layout[\"lineEnd\"]]\n"
              "data = open(\"records\", \"rb\").read()\n"
              "print([data[at:at + 8].decode().strip() for at in range(0, len(data), size)])'");
    ASSERT_TRUE(EndedWithStatus(read, 0)) << end;
    EXPECT_EQ(read.standardOutput, "['Alice', 'Bob', 'Chloe']\n") << end;
  }
}

}  // namespace
}  // namespace zorbel::e2e
