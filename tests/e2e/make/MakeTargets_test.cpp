// The Makefile's targets as a newcomer runs them: `make run` on a pseudo-terminal shows the start
// screen, `make install` lays out the binary, its man page, copyright and changelog under PREFIX
// and DESTDIR and `make uninstall` takes them away again, `make deb` builds a package that
// unpacks, runs and satisfies lintian. They run on the release build that `make test` made
// (ZORBEL_RELEASE_FOLDER), so that nothing is built twice; that every target builds zorbel first
// in a folder that does not exist yet, as on a fresh clone, a dry run of make shows. A test build
// configured by hand, without that folder, builds one of its own from scratch in each test.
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

// The release build folder the targets work on: the one `make test` built, or a fresh one.
fs::path ReleaseFolder(const RunFolder& folder) {
#ifdef ZORBEL_RELEASE_FOLDER
  static_cast<void>(folder);
  return ZORBEL_RELEASE_FOLDER;
#else
  return folder.path() / "release";
#endif
}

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

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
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

// This build's version, from the first line of --version: "zorbel 1.0" gives "1.0".
std::string ZorbelVersion() {
  const std::string_view text = kVersionText;
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  return std::string(firstLine.substr(firstLine.find(' ') + 1));
}

std::string Decompressed(const RunFolder& folder, const fs::path& file) {
  return Succeeds(folder, {ZORBEL_GZIP, "-dc", file.string()});
}

// The binary runs, is this version of zorbel, and has no symbol table left.
void ExpectZorbel(const RunFolder& folder, const fs::path& binary) {
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Succeeds(folder, {binary.string(), "--version"}), std::string(kVersionText));
#ifdef ZORBEL_READELF
  const std::string sections =
      Succeeds(folder, {ZORBEL_READELF, "--section-headers", "--wide", binary.string()});
  EXPECT_NE(sections.find(".text"), std::string::npos) << sections;
  EXPECT_EQ(sections.find(".symtab"), std::string::npos) << binary << " is not stripped";
#endif
}

// What zorbel installs besides the binary, below the prefix: the man page is the source page
// compressed, the changelog the package's, compressed, and the copyright file gives LICENSE's
// holders and text in Debian's machine-readable form.
void ExpectPagesAndDocuments(const RunFolder& folder, const fs::path& prefix) {
  const fs::path source(ZORBEL_SOURCE_DIR);
  EXPECT_EQ(Decompressed(folder, prefix / "share/man/man1/zorbel.1.gz"),
            FileBytes(source / "man/zorbel.1"));
  const std::string changelog = Decompressed(folder, prefix / "share/doc/zorbel/changelog.gz");
  EXPECT_EQ(changelog, FileBytes(source / "cmake/debian/changelog"));
  EXPECT_EQ(changelog.rfind("zorbel (" + ZorbelVersion() + ") ", 0), 0u) << changelog;

  const std::string copyright = FileBytes(prefix / "share/doc/zorbel/copyright");
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u)
      << copyright;
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 The zorbel developers\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
  // LICENSE's last paragraph, as the copyright format indents it.
  const std::string license = FileBytes(source / "LICENSE");
  const std::string lastParagraph = license.substr(license.rfind("\n\n") + 2);
  std::string indented = " .\n ";
  for (char c : WithoutLineEnd(lastParagraph))
    indented += c == '\n' ? std::string("\n ") : std::string(1, c);
  EXPECT_NE(copyright.find(indented + "\n"), std::string::npos) << copyright;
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

// What zorbel installs, below the prefix.
std::vector<std::string> InstalledFiles(const fs::path& prefix) {
  std::vector<std::string> files;
  for (const char* file : {"bin/zorbel", "share/doc/zorbel/changelog.gz",
                           "share/doc/zorbel/copyright", "share/man/man1/zorbel.1.gz"})
    files.push_back((prefix / file).string());
  return files;
}

