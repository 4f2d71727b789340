// Every example the man page marks runs as printed on each build of zorbel (as `zorbel` on the
// PATH), in a folder holding the page's table people.dbf, and data/people.dbf for the script
// over a folder. A comment line right before an example's .EX marks it:
//
//   .\" console example      lines starting with "$ " are commands, each run on its own by sh
//   .EX                      on a terminal, so that the summary line shows; the lines under a
//   $ zorbel ...             command are exactly what the terminal then shows; every command
//   ...                      ends with status 0, or with the status the mark gives
//   .EE                      (".\" console example, status 2")
//
//   .\" sh example           a script, run whole by sh: it ends with status 0 and shows nothing
//
// The text is read as man shows it: \- is a minus, \e a backslash, \(aq a quote, and a line that
// ends in \e (broken to fit the page) goes on in the next. The blocks run in the page's order in
// one folder, so a later block sees the files an earlier one wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentExamples.h"
#include "ZorbelSession.h"
#include "harness/PtyScreen.h"

namespace zorbel::e2e {
namespace {

namespace fs = std::filesystem;
using Kind = DocumentExample::Kind;

// The roff escapes the examples use, as man shows them.
constexpr struct {
  std::string_view escape;
  std::string_view shown;
} kEscapes[] = {{"\\-", "-"}, {"\\e", "\\"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\&", ""}};

// An example's lines as shown: escapes replaced, lines broken to fit the page joined again.
std::vector<std::string> ShownLines(const std::vector<std::string>& roff, int firstLine) {
  std::vector<std::string> lines;
  bool goesOn = false;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    const std::string& line = roff[i];
    const int number = firstLine + static_cast<int>(i);
    if (line.starts_with(".") || line.starts_with("'")) {
      ADD_FAILURE() << "man page line " << number << ": a request inside an example: " << line;
    }
    std::string shown;
    bool endsBroken = false;
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] != '\\') {
        shown += line[at++];
        continue;
      }
      const auto known = std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](auto e) {
        return std::string_view(line).substr(at).starts_with(e.escape);
      });
      if (known == std::end(kEscapes)) {
        ADD_FAILURE() << "man page line " << number
                      << ": an escape this test does not read: " << line.substr(at);
        break;
      }
      at += known->escape.size();
      endsBroken = known->escape == "\\e" && at == line.size();
      if (!endsBroken) shown += known->shown;
    }
    if (goesOn) {
      lines.back() += shown;
    } else {
      lines.push_back(shown);
    }
    goesOn = endsBroken;
  }
  return lines;
}

// The mark of an example: its kind and the status its commands end with; nothing for a line
// that is no mark.
std::optional<DocumentExample> MarkOf(const std::string& line, int number) {
  if (line == ".\\\" sh example") return DocumentExample{number, Kind::kScript, "", ""};
  const std::string console = ".\\\" console example";
  if (line == console) return DocumentExample{number, Kind::kCommand, "", ""};
  const std::string withStatus = console + ", status ";
  if (line.starts_with(withStatus)) {
    return DocumentExample{number, Kind::kCommand, "", "",
                           std::stoi(line.substr(withStatus.size()))};
  }
  return std::nullopt;
}

std::vector<DocumentExample> ExamplesOf(const std::string& page) {
  std::vector<DocumentExample> examples;
  std::istringstream in(page);
  std::optional<DocumentExample> mark;
  bool inBlock = false;
  int number = 0;
  std::vector<std::string> block;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!mark) {
      mark = MarkOf(line, number);
    } else if (!inBlock) {
      inBlock = line == ".EX";
      if (!inBlock) {
        ADD_FAILURE() << "man page line " << mark->line << ": the mark is not right before .EX";
        mark.reset();
      }
      block.clear();
    } else if (line != ".EE") {
      block.push_back(line);
    } else {
      const std::vector<std::string> shown = ShownLines(block, mark->line + 2);
      if (mark->kind == Kind::kCommand) {
        AddSession(examples, shown, mark->line + 2, mark->status, "man page");
      } else {
        std::string script;
        for (const std::string& row : shown)
          script += row + "\n";
        examples.push_back({mark->line + 2, Kind::kScript, script, ""});
      }
      mark.reset();
      inBlock = false;
    }
  }
  EXPECT_FALSE(mark.has_value()) << "man page line " << mark->line << ": the example is not closed";
  return examples;
}

// What a terminal wide and tall enough for every example shows once the command has ended: its
// rows without trailing blanks, the blank ones after the last row written left out.
struct TerminalRun {
  std::optional<ExitSeen> exit;
  std::string shown;
};

TerminalRun RunOnTerminal(const ExampleFolder& folder, const std::string& script) {
  PtyLaunch launch;
  launch.program = "/bin/sh";
  launch.arguments = {"-c", folder.PathLine() + script};
  launch.columns = 250;
  launch.rows = 60;
  launch.workingDirectory = folder.path().string();
  PtyScreen screen(launch);
  TerminalRun run;
  run.exit = screen.WaitForExit(std::chrono::seconds{60});
  int last = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    if (!Row(screen, row).empty()) last = row;
  }
  EXPECT_LT(last, screen.rows()) << "the output may have scrolled off the terminal";
  for (int row = 1; row <= last; ++row)
    run.shown += Row(screen, row) + "\n";
  return run;
}

ZORBEL_SUITE_ON_EACH_BUILD(ManPageExamples);

TEST_P(ManPageExamples, RunAsPrinted) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  const std::vector<DocumentExample> examples = ExamplesOf(FileText(source / "man/zorbel.1"));
  ASSERT_FALSE(examples.empty()) << "the man page marks no example";

  ExampleFolder folder(Binary());
  fs::copy_file(source / "examples/people.dbf", folder.path() / "people.dbf");
  fs::create_directory(folder.path() / "data");
  fs::copy_file(source / "examples/people.dbf", folder.path() / "data/people.dbf");

  for (const DocumentExample& example : examples) {
    SCOPED_TRACE("man page line " + std::to_string(example.line) + ": " + example.script);
    const TerminalRun run = RunOnTerminal(folder, example.script);
    ExpectAsPrinted(example, run.exit, run.shown);
  }
  // The script over a folder converted its table.
  EXPECT_EQ(folder.folder().Read("out/people.txt"), folder.folder().Read("people.txt"));
}

}  // namespace
}  // namespace zorbel::e2e
