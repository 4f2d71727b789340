#include "command/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/CommandOptions.h"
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

std::string Label(const std::vector<std::string_view>& arguments) {
  std::string label;
  for (const std::string_view argument : arguments)
    label += std::string(argument) + " ";
  return label;
}

TEST(CommandLineTest, FormsAndTheirNames) {
  const struct {
    std::vector<std::string_view> arguments;
    CommandForm form;
  } cases[] = {
      {{}, DialogueRequest{}},
      {{"in.dbf", "out.txt"}, ConversionRequest{.table = "in.dbf", .output = "out.txt"}},
      {{"-q", "in.dbf", "out.txt"},
       ConversionRequest{.table = "in.dbf", .output = "out.txt", .quiet = true}},
      {{"in.dbf", "--skip-deleted", "out.txt", "-q"},
       ConversionRequest{
           .table = "in.dbf", .output = "out.txt", .quiet = true, .skipDeleted = true}},
      {{"-", "-"}, ConversionRequest{.table = "-", .output = "-"}},
      {{"--", "-q", "--layout"}, ConversionRequest{.table = "-q", .output = "--layout"}},
      {{"-q", "--", "--help", "x"},
       ConversionRequest{.table = "--help", .output = "x", .quiet = true}},
      {{"--layout", "t.dbf"}, LayoutRequest{.tables = {"t.dbf"}}},
      {{"--json", "--layout", "t.dbf"},
       LayoutRequest{.tables = {"t.dbf"}, .form = LayoutForm::kJson}},
      {{"--layout", "--", "-t.dbf"}, LayoutRequest{.tables = {"-t.dbf"}}},
      {{"--help"}, HelpRequest{}},
      {{"-h"}, HelpRequest{}},
      {{"-h", "--version"}, HelpRequest{}},
      {{"-q", "a", "-h"}, HelpRequest{}},
      {{"--version"}, VersionRequest{}},
      {{"--quiet", "in.dbf", "out.txt"},
       ConversionRequest{.table = "in.dbf", .output = "out.txt", .quiet = true}},
      {{"--qu", "--skip", "in.dbf", "out.txt"},
       ConversionRequest{
           .table = "in.dbf", .output = "out.txt", .quiet = true, .skipDeleted = true}},
      {{"--lay", "--js", "t.dbf"}, LayoutRequest{.tables = {"t.dbf"}, .form = LayoutForm::kJson}},
      {{"--h"}, HelpRequest{}},
      {{"--v"}, VersionRequest{}},
      {{"--with-flag", "in.dbf", "out.txt"},
       ConversionRequest{.table = "in.dbf", .output = "out.txt", .withFlag = true}},
      {{"--wi", "--skip", "--line-end=none", "in.dbf", "out.txt"},
       ConversionRequest{.table = "in.dbf",
                         .output = "out.txt",
                         .skipDeleted = true,
                         .withFlag = true,
                         .lineEnd = LineEnd::kNone}},
      {{"--layout", "--copy", "t.dbf"},
       LayoutRequest{.tables = {"t.dbf"}, .form = LayoutForm::kCopybook}},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandForm>(parsed))
        << Label(c.arguments) << ": " << std::get<UsageError>(parsed).what;
    const CommandForm& form = std::get<CommandForm>(parsed);
    EXPECT_EQ(form.index(), c.form.index()) << Label(c.arguments);
    EXPECT_TRUE(form == c.form) << Label(c.arguments);
  }
}