TEST(MakeRun, ShowsTheStartScreenAndPassesZorbelsStatusOn) {
  RunFolder folder;
  const fs::path release = ReleaseFolder(folder);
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

TEST(MakeInstall, LaysOutTheFilesUnderPrefixAndDestdirAndUninstallTakesThemAway) {
  RunFolder folder;
  const fs::path release = ReleaseFolder(folder);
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
    EXPECT_EQ(FilesUnder(root), InstalledFiles(cases[i].prefix));
    ExpectZorbel(folder, prefix / "bin/zorbel");
    ExpectPagesAndDocuments(folder, prefix);

    // Another program's files in the same folders stay; so do the shared folders.
    const fs::path neighbour = prefix / "bin/neighbour";
    std::ofstream(neighbour) << "another program\n";
    Succeeds(folder, MakeCommand("uninstall", release, variables));
    EXPECT_EQ(FilesUnder(root),
              (std::vector<std::string>{(fs::path(cases[i].prefix) / "bin/neighbour").string()}));
    EXPECT_FALSE(fs::exists(prefix / "share/doc/zorbel"));
    EXPECT_TRUE(fs::is_directory(prefix / "share/man/man1"));
  }
}

// On a fresh clone no build folder exists yet: each target that needs zorbel configures and
// builds that folder before it does its own work, and uninstall needs no build at all.
TEST(MakeTargets, EachBuildsZorbelFirstInAFolderThatDoesNotExistYet) {
  RunFolder folder;
  const fs::path release = folder.path() / "fresh";
  const std::string configure = "cmake -S . -B " + release.string() + " -DCMAKE_BUILD_TYPE=Release";
  const std::string build = "cmake --build " + release.string() + " ";
  struct Case {
    std::string target;
    std::string work;  // the start of the line that does the target's own work
    bool builds;
  };
  const std::vector<Case> cases{
      {"run", (release / "zorbel").string(), true},
      {"install", "DESTDIR='' cmake --install " + release.string() + " ", true},
      {"deb", "cpack --config " + release.string() + "/CPackConfig.cmake", true},
      {"uninstall", "rm -f '/usr/local/bin/zorbel'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::vector<std::string> lines =
        LinesOf(Succeeds(folder, MakeCommand(c.target, release, {"--dry-run"})));
    const auto at = [&](const std::string& start) {
      return std::find_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.rfind(start, 0) == 0; }) -
             lines.begin();
    };
    const auto count = static_cast<std::ptrdiff_t>(lines.size());
    ASSERT_LT(at(c.work), count) << testing::PrintToString(lines);
    if (c.builds) {
      EXPECT_LT(at(configure), at(build)) << testing::PrintToString(lines);
      EXPECT_LT(at(build), at(c.work)) << testing::PrintToString(lines);
    } else {
      EXPECT_EQ(at("cmake"), count) << testing::PrintToString(lines);
    }
  }
  EXPECT_FALSE(fs::exists(release)) << "a dry run built";
}

// The release build is hardened as Debian builds its packages: every file compiled with stack
// canaries and with _FORTIFY_SOURCE under optimisation (which the binary cannot show when no
// checked call was needed), and the binary position-independent with its relocations read-only
// and bound at start.
TEST(MakeBuild, HardensTheReleaseBinary) {
  RunFolder folder;
  const fs::path release = ReleaseFolder(folder);
  Succeeds(folder, MakeCommand("build", release), kBuildLimit);

  int compiled = 0;
  for (const std::string& line : LinesOf(FileBytes(release / "compile_commands.json"))) {
    if (line.find("\"command\":") == std::string::npos) continue;
    ++compiled;
    for (const char* flag : {" -D_FORTIFY_SOURCE=2 ", " -O3 ", " -fstack-protector-strong "})
      EXPECT_NE(line.find(flag), std::string::npos) << flag << " missing from " << line;
  }
  EXPECT_GT(compiled, 0) << "no compile command in " << release / "compile_commands.json";

#ifdef ZORBEL_READELF
  const std::string binary = (release / "zorbel").string();
  const std::string header = Succeeds(folder, {ZORBEL_READELF, "--file-header", binary});
  EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos) << header;
  const std::string segments = Succeeds(folder, {ZORBEL_READELF, "--segments", "--wide", binary});
  EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << segments;
  const std::string dynamic = Succeeds(folder, {ZORBEL_READELF, "--dynamic", "--wide", binary});
  EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
  const std::string symbols = Succeeds(folder, {ZORBEL_READELF, "--dyn-syms", "--wide", binary});
  EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << symbols;
