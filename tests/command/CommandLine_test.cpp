#include "command/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "command/CommandTexts.h"
#include "support/DbfTable.h"
#include "support/GatheringCommandHost.h"
#include "support/TemporaryFolder.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

std::variant<CommandForm, UsageError> Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

struct FormCase {
  std::vector<std::string_view> arguments;
  CommandForm::Kind kind;
  std::string table;
  std::string output;
  bool quiet = false;
  bool skipDeleted = false;
  bool json = false;
};

TEST(CommandLineTest, FormsAndTheirNames) {
  const FormCase cases[] = {
      {{}, CommandForm::kDialogue, "", ""},
      {{"in.dbf", "out.txt"}, CommandForm::kConvert, "in.dbf", "out.txt"},
      {{"-q", "in.dbf", "out.txt"}, CommandForm::kConvert, "in.dbf", "out.txt", true},
      {{"in.dbf", "--skip-deleted", "out.txt", "-q"},
       CommandForm::kConvert,
       "in.dbf",
       "out.txt",
       true,
       true},
      {{"-", "-"}, CommandForm::kConvert, "-", "-"},
      {{"--", "-q", "--layout"}, CommandForm::kConvert, "-q", "--layout"},
      {{"-q", "--", "--help", "x"}, CommandForm::kConvert, "--help", "x", true},
      {{"--layout", "t.dbf"}, CommandForm::kLayout, "t.dbf", ""},
      {{"--json", "--layout", "t.dbf"}, CommandForm::kLayout, "t.dbf", "", false, false, true},
      {{"--layout", "--", "-t.dbf"}, CommandForm::kLayout, "-t.dbf", ""},
      {{"--help"}, CommandForm::kHelp, "", ""},
      {{"--version"}, CommandForm::kVersion, "", ""},
      {{"--quiet", "in.dbf", "out.txt"}, CommandForm::kConvert, "in.dbf", "out.txt", true},
      {{"--qu", "--skip", "in.dbf", "out.txt"},
       CommandForm::kConvert,
       "in.dbf",
       "out.txt",
       true,
       true},
      {{"--lay", "--js", "t.dbf"}, CommandForm::kLayout, "t.dbf", "", false, false, true},
      {{"--h"}, CommandForm::kHelp, "", ""},
      {{"--v"}, CommandForm::kVersion, "", ""},
  };
  for (const FormCase& c : cases) {
    std::ostringstream label;
    for (auto a : c.arguments)
      label << a << ' ';
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandForm>(parsed))
        << label.str() << ": " << std::get<UsageError>(parsed).what;
    const CommandForm& form = std::get<CommandForm>(parsed);
    EXPECT_EQ(form.kind, c.kind) << label.str();
    EXPECT_EQ(form.table, c.table) << label.str();
    EXPECT_EQ(form.output, c.output) << label.str();
    EXPECT_EQ(form.quiet, c.quiet) << label.str();
    EXPECT_EQ(form.skipDeleted, c.skipDeleted) << label.str();
    EXPECT_EQ(form.json, c.json) << label.str();
  }
}

