#include "conversion/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "conversion/ProgramText.h"

namespace zorbel {
namespace {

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

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string what;
  } cases[] = {
      {{"-h"}, "unknown option '-h'"},
      {{"--versio"}, "unknown option '--versio'"},
      {{"-qs", "a", "b"}, "unknown option '-qs'"},
      {{"a", "b", "--quiet"}, "unknown option '--quiet'"},
      {{"in.dbf"}, "the output is missing after 'in.dbf'"},
      {{"-q"}, "the table and the output are missing"},
      {{"a", "b", "c"}, "a conversion takes a table and an output, not 3 names"},
      {{"--layout"}, "--layout needs the name of a table"},
      {{"--layout", "a", "b"}, "--layout takes one table, not 2 names"},
      {{"--layout", "-q", "a"}, "--layout takes no -q"},
      {{"--layout", "--skip-deleted", "a"}, "--layout takes no --skip-deleted"},
      {{"--json", "a", "b"}, "--json goes with --layout"},
      {{"--help", "x"}, "--help takes nothing else"},
      {{"--version", "--help"}, "--help takes nothing else"},
      {{"--version", "-q"}, "--version takes nothing else"},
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
  for (const char* text : {"man zorbel", "zorbel [-q] [--skip-deleted] TABLE OUTPUT",
                           "zorbel --layout [--json] TABLE", "zorbel --help | --version"}) {
    EXPECT_NE(kHelpText.find(text), std::string_view::npos) << text;
  }
}

}  // namespace
}  // namespace zorbel
