#pragma once

// What the end-to-end tests of the real zorbel share: a folder of its own for each run, the
// program on a pseudo-terminal started in it, and readings of the screen and the files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "codepage/Cp437.h"
#include "harness/PtyScreen.h"

extern char** environ;

namespace zorbel::e2e {

inline constexpr std::string_view kTablePrompt = "Enter the dBASE (.DBF) file name to convert: ? ";
inline constexpr std::string_view kOutputPrompt = "Enter a name for your new fixed length file: ? ";
inline constexpr std::string_view kExtensionMessage =
    " *** Please enter a valid dBASE file name with the extension .DBF *** ";
inline constexpr std::string_view kRetryMessage = " **  File not found, try again. ** ";
inline constexpr std::string_view kKeyWaitText = "Hit any key to return to system";
inline constexpr int kAnswerColumn = 51;  // the first typed character of either prompt
// The title box of the start screen, rows 3 to 5, as rows without trailing blanks.
inline const std::string kTitleTop =
    "              ┌───────────────────────────────────────────────────┐";
inline const std::string kTitleMiddle =
    "              │ Convert a dBASE file to a Fixed Length ASCII File │";
inline const std::string kTitleBottom =
    "              └───────────────────────────────────────────────────┘";

// A fresh folder under the system's temporary folder, removed with everything in it.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  // Every name in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// A pipe whose buffer is full: a blocking write to its write end waits until someone reads.
struct FullPipe {
  int fds[2] = {-1, -1};
  FullPipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const int flags = fcntl(fds[1], F_GETFL);
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(4096, 'x');
    while (write(fds[1], chunk.data(), chunk.size()) > 0) {
    }
    // Blocking again, as the child's standard stream would be.
    fcntl(fds[1], F_SETFL, flags);
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
};

inline PtyLaunch ZorbelIn(const RunFolder& folder, int columns = 80, int rows = 25,
                          const std::string& program = ZORBEL_BINARY) {
  PtyLaunch launch;
  launch.program = program;
  launch.columns = columns;
  launch.rows = rows;
  launch.workingDirectory = folder.path().string();
  return launch;
}

inline std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// A row as the user reads it: UTF-8, without trailing blanks.
inline std::string Row(const PtyScreen& screen, int row) {
  return Trimmed(screen.RowText(row));
}

// `length` cells of a row from `column` on, as UTF-8.
inline std::string Cells(const PtyScreen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c)
    AppendUtf8(text, screen.CodePointAt(row, c));
  return text;
}

inline bool ScreenHolds(const PtyScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The row that holds the text, 0 when none does.
inline int RowHolding(const PtyScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// A prompt waits for keys: its text is on the row and the cursor shows at the answer.
inline bool WaitForPrompt(PtyScreen& screen, int row, std::string_view prompt) {
  return screen.WaitUntil([&] {
    const CursorSeen cursor = screen.Cursor();
    return screen.RowText(row).find(prompt) == 3 && cursor.visible && cursor.row == row &&
           cursor.column == kAnswerColumn;
  });
}

// The program ends by exit() with the code.
inline void ExpectExitCode(PtyScreen& screen, int code) {
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal << "\n" << screen.ScreenText();
  EXPECT_EQ(exit->code, code);
}

// A line typed as a terminal sends it: its bytes, then Enter.
inline void TypeLine(PtyScreen& screen, std::string_view text) {
  screen.SendKeys(std::string(text) + "\r");
}

inline bool WaitForBells(PtyScreen& screen, int count) {
  return screen.WaitUntil([&] { return screen.Bells() >= count; });
}

// The dialogue's answer to a failure once the line is typed: the bell (the run's `bells`th), the
// retry message on row 11 from column 22, and the table-name prompt again.
inline ::testing::AssertionResult TypeAndSeeTheRetry(PtyScreen& screen, std::string_view line,
                                                     int bells) {
  TypeLine(screen, line);
  const char* missing = nullptr;
  if (!WaitForBells(screen, bells)) {
    missing = "the bell";
  } else if (!screen.WaitForText(11, kRetryMessage, 22)) {
    missing = "the retry message";
  } else if (!WaitForPrompt(screen, 7, kTablePrompt)) {
    missing = "the table-name prompt";
  }
  if (missing == nullptr) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after typing " << line << ", missing " << missing << "\n"
                                       << screen.ScreenText();
}

// Answers "Hit any key to return to system" with a letter. Keys that come before the program's
// short pause are dropped on purpose, so the key is sent again until the program has gone.
inline std::optional<ExitSeen> AnswerKeyWait(PtyScreen& screen) {
  if (!screen.WaitUntil([&] { return ScreenHolds(screen, kKeyWaitText); })) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + PtyScreen::kGuard;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      screen.SendKeys("q");
    } catch (const std::runtime_error&) {
      // the program has closed the terminal on its way out
    }
    if (auto exit = screen.WaitForExit(std::chrono::milliseconds{300})) return exit;
  }
  return std::nullopt;
}

// The count of "Records Converted:" on row 16 from column 42, read as shown: "##,###", or the
// overflow form "%123,456" once it grows past the picture. -1 while the field is blank.
inline long ConvertedShown(const PtyScreen& screen) {
  std::string digits;
  bool started = false;
  for (int column = 42; column <= 50; ++column) {
    const char32_t c = screen.CodePointAt(16, column);
    if (c == U' ' && !started) continue;
    if (c == U'%' && !started) {
      started = true;
      continue;
    }
    if (c >= U'0' && c <= U'9') {
      started = true;
      digits += static_cast<char>(c);
    } else if (c != U',' || !started) {
      break;
    }
  }
  return digits.empty() ? -1 : std::stol(digits);
}