TEST(CommandLineTest, LayoutFormsAndTheirTables) {
  const struct {
    std::vector<std::string_view> arguments;
    LayoutRequest request;
  } cases[] = {
      {{"--layout", "t.dbf"}, {.tables = {"t.dbf"}}},
      {{"--layout", "--csv", "t.dbf"}, {.tables = {"t.dbf"}, .form = LayoutForm::kCsv}},
      {{"--json", "--layout", "a.dbf", "-", "b.dbf"},
       {.tables = {"a.dbf", "-", "b.dbf"}, .form = LayoutForm::kJson}},
      {{"a.dbf", "--layout", "--", "-b.dbf"}, {.tables = {"a.dbf", "-b.dbf"}}},
      {{"--layout", "--line-end", "lf", "t.dbf"}, {.tables = {"t.dbf"}, .lineEnd = LineEnd::kLf}},
      // As given: whether the host's iconv knows a name is told when the host is at hand.
      {{"--layout", "--code-page=cp1251", "t.dbf"}, {.tables = {"t.dbf"}, .codePage = "cp1251"}},
      {{"--code", "NO-SUCH-CODE", "--layout", "t.dbf"},
       {.tables = {"t.dbf"}, .codePage = "NO-SUCH-CODE"}},
      {{"--layout", "--with-flag", "a.dbf", "b.dbf"},
       {.tables = {"a.dbf", "b.dbf"}, .withFlag = true}},
      {{"--copybook", "--layout", "--line-end=none", "--with-flag", "t.dbf"},
       {.tables = {"t.dbf"},
        .form = LayoutForm::kCopybook,
        .lineEnd = LineEnd::kNone,
        .withFlag = true}},
      {{"--layout", "--csv", "--with-flag", "t.dbf"},
       {.tables = {"t.dbf"}, .form = LayoutForm::kCsv, .withFlag = true}},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandForm>(parsed)) << Label(c.arguments);
    const CommandForm& form = std::get<CommandForm>(parsed);
    ASSERT_TRUE(std::holds_alternative<LayoutRequest>(form)) << Label(c.arguments);
    const LayoutRequest& layout = std::get<LayoutRequest>(form);
    EXPECT_EQ(layout.tables, c.request.tables) << Label(c.arguments);
    EXPECT_EQ(layout.form, c.request.form) << Label(c.arguments);
    EXPECT_EQ(layout.lineEnd, c.request.lineEnd) << Label(c.arguments);
    EXPECT_EQ(layout.codePage, c.request.codePage) << Label(c.arguments);
    EXPECT_EQ(layout.withFlag, c.request.withFlag) << Label(c.arguments);
  }
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string what;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"-qh", "a", "b"}, "unknown option '-qh'"},
      {{"-q=1", "a", "b"}, "unknown option '-q=1'"},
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
      {{"--code-page=1252", "a", "b"}, "--code-page goes with --layout"},
      {{"--layout", "--code-page", "a b", "t"},
       "--code-page takes a code page number or a name iconv knows, not 'a b'"},
      {{"--layout", "t", "--code-page"}, "option '--code-page' needs a value"},
      {{"--", "--help"}, "the output is missing after '--help'"},
      {{"--copybook", "a", "b"}, "--copybook goes with --layout"},
      {{"--layout", "--copybook", "a", "b"}, "--copybook takes one table, not 2 names"},
      {{"--layout", "--json", "--copybook", "a"}, "--json and --copybook are two forms: give one"},
      {{"--layout", "--copybook", "--csv", "a"}, "--csv and --copybook are two forms: give one"},
      {{"--layout", "--copybook", "--csv", "--json", "a"},
       "--json, --csv and --copybook are three forms: give one"},
      {{"--layout", "--c", "a"}, "option '--c' is ambiguous: --code-page, --csv or --copybook"},
      {{"--with-flag=yes", "a", "b"}, "option '--with-flag' takes no value"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.what;
    EXPECT_EQ(std::get<UsageError>(parsed).what, c.what);
  }
}