TEST(CommandLineTest, LayoutFormsAndTheirTables) {
  const struct {
    std::vector<std::string_view> arguments;
    bool json, csv;
    std::vector<std::string> tables;
  } cases[] = {
      {{"--layout", "t.dbf"}, false, false, {"t.dbf"}},
      {{"--layout", "--csv", "t.dbf"}, false, true, {"t.dbf"}},
      {{"--json", "--layout", "a.dbf", "-", "b.dbf"}, true, false, {"a.dbf", "-", "b.dbf"}},
      {{"a.dbf", "--layout", "--", "-b.dbf"}, false, false, {"a.dbf", "-b.dbf"}},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandForm>(parsed)) << c.tables[0];
    const CommandForm& form = std::get<CommandForm>(parsed);
    EXPECT_EQ(form.kind, CommandForm::kLayout);
    EXPECT_EQ(form.json, c.json) << c.tables[0];
    EXPECT_EQ(form.csv, c.csv) << c.tables[0];
    EXPECT_EQ(form.tables, c.tables);
    EXPECT_EQ(form.table, c.tables[0]);
  }
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string what;
  } cases[] = {
      {{"-h"}, "unknown option '-h'"},
      {{"--versions"}, "unknown option '--versions'"},
      {{"-qs", "a", "b"}, "unknown option '-qs'"},
      {{"a", "b", "--quietly"}, "unknown option '--quietly'"},
      {{"--l", "a"}, "option '--l' is ambiguous: --line-end or --layout"},
      {{"--", "a", "b", "c"}, "a conversion takes a table and an output, not 3 names"},
      {{"--line-end=cr", "a", "b"}, "--line-end takes crlf, lf or none, not 'cr'"},
      {{"--line-end=", "a", "b"}, "--line-end takes crlf, lf or none, not ''"},
      {{"--line-end=LF", "a", "b"}, "--line-end takes crlf, lf or none, not 'LF'"},
      {{"a", "b", "--line-end"}, "option '--line-end' needs a value"},
      {{"--json=yes", "--layout", "a"}, "option '--json' takes no value"},
      {{"--skip=1", "a", "b"}, "option '--skip-deleted' takes no value"},
      // The first thing wrong is told.
      {{"--bad", "--l", "a"}, "unknown option '--bad'"},
      {{"in.dbf"}, "the output is missing after 'in.dbf'"},
      {{"-q"}, "the table and the output are missing"},
      {{"a", "b", "c"}, "a conversion takes a table and an output, not 3 names"},
      {{"--layout"}, "--layout needs the name of a table"},
      {{"--layout", "--csv", "a", "b"}, "--csv takes one table, not 2 names"},
      {{"--layout", "--csv", "--json", "a"}, "--json and --csv are two forms: give one"},
      {{"--csv", "a", "b"}, "--csv goes with --layout"},
      {{"--layout", "-q", "a"}, "--layout takes no -q"},
      {{"--layout", "--skip-deleted", "a"}, "--layout takes no --skip-deleted"},
      {{"--json", "a", "b"}, "--json goes with --layout"},
      {{"--", "--help"}, "the output is missing after '--help'"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.what;
    EXPECT_EQ(std::get<UsageError>(parsed).what, c.what);
  }
}

TEST(CommandLineTest, HelpFitsEightyColumnsNamesTheManualAndShowsTheForms) {
  std::istringstream lines{std::string(kHelpText)};
  for (std::string line; std::getline(lines, line);)
    EXPECT_LT(line.size(), 80u) << line;
  for (const char* text :
       {"man zorbel", "zorbel [-q] [--skip-deleted] [--line-end=crlf|lf|none] TABLE OUTPUT",
        "zorbel --layout [--json|--csv] [--line-end=crlf|lf|none] TABLE...",
        "zorbel --help | --version", "--quiet", "any unique prefix"}) {
    EXPECT_NE(kHelpText.find(text), std::string_view::npos) << text;
  }
}

// What a run of the command line left: its status and its two output streams.
struct Ran {
  int status;
  std::string output;
  std::string errors;
};

