#pragma once

// What the tests that run the examples of zorbel's documents (the README, the man page) share:
// the examples as read from a document, and a folder to run them in with the build under test
// on the PATH as `zorbel`.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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

// The roff escapes the examples use, as man shows them.
constexpr struct {
  std::string_view escape;
  std::string_view shown;
} kEscapes[] = {{"\\-", "-"}, {"\\e", "\\"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\&", ""}};

// An example's lines as shown: escapes replaced, lines broken to fit the page joined again.
inline std::vector<std::string> ShownLines(const std::vector<std::string>& roff, int firstLine) {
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
inline std::optional<DocumentExample> MarkOf(const std::string& line, int number) {
  if (line == ".\\\" sh example")
    return DocumentExample{number, DocumentExample::Kind::kScript, "", ""};
  const std::string console = ".\\\" console example";
  if (line == console) return DocumentExample{number, DocumentExample::Kind::kCommand, "", ""};
  const std::string withStatus = console + ", status ";
  if (line.starts_with(withStatus)) {
    return DocumentExample{number, DocumentExample::Kind::kCommand, "", "",
                           std::stoi(line.substr(withStatus.size()))};
  }
  return std::nullopt;
}

// The marked examples of a man page, in its order: a session's commands each as an example of
// its own, a script whole.
inline std::vector<DocumentExample> ExamplesOfManPage(const std::string& page) {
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
      if (mark->kind == DocumentExample::Kind::kCommand) {
        AddSession(examples, shown, mark->line + 2, mark->status, "man page");
      } else {
        std::string script;
        for (const std::string& row : shown)
          script += row + "\n";
        examples.push_back({mark->line + 2, DocumentExample::Kind::kScript, script, ""});
      }
      mark.reset();
      inBlock = false;
    }
  }
  EXPECT_FALSE(mark.has_value()) << "man page line " << mark->line << ": the example is not closed";
  return examples;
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

  // The line a script begins with: the reader's PATH, with this build first and the system's
  // programs next, so that the recipes' python3 is Debian's, with the modules make test
  // installs, not one a version manager put first.
  std::string PathLine() const {
    return "PATH='" + (folder_.path() / "bin").string() + "':/usr/bin:/bin:\"$PATH\"\n";
  }

 private:
  RunFolder folder_;
};

}  // namespace zorbel::e2e
