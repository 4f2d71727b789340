// The Makefile's targets as a newcomer runs them on a fresh clone: each test builds zorbel in a
// clean build folder of its own (the Makefile's RELEASE variable) and looks at what came out:
// `make run` on a pseudo-terminal shows the start screen, `make install` lays out the binary
// and the man page under PREFIX and DESTDIR, `make deb` builds a package that unpacks and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZorbelSession.h"
#include "command/CommandTexts.h"
#include "dialogue/ProgramText.h"

namespace zorbel::e2e {
namespace {

namespace fs = std::filesystem;

// A clean build of zorbel takes seconds on a quiet machine; the limit only keeps a hung or
// crawling build from holding the test run forever.
constexpr std::chrono::seconds kBuildLimit{600};
constexpr std::chrono::seconds kToolLimit{60};

// make's command line for a target, built in `release`. The test's own make (the one running
// `make test`) must not leak its flags into this one, so env removes them.
std::vector<std::string> MakeCommand(const std::string& target, const fs::path& release,
                                     const std::vector<std::string>& variables = {}) {
  std::vector<std::string> command{ZORBEL_ENV,
                                   "-u",
                                   "MAKEFLAGS",
                                   "-u",
                                   "MFLAGS",
                                   "-u",
                                   "MAKELEVEL",
                                   ZORBEL_MAKE,
                                   "--no-print-directory",
                                   "-C",
                                   ZORBEL_SOURCE_DIR,
                                   target,
                                   "RELEASE=" + release.string(),
                                   "JOBS=4"};
  command.insert(command.end(), variables.begin(), variables.end());
  return command;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command to its end in the folder and expects status 0; gives its standard output.
std::string Succeeds(const RunFolder& folder, std::vector<std::string> command,
                     std::chrono::seconds limit = kToolLimit) {
  const std::string shown = command.size() > 1 ? command[0] + " " + command[1] : command[0];
  const BatchRun run = RunCommand(folder, std::move(command), "", limit);
  EXPECT_TRUE(run.exit.has_value()) << shown << " did not end in time";
  if (run.exit) {
    EXPECT_TRUE(run.exit->exited) << shown << " ended by signal " << run.exit->signal;
    EXPECT_EQ(run.exit->code, 0) << shown << "\n" << run.standardOutput << run.standardError;
  }
  return run.standardOutput;
}

// The page as installed is the source page, compressed.
void ExpectManPage(const RunFolder& folder, const fs::path& page) {
  ASSERT_TRUE(fs::is_regular_file(page)) << page;
  EXPECT_EQ(Succeeds(folder, {ZORBEL_GZIP, "-dc", page.string()}),
            FileBytes(fs::path(ZORBEL_SOURCE_DIR) / "man" / "zorbel.1"));
}

// The binary runs and is this version of zorbel.
void ExpectZorbel(const RunFolder& folder, const fs::path& binary) {
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Succeeds(folder, {binary.string(), "--version"}), std::string(kVersionText));
}

// Every file (not folder) under root, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MakeRun, BuildsInACleanFolderAndShowsTheStartScreen) {
  RunFolder folder;
  const fs::path release = folder.path() / "release";
  const std::vector<std::string> command = MakeCommand("run", release);
  PtyLaunch launch;
  launch.program = command.front();
  launch.arguments.assign(command.begin() + 1, command.end());
  // Larger than zorbel's screen, so that the build's output would show beside and below it
  // unless the whole terminal is cleared.
  launch.columns = 100;
  launch.rows = 30;
  PtyScreen screen(launch);

  ASSERT_TRUE(screen.WaitUntil([&] { return RowHolding(screen, kTablePrompt) == 7; }, kBuildLimit))
      << screen.ScreenText();
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string expected;
    if (row == 1) expected = std::string(62, ' ') + std::string(kTitleBanner);
    if (row == 3) expected = kTitleTop;
    if (row == 4) expected = kTitleMiddle;
    if (row == 5) expected = kTitleBottom;
    if (row == 7) expected = "   " + std::string(kTablePrompt);
    if (row == 23) expected = "Press Ctrl/C to cancel";
    EXPECT_EQ(Row(screen, row), Trimmed(expected)) << "row " << row << "\n" << screen.ScreenText();
  }
  EXPECT_TRUE(fs::is_regular_file(release / "zorbel")) << "the binary is not where it is said";

