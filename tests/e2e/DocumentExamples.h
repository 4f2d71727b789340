#pragma once

// What the tests that run the examples of zorbel's documents (the README, the man page) share:
// the examples as read from a document, and a folder to run them in with the build under test
// on the PATH as `zorbel`.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ZorbelSession.h"

namespace zorbel::e2e {

struct DocumentExample {
  enum class Kind {
    kCommand,  // one command of a session and what it prints
    kScript,   // a script run whole, which prints nothing
    kScreen,   // the dialogue's final screen for the two names typed at its prompts
  };

  int line;  // of the document, where the command or the block starts
  Kind kind;
  std::string script;  // the command or the script; for a screen, the lines typed
  std::string output;  // what the command prints, or the screen's rows
  int status = 0;      // the command's or the script's exit status
};

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A session's lines as a reader sees them: each line starting with "$ " is a command, and the
// lines under it, up to the next command, are what it prints. `firstLine` is the document's
// line of the first of them; every command is expected to end with `status`.
inline void AddSession(std::vector<DocumentExample>& examples,
                       const std::vector<std::string>& lines, int firstLine, int status,
                       const std::string& document) {
  bool commandSeen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = firstLine + static_cast<int>(i);
    if (line.starts_with("$ ")) {
      examples.push_back({number, DocumentExample::Kind::kCommand, line.substr(2), "", status});
      commandSeen = true;
    } else if (commandSeen) {
      examples.back().output += line + "\n";
    } else {
      ADD_FAILURE() << document << " line " << number
                    << ": output before the session's first command";
    }
  }
}

// The example ran as printed: it ended by itself with its status and showed what it shows.
inline void ExpectAsPrinted(const DocumentExample& example, const std::optional<ExitSeen>& exit,
                            const std::string& shown) {
  if (!exit) {
    ADD_FAILURE() << "did not end in time";
    return;
  }
  EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal;
  EXPECT_EQ(exit->code, example.status) << shown;
  EXPECT_EQ(shown, example.output);
}

// A fresh folder whose bin/zorbel is the build under test.
class ExampleFolder {
 public:
  explicit ExampleFolder(const std::string& binary) {
    std::filesystem::create_directory(folder_.path() / "bin");
    std::filesystem::create_symlink(binary, folder_.path() / "bin" / "zorbel");
  }

  const RunFolder& folder() const { return folder_; }
  const std::filesystem::path& path() const { return folder_.path(); }

  // The line a script begins with: the reader's PATH, with this build first.
  std::string PathLine() const {
    return "PATH='" + (folder_.path() / "bin").string() + "':\"$PATH\"\n";
  }

 private:
  RunFolder folder_;
};

}  // namespace zorbel::e2e