Ran RunIn(TemporaryFolder& folder, std::vector<std::string_view> arguments) {
  GatheringCommandHost host;
  const std::string outputPath = folder.path() + "/stdout";
  host.standardOutput = open(outputPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(host.standardOutput, 0);
  const int status = RunCommandLine(arguments, host);
  close(host.standardOutput);
  std::ifstream file(outputPath, std::ios::binary);
  return {status, std::string(std::istreambuf_iterator<char>(file), {}), host.errors};
}

// Whole command lines: --help and --version win wherever they stand, a prefix is its option,
// --line-end ends each line as it says.
TEST(CommandLineTest, CommandLinesGiveTheirStatusOutputAndErrors) {
  TemporaryFolder folder("zorbel-command-lines-");
  DbfTable table = SampleTable(2);
  std::ofstream("t.dbf", std::ios::binary) << table.Bytes();
  const std::string help(kHelpText);
  const std::string version(kVersionText);
  const std::string& a = table.records[0];
  const std::string& b = table.records[1];
  const std::string tryHelp = "\nTry 'zorbel --help'.\n";
  const struct {
    std::vector<std::string_view> arguments;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--help"}, 0, help, ""},
      {{"t.dbf", "out.txt", "--help"}, 0, help, ""},
      {{"--help", "t.dbf"}, 0, help, ""},
      {{"--version", "--help"}, 0, help, ""},
      {{"--help", "--version"}, 0, help, ""},
      {{"--bogus", "--help"}, 0, help, ""},
      {{"--l", "--he"}, 0, help, ""},
      {{"--layout", "-q", "--help", "a", "b"}, 0, help, ""},
      {{"--line-end=cr", "--help"}, 0, help, ""},
      {{"--help", "--"}, 0, help, ""},
      {{"--version"}, 0, version, ""},
      {{"t.dbf", "--version"}, 0, version, ""},
      {{"--bogus", "--vers"}, 0, version, ""},
      {{"--v", "-q", "a", "b", "c"}, 0, version, ""},
      {{"--", "--help"}, 2, "", "zorbel: the output is missing after '--help'" + tryHelp},
      {{"--l", "t.dbf"},
       2,
       "",
       "zorbel: option '--l' is ambiguous: --line-end or --layout" + tryHelp},
      {{"--line-end=cr", "t.dbf", "-"},
       2,
       "",
       "zorbel: --line-end takes crlf, lf or none, not 'cr'" + tryHelp},
      {{"t.dbf", "-"}, 0, a + "\r\n" + b + "\r\n", ""},
      {{"--line-end=crlf", "t.dbf", "-"}, 0, a + "\r\n" + b + "\r\n", ""},
      {{"--line-end=lf", "t.dbf", "-"}, 0, a + "\n" + b + "\n", ""},
      {{"t.dbf", "--line-end", "none", "-"}, 0, a + b, ""},
      {{"--line=lf", "t.dbf", "-"}, 0, a + "\n" + b + "\n", ""},
      {{"--li", "lf", "--qu", "--sk", "t.dbf", "-"}, 0, a + "\n" + b + "\n", ""},
      {{"--", "t.dbf", "-"}, 0, a + "\r\n" + b + "\r\n", ""},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const std::string_view argument : c.arguments)
      label += std::string(argument) + " ";
    const Ran ran = RunIn(folder, c.arguments);
    EXPECT_EQ(ran.status, c.status) << label;
    EXPECT_EQ(ran.output, c.output) << label;
    EXPECT_EQ(ran.errors, c.errors) << label;
  }
}

// A prefix runs exactly as the option it stands for.
TEST(CommandLineTest, APrefixRunsAsItsOption) {
  TemporaryFolder folder("zorbel-command-prefixes-");
  std::ofstream("t.dbf", std::ios::binary) << SampleTable(3).Bytes();
  const struct {
    std::vector<std::string_view> prefixed;
    std::vector<std::string_view> whole;
  } cases[] = {
      {{"--lay", "t.dbf"}, {"--layout", "t.dbf"}},
      {{"--la", "--j", "t.dbf"}, {"--layout", "--json", "t.dbf"}},
      {{"--la", "--line-e=lf", "--j", "t.dbf"}, {"--layout", "--line-end=lf", "--json", "t.dbf"}},
      {{"--lay", "--line-end", "none", "t.dbf"}, {"--layout", "--line-end=none", "t.dbf"}},
  };
  for (const auto& c : cases) {
    const Ran prefixed = RunIn(folder, c.prefixed);
    const Ran whole = RunIn(folder, c.whole);
    EXPECT_EQ(prefixed.status, 0) << c.prefixed[0];
    EXPECT_NE(prefixed.output, "") << c.prefixed[0];
    EXPECT_EQ(prefixed.output, whole.output) << c.prefixed[0];
    EXPECT_EQ(prefixed.errors, whole.errors) << c.prefixed[0];
  }
}

TEST(CommandLineTest, VersionNamesTheCopyrightAndTheLicenseInOneLine) {
  EXPECT_EQ(kVersionText,
            "zorbel 1.0\n"
            "Copyright (C) 2026 The zorbel developers\n"
            "License MIT <https://opensource.org/licenses/MIT>: free to use, change and share; "
            "no warranty.\n");
}

using Stream = CommandHost::StandardStream;