#endif
}

#if defined(ZORBEL_DPKG) && defined(ZORBEL_DPKG_DEB)
// One field of the package's control file.
std::string ControlField(const RunFolder& folder, const fs::path& package,
                         const std::string& field) {
  return WithoutLineEnd(Succeeds(folder, {ZORBEL_DPKG_DEB, "--field", package.string(), field}));
}

// Runs `make deb` and gives the package it says it wrote, after checking that it is in the
// release folder.
fs::path MakeDeb(const RunFolder& folder) {
  const fs::path release = ReleaseFolder(folder);
  const std::vector<std::string> lines =
      LinesOf(Succeeds(folder, MakeCommand("deb", release), kBuildLimit));
  const std::string start = "CPack: - package: ";
  const std::string end = " generated.";
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0 && line.size() > start.size() + end.size() &&
        line.compare(line.size() - end.size(), end.size(), end) == 0) {
      const fs::path package = line.substr(start.size(), line.size() - start.size() - end.size());
      EXPECT_EQ(package.parent_path(), release);
      EXPECT_TRUE(fs::is_regular_file(package)) << package;
      return package;
    }
  }
  ADD_FAILURE() << "make deb named no package:\n" << testing::PrintToString(lines);
  return {};
}

TEST(MakeDeb, BuildsAPackageThatUnpacksAndRuns) {
  RunFolder folder;
  const fs::path package = MakeDeb(folder);
  ASSERT_FALSE(package.empty());

  const std::string architecture =
      WithoutLineEnd(Succeeds(folder, {ZORBEL_DPKG, "--print-architecture"}));
  const std::string version = ControlField(folder, package, "Version");
  EXPECT_EQ(package.filename().string(), "zorbel_" + version + "_" + architecture + ".deb");
  EXPECT_EQ(ControlField(folder, package, "Package"), "zorbel");
  EXPECT_EQ(version, ZorbelVersion());
  EXPECT_EQ(ControlField(folder, package, "Architecture"), architecture);
  EXPECT_NE(ControlField(folder, package, "Maintainer").find('@'), std::string::npos);
  EXPECT_NE(ControlField(folder, package, "Description").find("dBASE"), std::string::npos);
  // Computed from the binary: the C library; the C++ run time is linked in.
  const std::string depends = ControlField(folder, package, "Depends");
  EXPECT_NE(depends.find("libc6 (>="), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;

  const fs::path root = folder.path() / "root";
  Succeeds(folder, {ZORBEL_DPKG_DEB, "--extract", package.string(), root.string()});
  EXPECT_EQ(FilesUnder(root), InstalledFiles("usr"));
  ExpectZorbel(folder, root / "usr/bin/zorbel");
  ExpectPagesAndDocuments(folder, root / "usr");
}

#ifdef ZORBEL_LINTIAN
// Debian's own checks of a package: every complaint of lintian's at the level of a warning or
// above fails the test (its informational notes do not).
TEST(MakeDeb, LintianReportsNoErrorAndNoWarning) {
  RunFolder folder;
  const fs::path package = MakeDeb(folder);
  ASSERT_FALSE(package.empty());
  const BatchRun run = RunCommand(
      folder, {ZORBEL_LINTIAN, "--fail-on", "error,warning", package.string()}, "", kToolLimit);
  ASSERT_TRUE(run.exit.has_value()) << "lintian did not end in time";
  EXPECT_TRUE(run.exit->exited) << "lintian ended by signal " << run.exit->signal;
  EXPECT_EQ(run.exit->code, 0) << run.standardOutput << run.standardError;
  for (const std::string& line : LinesOf(run.standardOutput)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
  }
}
#endif
#endif

#if defined(ZORBEL_MINGW_OBJDUMP) && defined(ZORBEL_UNZIP)
// The Windows build folder the targets work on: the one `make test` built, or a fresh one.
fs::path WindowsFolder(const RunFolder& folder) {
#ifdef ZORBEL_WINDOWS_FOLDER
  static_cast<void>(folder);
  return ZORBEL_WINDOWS_FOLDER;
#else
  return folder.path() / "windows";
#endif
}

std::vector<std::string> WindowsMakeCommand(const RunFolder& folder, const std::string& target) {
  return MakeCommand(target, ReleaseFolder(folder), {"WINDOWS=" + WindowsFolder(folder).string()});
}

// Every line of the text ends in CR LF, the last one too.
::testing::AssertionResult EndsLinesWithCrLf(const std::string& text) {
  if (text.empty() || text.back() != '\n') return ::testing::AssertionFailure() << "no last LF";
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] != '\r') {
      return ::testing::AssertionFailure() << "a bare LF at byte " << at;
    }
  }
  return ::testing::AssertionSuccess();
}

