// The command line of zorbel.exe under wine against the Linux build: the same tables and
// arguments give the same files, standard output, messages and status.

#ifdef ZORBEL_WINDOWS_BINARY

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZorbelSession.h"
#include "support/CornerTables.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;

struct WindowsCase {
  std::string name;
  std::string table;  // the bytes of table.dbf
  std::vector<std::string> arguments;
  std::string input;         // standard input
  std::string codePageFile = "";  // table.cpg beside it, where not empty
};

void PrintTo(const WindowsCase& c, std::ostream* out) {
  *out << c.name;
}

// What a run left: its status, its streams and every file of its folder.
struct RunSeen {
  int status = -1;
  std::string standardOutput;
  std::string standardError;
  std::map<std::string, std::string> files;
};

RunSeen RunCase(const WindowsCase& c, std::vector<std::string> program) {
  RunFolder folder;
  folder.Write("table.dbf", c.table);
  if (!c.codePageFile.empty()) folder.Write("table.cpg", c.codePageFile);
  program.insert(program.end(), c.arguments.begin(), c.arguments.end());
  const BatchRun run = RunCommand(folder, program, c.input);
  RunSeen seen;
  if (run.exit && run.exit->exited) seen.status = run.exit->code;
  seen.standardOutput = run.standardOutput;
  seen.standardError = run.standardError;
  for (const std::string& name : folder.Names()) {
    if (name.rfind("batch.", 0) != 0) seen.files[name] = folder.Read(name);
  }
  return seen;
}

std::vector<WindowsCase> Cases() {
  std::vector<WindowsCase> cases;
  const auto add = [&cases](std::string name, const DbfTable& table,
                            std::vector<std::string> arguments = {"table.dbf", "out.txt"}) {
    cases.push_back({std::move(name), table.Bytes(), std::move(arguments), ""});
  };
  add("ShortHeaderLength", testing::ShortHeaderLengthTable());
  add("Byte26", testing::Byte26Table());
  add("Count282", testing::Count282Table());
  add("RecordLength1", testing::RecordsOfLength(1));
  add("RecordLength32768", testing::RecordsOfLength(32768));
  for (const testing::FailingTable& failing : testing::FailingTables()) {
    cases.push_back({failing.name, failing.bytes, {"table.dbf", "out.txt"}, ""});
  }

  DbfTable deleted = testing::SampleTable(5);
  deleted.deleted = {false, true, false, false, true};
  add("SkipDeleted", deleted, {"--skip-deleted", "table.dbf", "out.txt"});
  add("LineEndLf", deleted, {"--line-end=lf", "table.dbf", "out.txt"});
  add("LineEndNone", deleted, {"--line-end=none", "-q", "table.dbf", "out.txt"});
  add("StandardOutput", deleted, {"table.dbf", "-"});
  cases.push_back({"StandardInput", deleted.Bytes(), {"-", "out.txt"}, deleted.Bytes()});
  add("Layout", testing::Byte26Table(), {"--layout", "table.dbf"});
  add("LayoutJson", deleted, {"--layout", "--json", "table.dbf", "missing.dbf"});
  add("LayoutCsv", deleted, {"--layout", "--csv", "table.dbf"});
  // Field names in the code pages a .cpg file or --code-page names, decoded by each host's own
  // converter.
  DbfTable utf8Names;
  utf8Names.fields = {{"STRA\xC3\x9F"
                       "E",
                       'C', 4},
                      {"GR\xC3\x96\xC3\x9F"
                       "E",
                       'C', 3}};
  utf8Names.records = {"abcdxyz"};
  DbfTable latin1Names;
  latin1Names.fields = {
      {"GR\xD6\xDF"
       "E",
       'C', 4}};
  latin1Names.records = {"abcd"};
  for (const char* cpg : {"UTF-8", "65001"})
    cases.push_back({std::string("CodePageFile") + (cpg[0] == 'U' ? "Utf8" : "65001"),
                     utf8Names.Bytes(),
                     {"--layout", "table.dbf"},
                     "",
                     cpg});
  cases.push_back({"CodePageFileIso88591",
                   latin1Names.Bytes(),
                   {"--layout", "table.dbf"},
                   "",
                   "ISO-8859-1\r\n"});
  add("CodePageOptionUtf8", utf8Names, {"--layout", "--code-page=UTF-8", "table.dbf"});
  add("CodePageOption65001", utf8Names, {"--layout", "--json", "--code-page=65001", "table.dbf"});
  add("CodePageOption28591", latin1Names, {"--layout", "--code-page=28591", "table.dbf"});
  add("CodePageOptionKoi8", latin1Names, {"--layout", "--code-page=KOI8-R", "table.dbf"});
  add("MissingTable", deleted, {"missing.dbf", "out.txt"});
  add("MissingFolder", deleted, {"table.dbf", "nofolder/out.txt"});
  add("OutputIsTheTable", deleted, {"table.dbf", "./table.dbf"});
  // Arguments reach the file system as Unicode, and the messages name them as given.
  add("UnicodeOutputName", deleted, {"table.dbf", "sortie-\xC3\xA9t\xC3\xA9.txt"});
  add("UnicodeMissingTable", deleted, {"\xC3\x89T\xC3\x89.dbf", "out.txt"});
  add("UsageError", deleted, {"--no-such-option"});
  add("Help", deleted, {"--help"});
  add("Version", deleted, {"--version"});
  return cases;
}

class WindowsCommandLine : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsCommandLine, GivesTheLinuxBuildsFilesStreamsAndStatus) {
  // Configured with a Windows build, it must be there: a missing one fails, never skips.
  ASSERT_EQ(access(ZORBEL_WINDOWS_BINARY, R_OK), 0)
      << "zorbel.exe missing: " << ZORBEL_WINDOWS_BINARY << " (make windows makes it)";
  const RunSeen onLinux = RunCase(GetParam(), {ZORBEL_BINARY});
  const RunSeen windows = RunCase(GetParam(), {ZORBEL_WINE_RUN, ZORBEL_WINDOWS_BINARY});
  ASSERT_NE(onLinux.status, -1) << "the Linux build did not end by itself";
  EXPECT_EQ(windows.status, onLinux.status) << windows.standardError;
  EXPECT_EQ(windows.standardOutput, onLinux.standardOutput);
  EXPECT_EQ(windows.standardError, onLinux.standardError);
  EXPECT_EQ(windows.files, onLinux.files);
}

// Where Windows differs on purpose: its names are case-insensitive, so another case of the
// table's name is the table itself, and it is refused untouched.
TEST(WindowsCommandLineDiffers, ANameInAnotherCaseIsTheTable) {
  DbfTable table = testing::SampleTable(3);
  const WindowsCase c{"", table.Bytes(), {"table.dbf", "TABLE.DBF"}, ""};
  const RunSeen windows = RunCase(c, {ZORBEL_WINE_RUN, ZORBEL_WINDOWS_BINARY});
  EXPECT_EQ(windows.status, 1);
  EXPECT_EQ(windows.standardError, "zorbel: TABLE.DBF: the output is the table itself\n");
  EXPECT_EQ(windows.files, (std::map<std::string, std::string>{{"table.dbf", table.Bytes()}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsCommandLine, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WindowsCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace zorbel::e2e

#endif