// A standard stream closed at the start is told by the form that uses it, before anything is
// opened; the forms that do not use it run.
TEST(CommandLineTest, AClosedStandardStreamIsToldByTheFormThatUsesIt) {
  const struct {
    std::vector<std::string_view> arguments;
    Stream closed;
    std::string error;  // empty: the form is not refused for it
  } cases[] = {
      {{"--help"}, Stream::kOutput, "zorbel: standard output is closed\n"},
      {{"--version"}, Stream::kOutput, "zorbel: standard output is closed\n"},
      {{"--layout", "t.dbf"}, Stream::kOutput, "zorbel: standard output is closed\n"},
      {{"t.dbf", "-"}, Stream::kOutput, "zorbel: standard output is closed\n"},
      {{"-", "out.txt"}, Stream::kInput, "zorbel: standard input is closed\n"},
      {{"--layout", "-"}, Stream::kInput, "zorbel: standard input is closed\n"},
      {{"--layout", "t.dbf", "-"}, Stream::kInput, "zorbel: standard input is closed\n"},
      {{"-", "-"}, Stream::kInput, "zorbel: standard input is closed\n"},
      {{"t.dbf", "out.txt"}, Stream::kOutput, ""},
      {{"t.dbf", "out.txt"}, Stream::kInput, ""},
      {{"--layout", "t.dbf"}, Stream::kInput, ""},
      {{"--help"}, Stream::kError, ""},
  };
  for (const auto& c : cases) {
    GatheringCommandHost host;
    host.closed[static_cast<std::size_t>(c.closed)] = true;
    const CommandForm form = std::get<CommandForm>(Parse(c.arguments));
    const auto refused = RefusedStreamOrName(form, host);
    EXPECT_EQ(refused ? "zorbel: " + *refused + "\n" : "", c.error) << c.arguments[0];
    if (c.error.empty()) continue;
    EXPECT_EQ(RunCommandLine(c.arguments, host), 1) << c.arguments[0];
    EXPECT_EQ(host.errors, c.error) << c.arguments[0];
  }
}

// A name that reaches a file the host holds for itself is neither table nor output; the output
// is not cut.
TEST(CommandLineTest, AFileTheHostHoldsIsRefusedOnEitherSide) {
  TemporaryFolder folder("zorbel-command-line-");
  for (const char* name : {"held.dbf", "other.txt"}) {
    std::ofstream(name) << "kept";
  }
  GatheringCommandHost host;
  host.held.push_back(host.files.FactsOfPath("held.dbf").facts.identity);
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"held.dbf", "other.txt"},
        std::vector<std::string_view>{"other.txt", "held.dbf"},
        std::vector<std::string_view>{"--layout", "held.dbf"},
        std::vector<std::string_view>{"--layout", "other.txt", "held.dbf"}}) {
    host.errors.clear();
    EXPECT_EQ(RunCommandLine(arguments, host), 1) << arguments[0];
    EXPECT_EQ(host.errors, "zorbel: held.dbf: a pipe of zorbel's own\n") << arguments[0];
  }
  for (const char* name : {"held.dbf", "other.txt"}) {
    std::ifstream file(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept") << name;
  }
}

// Whatever a form prints on standard output, a medium that does not take it is told in one
// wording, as other tools tell it.
TEST(CommandLineTest, AFailedWriteOfWhatAFormPrintsIsTold) {
  TemporaryFolder folder("zorbel-command-full-");
  std::ofstream("t.dbf", std::ios::binary) << SampleTable(2).Bytes();
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--help"}, std::vector<std::string_view>{"--version"},
        std::vector<std::string_view>{"--layout", "t.dbf"},
        std::vector<std::string_view>{"--layout", "--json", "t.dbf", "t.dbf"}}) {
    GatheringCommandHost host;
    host.standardOutput = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(host.standardOutput, 0);
    EXPECT_EQ(RunCommandLine(arguments, host), 1) << arguments.back();
    EXPECT_EQ(host.errors, "zorbel: write error: No space left on device\n") << arguments.back();
    close(host.standardOutput);
  }
}

}  // namespace
}  // namespace zorbel
