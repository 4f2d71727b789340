// The harness itself: what later tests rely on beyond the screen.
#include "harness/PtyScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zorbel::e2e {
namespace {

// Runs short /bin/sh scripts under PtyScreen and checks what the harness reports about them:
// folder, input file, typed keys, signals, hang-up and terminal size. Each test fills a PtyLaunch,
// builds a PtyScreen from it and waits for text or for the exit before it reads a row. Where a
// folder is needed it is declared before the screen, so it is removed only after the screen is
// gone.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-pty-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string; path_ then
    // keeps its own copy.
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(PtyScreenHarness, StartsInTheGivenFolderWithStandardInputFromAFile) {
  TemporaryFolder folder;
  std::ofstream(folder.path() / "keys.txt") << "typed\n";
  PtyLaunch launch;
  launch.program = "/bin/sh";
  launch.arguments = {"-c", "pwd; read line; echo \"got $line $TERM\"; exit 7"};
  launch.workingDirectory = folder.path().string();
  launch.standardInputFile = (folder.path() / "keys.txt").string();
  PtyScreen screen(launch);
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->code, 7);
  // The temporary directory may lie behind a symbolic link, so the expected text is the resolved
  // path.
  const std::string canonical = std::filesystem::canonical(folder.path()).string();
  EXPECT_EQ(screen.RowText(1).substr(0, canonical.size()), canonical) << screen.ScreenText();
  EXPECT_TRUE(screen.WaitForText(2, "got typed xterm-256color", 1)) << screen.ScreenText();
}

TEST(PtyScreenHarness, KeysReachTheProgramAndSignalsEndIt) {
  PtyLaunch launch;
  launch.program = "/bin/sh";
  // exec keeps the process id, so the process that was started becomes sleep itself and the signal
  // shows in its own exit status.
  launch.arguments = {"-c", "read line; echo \"[$line]\"; exec sleep 30"};
  PtyScreen screen(launch);
  screen.SendKeys("abc\r");
  // The terminal's echo of the typed abc takes row 1, which puts the answer on row 2.
  EXPECT_TRUE(screen.WaitForText(2, "[abc]")) << screen.ScreenText();
  screen.SendSignal(SIGTERM);
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_FALSE(exit->exited);
  EXPECT_EQ(exit->signal, SIGTERM);
}

TEST(PtyScreenHarness, ClosingTheMasterHangsUpOnTheProgram) {
  PtyLaunch launch;
  launch.program = "/bin/sh";
  launch.arguments = {"-c", "echo ready; exec sleep 30"};
  PtyScreen screen(launch);
  ASSERT_TRUE(screen.WaitForText(1, "ready"));
  screen.CloseMaster();
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->signal, SIGHUP);
}

TEST(PtyScreenHarness, TerminalSizeIsTheOneAskedFor) {
  PtyLaunch launch;
  launch.program = "/bin/sh";
  launch.arguments = {"-c", "stty size"};
  launch.columns = 100;
  launch.rows = 30;
  PtyScreen screen(launch);
  ASSERT_TRUE(screen.WaitForExit().has_value());
  // stty prints rows before columns.
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "30 100");
}

}  // namespace
}  // namespace zorbel::e2e