  // Ctrl+C cancels, the key wait is answered, and make passes zorbel's status 0 on.
  screen.SendKeys("\x03");
  const auto exit = AnswerKeyWait(screen);
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal;
  EXPECT_EQ(exit->code, 0) << screen.ScreenText();
}

TEST(MakeInstall, LaysOutTheBinaryAndTheManPageUnderPrefixAndDestdir) {
  RunFolder folder;
  const fs::path release = folder.path() / "release";
  struct Case {
    std::vector<std::string> variables;
    std::string prefix;  // where the files go below DESTDIR
  };
  const std::vector<Case> cases{
      {{"PREFIX=/usr"}, "usr"},
      {{}, "usr/local"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].prefix);
    const fs::path root = folder.path() / ("root" + std::to_string(i));
    std::vector<std::string> variables = cases[i].variables;
    variables.push_back("DESTDIR=" + root.string());
    Succeeds(folder, MakeCommand("install", release, variables), kBuildLimit);

    const fs::path prefix = root / cases[i].prefix;
    EXPECT_EQ(FilesUnder(root),
              (std::vector<std::string>{
                  (fs::path(cases[i].prefix) / "bin/zorbel").string(),
                  (fs::path(cases[i].prefix) / "share/man/man1/zorbel.1.gz").string()}));
    ExpectZorbel(folder, prefix / "bin/zorbel");
    ExpectManPage(folder, prefix / "share/man/man1/zorbel.1.gz");
  }
}

#if defined(ZORBEL_DPKG) && defined(ZORBEL_DPKG_DEB)
// One field of the package's control file.
std::string ControlField(const RunFolder& folder, const fs::path& package,
                         const std::string& field) {
  std::string value = Succeeds(folder, {ZORBEL_DPKG_DEB, "--field", package.string(), field});
  while (!value.empty() && value.back() == '\n')
    value.pop_back();
  return value;
}

TEST(MakeDeb, BuildsAPackageThatUnpacksAndRuns) {
  RunFolder folder;
  const fs::path release = folder.path() / "release";
  Succeeds(folder, MakeCommand("deb", release), kBuildLimit);

  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(release)) {
    if (entry.path().extension() == ".deb") packages.push_back(entry.path());
  }
  ASSERT_EQ(packages.size(), 1u);
  const fs::path package = packages.front();

  std::string architecture = Succeeds(folder, {ZORBEL_DPKG, "--print-architecture"});
  while (!architecture.empty() && architecture.back() == '\n')
    architecture.pop_back();
  const std::string version = ControlField(folder, package, "Version");
  EXPECT_EQ(package.filename().string(), "zorbel_" + version + "_" + architecture + ".deb");
  EXPECT_EQ(ControlField(folder, package, "Package"), "zorbel");
  EXPECT_TRUE(std::string(kVersionText).starts_with("zorbel " + version + "\n")) << version;
  EXPECT_EQ(ControlField(folder, package, "Architecture"), architecture);
  EXPECT_NE(ControlField(folder, package, "Maintainer").find('@'), std::string::npos);
  EXPECT_NE(ControlField(folder, package, "Description").find("dBASE"), std::string::npos);
  // Computed from the binary: the C library; the C++ run time is linked in.
  const std::string depends = ControlField(folder, package, "Depends");
  EXPECT_NE(depends.find("libc6 (>="), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;

  const fs::path root = folder.path() / "root";
  Succeeds(folder, {ZORBEL_DPKG_DEB, "--extract", package.string(), root.string()});
  EXPECT_EQ(FilesUnder(root),
            (std::vector<std::string>{"usr/bin/zorbel", "usr/share/man/man1/zorbel.1.gz"}));
  ExpectZorbel(folder, root / "usr/bin/zorbel");
  ExpectManPage(folder, root / "usr/share/man/man1/zorbel.1.gz");
}
#endif

}  // namespace
}  // namespace zorbel::e2e
