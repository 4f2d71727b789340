// Every example the README marks runs as printed, from the root of a fresh clone, on each build
// of zorbel (as `zorbel` on the PATH). Three kinds of fenced block are examples:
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
//   ```text example         the dialogue's screen at its end: the names shown after its two
//   ...                      prompts are typed, and the screen left is the block, row for row
//   ```                      (as batch use writes it: no trailing blanks, no trailing blank rows)
//
// The blocks run in the README's order in one folder holding a copy of examples/, so a later
// block sees the files an earlier one wrote. The first word of the info string is what GitHub
// colours the block by; "example" after it marks it for this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentExamples.h"
#include "ZorbelSession.h"

namespace zorbel::e2e {
namespace {

namespace fs = std::filesystem;
using Kind = DocumentExample::Kind;

// The names typed at the two prompts of a screen: what follows each prompt on its row.
std::string TypedAt(const std::string& screen, int line) {
  std::string typed;
  for (const std::string_view prompt : {kTablePrompt, kOutputPrompt}) {
    const std::size_t at = screen.find(prompt);
    if (at == std::string::npos) {
      ADD_FAILURE() << "README line " << line << ": the screen shows no prompt " << prompt;
      continue;
    }
    const std::size_t start = at + prompt.size();
    typed += screen.substr(start, screen.find('\n', start) - start) + "\n";
  }
  return typed;
}

// The marked blocks of the README, a session's commands each as an example of its own.
std::vector<DocumentExample> ExamplesOf(const std::string& readme) {
  const struct {
    std::string_view fence;
    Kind kind;
  } kinds[] = {{"```console example", Kind::kCommand},
               {"```sh example", Kind::kScript},
               {"```text example", Kind::kScreen}};
  std::vector<DocumentExample> examples;
  std::istringstream in(readme);
  const Kind* open = nullptr;
  int number = 0, start = 0;
  std::vector<std::string> block;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (open == nullptr) {
      for (const auto& k : kinds) {
        if (line == k.fence) open = &k.kind;
      }
      start = number + 1;
      block.clear();
    } else if (line != "```") {
      block.push_back(line);
    } else {
      std::string text;
      for (const std::string& row : block)
        text += row + "\n";
      if (*open == Kind::kCommand) AddSession(examples, block, start, 0, "README");
      if (*open == Kind::kScript) examples.push_back({start, Kind::kScript, text, ""});
      if (*open == Kind::kScreen) {
        examples.push_back({start, Kind::kScreen, TypedAt(text, start), text});
      }
      open = nullptr;
    }
  }
  EXPECT_EQ(open, nullptr) << "README line " << start << ": the example block is not closed";
  return examples;
}

ZORBEL_SUITE_ON_EACH_BUILD(ReadmeExamples);

TEST_P(ReadmeExamples, RunAsPrintedFromTheRootOfAFreshClone) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  const std::vector<DocumentExample> examples = ExamplesOf(FileText(source / "README.md"));
  ASSERT_FALSE(examples.empty()) << "the README marks no example";

  ExampleFolder folder(Binary());
  fs::copy(source / "examples", folder.path() / "examples", fs::copy_options::recursive);
  // What the reader's shell has, with this build first on the PATH.
  const std::string prologue = folder.PathLine() + "exec 2>&1\n";

  for (const DocumentExample& example : examples) {
    SCOPED_TRACE("README line " + std::to_string(example.line) + ": " + example.script);
    const BatchRun run =
        example.kind == Kind::kScreen
            ? RunCommand(folder.folder(), {Binary()}, example.script)
            : RunCommand(folder.folder(), {"/bin/sh", "-c", prologue + example.script}, "");
    ExpectAsPrinted(example, run.exit, run.standardOutput);
    EXPECT_EQ(run.standardError, "");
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
