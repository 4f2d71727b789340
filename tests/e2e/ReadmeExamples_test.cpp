// Every example the README marks runs as printed, from the root of a fresh clone, on each build
// of zorbel (as `zorbel` on the PATH). Two kinds of fenced block are examples:
//
//   ```console example      lines starting with "$ " are commands, each run on its own by sh;
//   $ zorbel ...             the lines under a command are exactly what it prints, standard
//   ...                      output and error together, as a terminal shows them (no progress
//   ```                      line: standard error is no terminal here)
//
//   ```sh example           a script, run whole by sh: it ends with status 0 and prints nothing
//   ...
//   ```
//
// The blocks run in the README's order in one folder holding a copy of examples/, so a later
// block sees the files an earlier one wrote. The first word of the info string is what GitHub
// colours the block by; "example" after it marks it for this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ZorbelSession.h"

namespace zorbel::e2e {
namespace {

namespace fs = std::filesystem;

struct Example {
  int line;            // of the README, where the block starts
  bool session;        // console: commands and their output; otherwise one script
  std::string script;  // the command or the script
  std::string output;  // what a command of a session prints
};

// The marked blocks of the README, a session's commands each as an example of its own.
std::vector<Example> ExamplesOf(const std::string& readme) {
  std::vector<Example> examples;
  std::istringstream in(readme);
  bool inBlock = false, session = false, commandSeen = false;
  int number = 0, start = 0;
  std::string script;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!inBlock) {
      if (line == "```console example" || line == "```sh example") {
        inBlock = true;
        session = line == "```console example";
        commandSeen = false;
        start = number;
        script.clear();
      }
    } else if (line == "```") {
      inBlock = false;
      if (!session) examples.push_back({start, false, script, ""});
    } else if (!session) {
      script += line + "\n";
    } else if (line.rfind("$ ", 0) == 0) {
      examples.push_back({number, true, line.substr(2), ""});
      commandSeen = true;
    } else if (commandSeen) {
      examples.back().output += line + "\n";
    } else {
      ADD_FAILURE() << "README line " << number << ": output before the session's first command";
    }
  }
  EXPECT_FALSE(inBlock) << "README line " << start << ": the example block is not closed";
  return examples;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZORBEL_SUITE_ON_EACH_BUILD(ReadmeExamples);

TEST_P(ReadmeExamples, RunAsPrintedFromTheRootOfAFreshClone) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  const std::vector<Example> examples = ExamplesOf(FileText(source / "README.md"));
  ASSERT_FALSE(examples.empty()) << "the README marks no example";

  RunFolder folder;
  fs::copy(source / "examples", folder.path() / "examples", fs::copy_options::recursive);
  fs::create_directory(folder.path() / "bin");
  fs::create_symlink(Binary(), folder.path() / "bin" / "zorbel");
  // What the reader's shell has, with this build first on the PATH.
  const std::string prologue =
      "PATH='" + (folder.path() / "bin").string() + "':\"$PATH\"\nexec 2>&1\n";

  for (const Example& example : examples) {
    SCOPED_TRACE("README line " + std::to_string(example.line) + ": " + example.script);
    const BatchRun run = RunCommand(folder, {"/bin/sh", "-c", prologue + example.script}, "");
    ASSERT_TRUE(run.exit.has_value()) << "did not end in time";
    EXPECT_TRUE(run.exit->exited) << "ended by signal " << run.exit->signal;
    EXPECT_EQ(run.exit->code, 0) << run.standardOutput;
    EXPECT_EQ(run.standardOutput, example.output);
  }
}

// The table kept in the repository is the one its script writes, so the two never drift apart.
TEST(ExampleTable, IsWhatItsScriptWrites) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  RunFolder folder;
  const BatchRun run = RunCommand(
      folder, {"/bin/sh", (source / "examples/make-people").string(), folder.PathOf("new.dbf")},
      "");
  ASSERT_TRUE(run.exit.has_value()) << "did not end in time";
  EXPECT_EQ(run.exit->code, 0) << run.standardError;
  const std::string kept = FileText(source / "examples/people.dbf");
  EXPECT_EQ(kept.size(), 97u + 3 * 19 + 1);  // header, three records, end mark
  EXPECT_EQ(folder.Read("new.dbf"), kept);
}

}  // namespace
}  // namespace zorbel::e2e