// The written file is the expected text cut after a whole line: `lineLength` bytes with CR LF.
// Gives the number of lines, or -1 (with a test failure) when it is not such a prefix.
inline long WholeLinePrefixLines(const std::string& written, const std::string& expected,
                                 std::size_t lineLength) {
  EXPECT_EQ(written.size() % lineLength, 0u) << "the file ends inside a line";
  EXPECT_LE(written.size(), expected.size());
  if (written.size() % lineLength != 0 || written.size() > expected.size()) return -1;
  if (written != expected.substr(0, written.size())) {
    ADD_FAILURE() << "the file is not a prefix of the expected text";
    return -1;
  }
  return static_cast<long>(written.size() / lineLength);
}

// Starts the conversion of `table` into out.txt and waits until records are counted. Gives the
// count seen then, -1 when the dialogue or the count did not come.
inline long StartCopy(PtyScreen& screen, std::string_view table) {
  if (!WaitForPrompt(screen, 7, kTablePrompt)) return -1;
  TypeLine(screen, table);
  if (!WaitForPrompt(screen, 9, kOutputPrompt)) return -1;
  TypeLine(screen, "out.txt");
  if (!screen.WaitUntil([&] { return ConvertedShown(screen) > 0; })) return -1;
  return ConvertedShown(screen);
}

// A program run without a terminal: standard input and output are files.
struct BatchRun {
  std::optional<ExitSeen> exit;  // nothing when the guard ran out
  std::string standardOutput;
  std::string standardError;
};

// The run ended by itself, with the status given; else what it did instead, and what it said.
inline ::testing::AssertionResult EndedWithStatus(const BatchRun& run, int status) {
  if (!run.exit) return ::testing::AssertionFailure() << "the run did not end";
  if (!run.exit->exited) {
    return ::testing::AssertionFailure() << "killed by signal " << run.exit->signal;
  }
  if (run.exit->code != status) {
    return ::testing::AssertionFailure() << "status " << run.exit->code << "\n"
                                         << run.standardOutput << run.standardError;
  }
  return ::testing::AssertionSuccess();
}

// Runs the program (argv[0], a path) in the folder without a terminal, its standard input,
// output and error files there, and waits for it up to the limit; then it and everything it
// started are killed.
inline BatchRun RunCommand(const RunFolder& folder, std::vector<std::string> arguments,
                           std::string_view input,
                           std::chrono::seconds limit = std::chrono::seconds{60}) {
  // The streams live beside the folder's contents but under names no test uses for tables.
  folder.Write("batch.stdin", input);
  const std::string inPath = folder.PathOf("batch.stdin");
  const std::string outPath = folder.PathOf("batch.stdout");
  const std::string errPath = folder.PathOf("batch.stderr");
  const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("opening the batch streams");

  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string directory = folder.path().string();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal at all, and a process group of its own
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(in);
  close(out);
  close(err);

  BatchRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child, &status, WNOHANG);
    if (got == child) {
      run.exit = ExitSeenFromStatus(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  run.standardOutput = folder.Read("batch.stdout");
  run.standardError = folder.Read("batch.stderr");
  return run;
}

inline BatchRun RunWithoutTerminal(const RunFolder& folder, std::string_view input,
                                   std::vector<std::string> arguments = {},
                                   const std::string& program = ZORBEL_BINARY) {
  arguments.insert(arguments.begin(), program);
  return RunCommand(folder, std::move(arguments), input);
}

// A build of zorbel that a suite runs on.
struct ZorbelBuild {
  std::string name;  // the last part of the test's name
  std::string path;
};

// As gtest lists a test's parameter.
inline void PrintTo(const ZorbelBuild& build, std::ostream* out) {
  *out << build.name << " " << build.path;
}

// The sanitizer build of this tree, and the release build that ships when the test build was
// told where it is (the Makefile's test target builds it first and does). A test build
// configured by hand without it runs these suites on the sanitizer build only.
inline std::vector<ZorbelBuild> ZorbelBuilds() {
  std::vector<ZorbelBuild> builds{{"Sanitized", ZORBEL_BINARY}};
#ifdef ZORBEL_RELEASE_BINARY
  builds.push_back({"Release", ZORBEL_RELEASE_BINARY});
#endif
  return builds;
}

// The fixture of a suite whose every test runs once on each build: the helpers that start
// zorbel start the build under test.
class OnEachBuild : public ::testing::TestWithParam<ZorbelBuild> {
 protected:
  void SetUp() override {
    // The release build lives outside this build tree: a missing one fails, never skips.
    ASSERT_EQ(access(Binary().c_str(), X_OK), 0)
        << GetParam().name << " build missing: " << Binary() << " (make build makes it)";
  }

  const std::string& Binary() const { return GetParam().path; }

  PtyLaunch ZorbelIn(const RunFolder& folder, int columns = 80, int rows = 25) const {
    return e2e::ZorbelIn(folder, columns, rows, Binary());
  }
  BatchRun RunWithoutTerminal(const RunFolder& folder, std::string_view input,
                              std::vector<std::string> arguments = {}) const {
    return e2e::RunWithoutTerminal(folder, input, std::move(arguments), Binary());
  }
};

inline std::string BuildName(const ::testing::TestParamInfo<ZorbelBuild>& info) {
  return info.param.name;
}

// A suite whose every test (TEST_P) runs on each build, the build's name ending the test's:
// CommandLineConversion.ClosedStandardOutputEndsQuietly/Release.
#define ZORBEL_SUITE_ON_EACH_BUILD(suite) \
  class suite : public OnEachBuild {};    \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(ZorbelBuilds()), BuildName)

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace zorbel::e2e
