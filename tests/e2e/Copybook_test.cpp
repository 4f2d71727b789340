// The copybook on real tables: python3-dbf and shapelib (Debian's python3-dbf and shapelib, which
// make test installs) write them here, zorbel converts them and writes the copybook, GnuCOBOL's
// cobc compiles a program that COPYs it as it is, and what the program reads from the converted
// file (each record's text, the count of records and of deleted ones, the totals of numeric
// fields through FUNCTION NUMVAL) is what python3-dbf reads from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorbelSession.h"

namespace zorbel::e2e {
namespace {

// Debian's own, where python3-dbf is installed, whatever python3 the PATH finds first.
constexpr const char* kPython = "/usr/bin/python3";

// A numeric field the program adds up: its name in the copybook, the function that reads it,
// and its name in the table.
struct Summed {
  std::string cobol;
  std::string function;  // NUMVAL for N, NUMVAL-F for F
  std::string dbf;
};

struct RealTable {
  const char* name;
  std::string writer;   // shell commands that write t.dbf
  std::string dbfType;  // how python3-dbf opens it; empty: as it finds it
  std::string textCobol, textDbf;
  std::vector<Summed> summed;
};

std::vector<RealTable> RealTables() {
  const std::string python = std::string(kPython) + " -c 'import dbf\n";
  return {
      // dBASE III in code page 1252: names that are reserved words and hold underscores, a
      // deleted record, blank numbers.
      {"Dbase3",
       python + "t = dbf.Table(\"t.dbf\", \"name C(20); unit_price N(10,2); qty N(6,0); born D; "
                "ok L; date C(6)\", codepage=\"cp1252\", dbf_type=\"db3\")\n"
                "t.open(dbf.READ_WRITE)\n"
                "t.append((\"Zoë\", 12.5, 3, dbf.Date(1990, 1, 2), True, \"x\"))\n"
                "t.append((\"Ångström\", -0.75, 12, None, False, \"y\"))\n"
                "t.append((\"\", None, None, None, None, \"\"))\n"
                "t.append((\"Last\", 99999.99, 0, dbf.Date(2026, 12, 31), True, \"z\"))\n"
                "dbf.delete(t[1])\n"
                "t.close()'",
       "db3",
       "NAME-F",
       "name",
       {{"UNIT-PRICE", "NUMVAL", "unit_price"}, {"QTY", "NUMVAL", "qty"}}},
      // Clipper, code page 437: a character field of 300 bytes (its length's high byte in the
      // decimals), a number named VALUE.
      {"ClipperLongText",
       python + "t = dbf.Table(\"t.dbf\", \"nom C(300); value N(12,2); filler C(3)\", "
                "codepage=\"cp437\", dbf_type=\"clp\")\n"
                "t.open(dbf.READ_WRITE)\n"
                "t.append((\"Élodie\" * 40, 12.5, \"x\"))\n"
                "t.append((\"Ünal\", -3.25, \"y\"))\n"
                "t.append((\"Ole\", 1000000.01, \"z\"))\n"
                "dbf.delete(t[0])\n"
                "t.close()'",
       "clp",
       "NOM",
       "nom",
       {{"VALUE-F", "NUMVAL", "value"}}},
      // Visual FoxPro: binary integers whose bytes are LF and CR (2570 is 0A 0A, 3338 is 0A 0D),
      // currency, a timestamp, a double, a float and the hidden null flags.
      {"VisualFoxProBinary",
       python +
           "t = dbf.Table(\"t.dbf\", \"name C(20); amount N(12,3); code I; price Y; stamp T; "
           "weight F(12,4); ratio B; ok L null\", codepage=\"cp1252\", dbf_type=\"vfp\")\n"
           "t.open(dbf.READ_WRITE)\n"
           "t.append((\"Anne\", 12.5, 2570, 3.25, dbf.DateTime(2020, 1, 2, 3, 4, 5), 1.5, 0.5, "
           "None))\n"
           "t.append((\"Bob\", -1.125, 3338, 1, None, -2.25, 1e100, True))\n"
           "t.append((\"Cé\", 0.001, 13, 0, None, 0.125, -1.0, False))\n"
           "dbf.delete(t[2])\n"
           "t.close()'",
       "vfp",
       "NAME-F",
       "name",
       {{"AMOUNT", "NUMVAL", "amount"}, {"WEIGHT", "NUMVAL-F", "weight"}}},
      // shapelib's dBASE III, as shapefiles carry it: numbers it could not store are asterisks.
      {"Shapelib",
       "dbfcreate t.dbf -s NAME 16 -n PRICE 10 2 -n COUNT 5 0 -s DATE 8 && "
       "dbfadd t.dbf Ann 12.5 3 20200102 && dbfadd t.dbf 'Bo b' -0.75 12 '' && "
       "dbfadd t.dbf '' '' '' x && dbfadd t.dbf Max 1234567.89 99999 20261231",
       "",
       "NAME-F",
       "name",
       {{"PRICE", "NUMVAL", "price"}, {"COUNT-F", "NUMVAL", "count"}}},
  };
}

// What python3-dbf reads, as the COBOL program prints it: each record's text between brackets,
// without the blanks around it, in the table's code page; the records, the deleted ones where
// the lines tell them, and each total with six decimals.
std::string ExpectedScript(const RealTable& table, bool withFlag) {
  std::string numbers;
  for (const Summed& summed : table.summed)
    numbers += "\"" + summed.dbf + "\", ";
  return "import dbf, sys\n"
         "from decimal import Decimal\n"
         "t = dbf.Table(\"t.dbf\"" +
         (table.dbfType.empty() ? "" : ", dbf_type=\"" + table.dbfType + "\"") +
         ")\n"
         "t.open()\n"
         "numbers = [" +
         numbers +
         "]\n"
         "totals = [Decimal(0) for n in numbers]\n"
         "out = \"\"\n"
         "deleted = 0\n"
         "for r in t:\n"
         "    out += \"[\" + r[\"" +
         table.textDbf +
         "\"].strip() + \"]\\n\"\n"
         "    deleted += dbf.is_deleted(r)\n"
         "    for i, n in enumerate(numbers):\n"
         "        if r[n] is not None: totals[i] += Decimal(str(r[n]))\n"
         "out += \"records %09d\\n\" % len(t)\n" +
         (withFlag ? "out += \"deleted %09d\\n\" % deleted\n" : "") +
         "for total in totals: out += \"total \" + format(total, \".6f\") + \"\\n\"\n"
         "sys.stdout.buffer.write(out.encode(t.codepage.name))\n";
}

// A program that reads the converted file through the copybook, as a COBOL programmer writes
// one: ORGANIZATION SEQUENTIAL, the copybook as the file's record.
std::string Program(const RealTable& table, bool withFlag) {
  std::string program =
      "       IDENTIFICATION DIVISION.\n"
      "       PROGRAM-ID. TOTALS.\n"
      "       ENVIRONMENT DIVISION.\n"
      "       INPUT-OUTPUT SECTION.\n"
      "       FILE-CONTROL.\n"
      "           SELECT CONVERTED ASSIGN TO \"t.txt\"\n"
      "               ORGANIZATION IS SEQUENTIAL.\n"
      "       DATA DIVISION.\n"
      "       FILE SECTION.\n"
      "       FD  CONVERTED.\n"
      "           COPY \"t.cpy\".\n"
      "       WORKING-STORAGE SECTION.\n"
      "       01  AT-END           PIC X VALUE \"N\".\n"
      "       01  RECORDS-READ     PIC 9(9) VALUE 0.\n"
      "       01  DELETED-READ     PIC 9(9) VALUE 0.\n"
      "       01  SHOWN            PIC -(14)9.9(6).\n";
  for (std::size_t i = 0; i < table.summed.size(); ++i)
    program += "       01  TOTAL-" + std::to_string(i) + "          PIC S9(14)V9(6) VALUE 0.\n";
  program +=
      "       PROCEDURE DIVISION.\n"
      "           OPEN INPUT CONVERTED\n"
      "           PERFORM UNTIL AT-END = \"Y\"\n"
      "               READ CONVERTED\n"
      "                   AT END MOVE \"Y\" TO AT-END\n"
      "                   NOT AT END\n"
      "                       ADD 1 TO RECORDS-READ\n"
      "                       DISPLAY \"[\" FUNCTION TRIM(" +
      table.textCobol + ") \"]\"\n";
  if (withFlag) {
    program += "                       IF DELETED = \"*\" ADD 1 TO DELETED-READ END-IF\n";
  }
  for (std::size_t i = 0; i < table.summed.size(); ++i) {
    const Summed& summed = table.summed[i];
    program += "                       ADD FUNCTION " + summed.function + "(" + summed.cobol +
               ")\n                           TO TOTAL-" + std::to_string(i) + "\n";
  }
  program +=
      "               END-READ\n"
      "           END-PERFORM\n"
      "           CLOSE CONVERTED\n"
      "           DISPLAY \"records \" RECORDS-READ\n";
  if (withFlag) program += "           DISPLAY \"deleted \" DELETED-READ\n";
  for (std::size_t i = 0; i < table.summed.size(); ++i) {
    program += "           MOVE TOTAL-" + std::to_string(i) +
               " TO SHOWN\n"
               "           DISPLAY \"total \" FUNCTION TRIM(SHOWN)\n";
  }
  return program + "           STOP RUN.\n";
}

ZORBEL_SUITE_ON_EACH_BUILD(CommandLineCopybook);

TEST_P(CommandLineCopybook, GnuCobolReadsWhatPythonDbfReads) {
  RunFolder tools;
  const BatchRun found = RunCommand(
      tools,
      {"/bin/sh", "-c",
       std::string("command -v cobc dbfcreate dbfadd && ") + kPython + " -c 'import dbf'"},
      "");
  ASSERT_TRUE(EndedWithStatus(found, 0))
      << "cobc, dbfcreate or python3-dbf is missing: they are in the Debian packages gnucobol3, "
         "shapelib and python3-dbf, which make test installs (scripts/install-test-deps)";
  const struct {
    bool withFlag;
    std::string lineEnd;
  } forms[] = {{false, "crlf"}, {true, "crlf"}, {true, "lf"}, {true, "none"}};

  for (const RealTable& table : RealTables()) {
    RunFolder folder;
    const BatchRun written = RunCommand(folder, {"/bin/sh", "-c", table.writer}, "");
    ASSERT_TRUE(EndedWithStatus(written, 0)) << table.name;
    for (const auto& form : forms) {
      const std::string label =
          std::string(table.name) + (form.withFlag ? " --with-flag " : " ") + form.lineEnd;
      SCOPED_TRACE(label);
      std::vector<std::string> options = {"--line-end=" + form.lineEnd};
      if (form.withFlag) options.push_back("--with-flag");
      std::vector<std::string> conversion = options;
      conversion.insert(conversion.end(), {"t.dbf", "t.txt"});
      ASSERT_TRUE(EndedWithStatus(RunWithoutTerminal(folder, "", conversion), 0));
      std::vector<std::string> layout = {"--layout", "--copybook"};
      layout.insert(layout.end(), options.begin(), options.end());
      layout.push_back("t.dbf");
      const BatchRun copybook = RunWithoutTerminal(folder, "", layout);
      ASSERT_TRUE(EndedWithStatus(copybook, 0));
      // Warnings only, such as the one of binary fields whose bytes may be CR or LF.
      for (const std::string& line : LinesOf(copybook.standardError))
        EXPECT_TRUE(line.starts_with("zorbel: t.dbf: warning: ")) << line;
      folder.Write("t.cpy", copybook.standardOutput);

      folder.Write("totals.cob", Program(table, form.withFlag));
      const BatchRun compiled =
          RunCommand(folder, {"/bin/sh", "-c", "cobc -x totals.cob && ./totals"}, "");
      ASSERT_TRUE(EndedWithStatus(compiled, 0)) << copybook.standardOutput;
      EXPECT_EQ(compiled.standardError, "");
      folder.Write("expected.py", ExpectedScript(table, form.withFlag));
      const BatchRun expected = RunCommand(folder, {kPython, "expected.py"}, "");
      ASSERT_TRUE(EndedWithStatus(expected, 0));
      EXPECT_EQ(compiled.standardOutput, expected.standardOutput) << copybook.standardOutput;
    }
  }
}

}  // namespace
}  // namespace zorbel::e2e