// One file with no DLL beside it: it imports only Windows' own, and is loaded at a random
// place (64-bit) with its data never run.
TEST(MakeWindows, BuildsAStaticHardenedExeThatRunsUnderWine) {
  RunFolder folder;
  Succeeds(folder, WindowsMakeCommand(folder, "windows"), kBuildLimit);
  const fs::path exe = WindowsFolder(folder) / "zorbel.exe";
  const std::string headers = Succeeds(folder, {ZORBEL_MINGW_OBJDUMP, "-p", exe.string()});
  for (const char* flag : {"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"})
    EXPECT_NE(headers.find(flag), std::string::npos) << flag << " missing:\n" << headers;
  const std::vector<std::string> system{"ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll"};
  int imported = 0;
  for (const std::string& line : LinesOf(headers)) {
    const std::string::size_type at = line.find("DLL Name: ");
    if (at == std::string::npos) continue;
    ++imported;
    const std::string dll = line.substr(at + 10);
    EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << dll;
  }
  EXPECT_GT(imported, 0) << headers;
  EXPECT_EQ(Succeeds(folder, {ZORBEL_WINE_RUN, exe.string(), "--version"}),
            std::string(kVersionText));
}

TEST(MakeWindowsZip, HoldsTheProgramAndItsTextsForWindowsUsers) {
  RunFolder folder;
  Succeeds(folder, WindowsMakeCommand(folder, "windows-zip"), kBuildLimit);
  const fs::path zip = WindowsFolder(folder) / ("zorbel-" + ZorbelVersion() + "-windows-x64.zip");
  ASSERT_TRUE(fs::is_regular_file(zip)) << zip;
  EXPECT_EQ(LinesOf(Succeeds(folder, {ZORBEL_UNZIP, "-Z1", zip.string()})),
            (std::vector<std::string>{"zorbel.exe", "README.txt", "LICENSE.txt", "zorbel.txt"}));
  const auto member = [&](const std::string& name) {
    return Succeeds(folder, {ZORBEL_UNZIP, "-p", zip.string(), name});
  };
  EXPECT_EQ(member("zorbel.exe"), FileBytes(WindowsFolder(folder) / "zorbel.exe"));

  std::string license;
  for (const char c : FileBytes(fs::path(ZORBEL_SOURCE_DIR) / "LICENSE"))
    license += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(member("LICENSE.txt"), license);

  const std::string readme = member("README.txt");
  EXPECT_TRUE(EndsLinesWithCrLf(readme));
  EXPECT_EQ(readme.rfind("zorbel " + ZorbelVersion() + " for Windows\r\n", 0), 0u) << readme;

  // The manual as plain text: every section of the man page, no terminal's bold or underline.
  const std::string manual = member("zorbel.txt");
  EXPECT_TRUE(EndsLinesWithCrLf(manual));
  for (const char* section : {"\r\nNAME\r\n", "\r\nSYNOPSIS\r\n", "\r\nEXIT STATUS\r\n"})
    EXPECT_NE(manual.find(section), std::string::npos) << section;
  EXPECT_EQ(manual.find_first_of("\b\x1B"), std::string::npos);
}
#endif

}  // namespace
}  // namespace zorbel::e2e