TEST(CommandLineTest, HelpFitsEightyColumnsNamesTheManualAndShowsTheForms) {
  const std::string help = HelpText();
  std::istringstream lines{help};
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_LT(line.size(), 80u) << line;
  EXPECT_LE(count, 23u) << "more than a screen";
  for (const char* text : {"man zorbel", "zorbel [OPTION]... TABLE OUTPUT",
                           "zorbel --layout [--json|--csv|--copybook] [OPTION]... TABLE...",
                           "zorbel --help | --version", "--quiet", "any unique prefix"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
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
  const std::string help = HelpText();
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
      {{"-h"}, 0, help, ""},
      {{"t.dbf", "-h", "out.txt"}, 0, help, ""},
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
      {{"--with-flag", "t.dbf", "-"}, 0, " " + a + "\r\n " + b + "\r\n", ""},
      {{"--w", "--li=none", "t.dbf", "-"}, 0, " " + a + " " + b, ""},
  };
  for (const auto& c : cases) {
    const std::string label = Label(c.arguments);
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
      {{"--lay", "--cop", "--w", "t.dbf"}, {"--layout", "--copybook", "--with-flag", "t.dbf"}},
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
    EXPECT_EQ(RunCommandLine(arguments, host), 1) << Label(arguments);
    EXPECT_EQ(host.errors, "zorbel: write error: No space left on device\n") << Label(arguments);
    close(host.standardOutput);
  }
}

// The option table is what the parser reads: every option is reached by its long name, by
// each prefix of it that no other option shares, and by its short name, and sets something.
TEST(CommandOptionsTest, EveryOptionIsReachedByItsNamesAndPrefixes) {
  // A value each option that takes one accepts, other than its default.
  const std::map<std::string_view, std::string_view> valueOf = {{"--line-end", "lf"},
                                                                {"--code-page", "1252"}};
  for (const CommandOption& option : kCommandOptions) {
    const bool takesValue = std::holds_alternative<OptionValue>(option.sets);
    std::string_view value;
    if (takesValue) {
      ASSERT_TRUE(valueOf.contains(option.longName)) << option.longName << ": give it a value";
      value = valueOf.at(option.longName);
    }
    const auto given = [&](std::string_view name) {
      std::vector<std::string_view> arguments{name};
      if (takesValue) arguments.push_back(value);
      return GatherArguments(arguments);
    };
    const GivenArguments whole = given(option.longName);
    ASSERT_FALSE(whole.wrong) << option.longName << ": " << whole.wrong->what;
    EXPECT_TRUE(whole.names.empty()) << option.longName;
    EXPECT_FALSE(whole.options == GivenOptions{}) << option.longName << " sets nothing";

    // The shortest prefix that is this option's alone, and every longer one.
    std::size_t unique = option.longName.size();
    for (std::size_t length = option.longName.size(); length > 2; --length) {
      const std::string_view prefix = option.longName.substr(0, length);
      const bool shared = std::any_of(
          std::begin(kCommandOptions), std::end(kCommandOptions), [&](const CommandOption& other) {
            return &other != &option && other.longName.starts_with(prefix);
          });
      if (shared) break;
      unique = length;
    }
    std::vector<std::string> spellings;
    for (std::size_t length = unique; length <= option.longName.size(); ++length)
      spellings.emplace_back(option.longName.substr(0, length));
    if (option.shortName != '\0') spellings.push_back(std::string{'-', option.shortName});
    for (const std::string& spelling : spellings) {
      const GivenArguments named = given(spelling);
      EXPECT_FALSE(named.wrong) << spelling << ": " << named.wrong->what;
      EXPECT_TRUE(named.options == whole.options) << spelling << " is not " << option.longName;
      if (takesValue && spelling.starts_with("--")) {
        const std::string attached = spelling + "=" + std::string(value);
        const std::vector<std::string_view> arguments{attached};
        EXPECT_TRUE(GatherArguments(arguments).options == whole.options) << attached;
      }
    }
  }
}

// The names an option line of --help or a tag of the manual's OPTIONS gives, each without the
// value after "=": "-q, --quiet" gives -q and --quiet.
std::set<std::string> OptionNamesIn(std::string_view column) {
  std::set<std::string> names;
  std::istringstream words{std::string(column)};
  for (std::string word; words >> word;) {
    if (word.ends_with(',')) word.pop_back();
    if (!word.starts_with('-')) continue;
    names.insert(word.substr(0, word.find('=')));
  }
  return names;
}

// Every name of the table, and the end of the options.
std::set<std::string> NamesOfTheTable() {
  std::set<std::string> names = {std::string(kOptionsEnd)};
  for (const CommandOption& option : kCommandOptions) {
    names.emplace(option.longName);
    if (option.shortName != '\0') names.insert(std::string{'-', option.shortName});
  }
  return names;
}

TEST(CommandOptionsTest, TheHelpListsEveryOption) {
  std::set<std::string> listed;
  std::istringstream lines{HelpText()};
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // The names end where two blanks begin the help line's words.
    const std::size_t words = line.find("  ", 2);
    ASSERT_NE(words, std::string::npos) << line;
    listed.merge(OptionNamesIn(std::string_view(line).substr(2, words - 2)));
  }
  EXPECT_EQ(listed, NamesOfTheTable());
}

TEST(CommandOptionsTest, TheManualListsEveryOption) {
  std::ifstream page(ZORBEL_MAN_PAGE);
  ASSERT_TRUE(page) << ZORBEL_MAN_PAGE;
  std::set<std::string> listed;
  bool inOptions = false;
  bool tagFollows = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (tagFollows) {
      // ".BR \-q \", \" \-\-quiet": the font macro, quotes and escaped minus signs away.
      std::string tag = line.substr(line.find(' ') + 1);
      for (std::size_t at; (at = tag.find("\\-")) != std::string::npos;)
        tag.erase(at, 1);
      std::erase(tag, '"');
      listed.merge(OptionNamesIn(tag));
    }
    tagFollows = line == ".TP";
  }
  EXPECT_EQ(listed, NamesOfTheTable());
}

}  // namespace
}  // namespace zorbel
