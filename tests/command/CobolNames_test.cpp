// The COBOL words of a copybook against the compiler the tests have: GnuCOBOL's cobc (Debian's
// gnucobol3, which make test installs), with every dialect it knows.
#include "command/CobolNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command/CobolReservedWords.h"
#include "support/ShellOutput.h"
#include "support/TemporaryFolder.h"

namespace zorbel {
namespace {

namespace fs = std::filesystem;
using testing::ShellOutput;

// The dialects of the installed cobc, by its configuration files.
std::vector<std::string> Dialects() {
  std::vector<std::string> dialects;
  for (const auto& entry : fs::directory_iterator("/etc/gnucobol")) {
    if (entry.path().extension() == ".conf") dialects.push_back(entry.path().stem().string());
  }
  return dialects;
}

// The first word of each line of a listing that names words, from the line after `title`.
std::vector<std::string> ListedWords(const std::string& listing, const std::string& title) {
  std::vector<std::string> words;
  std::istringstream lines(listing);
  bool listed = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(title)) {
      listed = true;
    } else if (line.empty() || line.starts_with("Internal registers")) {
      listed = line.starts_with("Extra") && listed;
    } else if (listed && !line.starts_with("Extra")) {
      words.push_back(line.substr(0, line.find(' ')));
    }
  }
  return words;
}

class CobolCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ShellOutput("command -v cobc").second, 0)
        << "cobc is not installed: it is in the Debian package gnucobol3, which make test "
           "installs (scripts/install-test-deps)";
  }

  // Every word that some dialect of cobc reserves, and every intrinsic function's name.
  static std::vector<std::string> ReservedByCobc() {
    std::vector<std::string> reserved;
    for (const std::string& dialect : Dialects()) {
      const auto [listing, status] = ShellOutput("timeout 60 cobc --list-reserved -std=" + dialect);
      EXPECT_EQ(status, 0) << dialect;
      const std::vector<std::string> words = ListedWords(listing, "Reserved Words");
      EXPECT_GT(words.size(), 300u) << dialect << ": the listing was not read\n" << listing;
      reserved.insert(reserved.end(), words.begin(), words.end());
    }
    const auto [intrinsics, status] = ShellOutput("timeout 60 cobc --list-intrinsics");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> functions = ListedWords(intrinsics, "Intrinsic Function");
    EXPECT_GT(functions.size(), 90u) << intrinsics;
    reserved.insert(reserved.end(), functions.begin(), functions.end());
    std::sort(reserved.begin(), reserved.end());
    reserved.erase(std::unique(reserved.begin(), reserved.end()), reserved.end());
    return reserved;
  }
};

// Each of them is made into another word: the list the rule carries holds them all.
TEST_F(CobolCompilerTest, EveryWordCobcReservesIsMadeIntoAnother) {
  for (const std::string& word : ReservedByCobc()) {
    CobolNames names;
    EXPECT_NE(names.Give(word, "FIELD"), word) << word << " is reserved";
    // The C library's names (LC_ALL) hold an underscore, which no word given does.
    EXPECT_TRUE(IsCobolReservedWord(word) || word.find('_') != std::string::npos) << word;
  }
}

// A record of an item named by the rule after each of them compiles in every dialect, and with
// the intrinsic functions' names reserved where a dialect lets a program reserve them; each item
// can be moved to and displayed.
TEST_F(CobolCompilerTest, TheWordsGivenCompileInEveryDialect) {
  CobolNames names;
  std::vector<std::string> words;
  for (const std::string& word : ReservedByCobc())
    words.push_back(names.Give(word, "FIELD"));
  const std::string record = names.Give("RECORD", "TABLE");
  const auto program = [&](bool functionsReserved) {
    std::string text =
        "       IDENTIFICATION DIVISION.\n"
        "       PROGRAM-ID. ALL-NAMES.\n";
    if (functionsReserved) {
      text +=
          "       ENVIRONMENT DIVISION.\n"
          "       CONFIGURATION SECTION.\n"
          "       REPOSITORY.\n"
          "           FUNCTION ALL INTRINSIC.\n";
    }
    text +=
        "       DATA DIVISION.\n"
        "       WORKING-STORAGE SECTION.\n"
        "       01  " +
        record + ".\n";
    for (const std::string& word : words)
      text += "           05  " + word + " PIC X(2).\n";
    text += "       PROCEDURE DIVISION.\n";
    for (const std::string& word : words)
      text += "           MOVE \"AB\" TO " + word + "\n           DISPLAY " + word + "\n";
    return text + "           STOP RUN.\n";
  };
  TemporaryFolder folder("zorbel-cobol-names-");
  std::ofstream("names.cob") << program(false);
  std::ofstream("functions.cob") << program(true);
  for (const std::string& dialect : Dialects()) {
    const auto [errors, compiled] =
        ShellOutput("timeout 60 cobc -fsyntax-only -std=" + dialect + " names.cob 2>&1");
    EXPECT_EQ(compiled, 0) << dialect << ":\n" << errors.substr(0, 2000);
  }
  const auto [errors, compiled] = ShellOutput("timeout 60 cobc -fsyntax-only functions.cob 2>&1");
  EXPECT_EQ(compiled, 0) << errors.substr(0, 2000);
}

}  // namespace
}  // namespace zorbel
