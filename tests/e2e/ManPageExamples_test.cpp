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
  const std::vector<DocumentExample> examples =
      ExamplesOfManPage(FileText(source / "man/zorbel.1"));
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
