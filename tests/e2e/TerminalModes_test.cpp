// The terminal's modes in every way zorbel is started: keys from a file with the screen on a
// terminal, colours left by an earlier program, a window that shrinks and grows, TERM=dumb; and
// a last line of redirected keys without its line feed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

constexpr std::string_view kTooSmall = "zorbel needs a terminal of at least 80 columns and 25 rows";

TEST(TerminalModes, KeysFromAFileLeaveTheScreensTerminalRawForTheRunAndRestoreIt) {
  RunFolder folder;
  const DbfTable table = SampleTable(300000);
  folder.Write("long.dbf", table.Bytes());
  folder.Write("keys", "long.dbf\nout.txt\n");
  PtyLaunch launch = ZorbelIn(folder);
  launch.standardInputFile = folder.PathOf("keys");
  PtyScreen screen(launch);
  ASSERT_TRUE(screen.WaitUntil([&] { return ConvertedShown(screen) > 0; })) << screen.ScreenText();
  const termios during = screen.TerminalSettings();
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u) << "raw while the copy runs";
  // Typed at the terminal: neither echoed nor a signal (Ctrl+C, Ctrl+\), and not read.
  screen.SendKeys("abc\x03\x1c");
  const auto exit = screen.WaitForExit(std::chrono::seconds{120});
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText()) << "typed keys did not stop the copy";
  EXPECT_EQ(screen.Output().find("abc"), std::string::npos) << "typed keys were echoed";
  EXPECT_EQ(screen.Output().find("^C"), std::string::npos);
  const termios after = screen.TerminalSettings();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ISIG, 0u);
}

TEST(TerminalModes, TheAttributeResetComesBeforeEveryErase) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt));
  screen.SendSignal(SIGWINCH);  // a repaint
  ASSERT_TRUE(screen.WaitUntil([&] {
    const std::string& out = screen.Output();
    return out.find("\x1b[2J") != out.rfind("\x1b[2J");
  }));
  const std::string& output = screen.Output();
  std::size_t from = 0;
  int erases = 0;
  for (std::size_t erase; (erase = output.find("\x1b[2J", from)) != std::string::npos;) {
    EXPECT_EQ(output.rfind("\x1b[0m", erase), erase - 4) << "erase " << erases;
    from = erase + 1;
    ++erases;
  }
  EXPECT_GE(erases, 2);
  EXPECT_LT(output.find("\x1b[0m"), output.find("\x1b[?7l")) << "reset as the screen opens";
}

TEST(TerminalModes, AWindowMadeTooSmallShowsOneLineAndTheProgramGoesOn) {
  RunFolder folder;
  const DbfTable table = SampleTable(40);
  folder.Write("table.dbf", table.Bytes());
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt));
  screen.Resize(60, 20);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return Row(screen, 1) == std::string(kTooSmall).substr(0, 60);
  })) << screen.ScreenText();
  for (int row = 2; row <= 20; ++row)
    EXPECT_EQ(Row(screen, row), "") << "row " << row;
  // Typed while too small: the dialogue goes on unseen.
  TypeLine(screen, "table.dbf");
  screen.Pump(std::chrono::milliseconds{300});
  EXPECT_EQ(Row(screen, 2), "");

  screen.Resize(80, 25);
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  EXPECT_NE(Row(screen, 7).find("table.dbf"), std::string::npos);
  TypeLine(screen, "out.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
}

// Ended while the window is too small, the program leaves its final screen readable: its rows
// as plain lines below the message.
TEST(TerminalModes, AWindowTooSmallAtTheEndGetsTheScreenAsLines) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt));
  screen.SendKeys("missing");
  screen.Resize(60, 20);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return Row(screen, 1) == std::string(kTooSmall).substr(0, 60);
  })) << screen.ScreenText();
  // Ctrl+C at the prompt ends the program after a key, which the held screen does not show.
  screen.SendKeys("\x03");
  screen.Pump(std::chrono::milliseconds{500});
  screen.SendKeys("x");
  ExpectExitCode(screen, 0);
  // The 25 rows scroll the message up out of a window of 20: the bytes after it tell.
  const std::string& output = screen.Output();
  const std::size_t message = output.rfind(kTooSmall);
  ASSERT_NE(message, std::string::npos);
  const std::size_t banner = output.find("ZORBEL 1.0 2026\r\n", message);
  ASSERT_NE(banner, std::string::npos) << screen.ScreenText();
  const std::string lines = output.substr(banner);
  EXPECT_EQ(lines.find('\x1b'), std::string::npos) << "plain lines";
  const std::size_t box = lines.find("Convert a dBASE file to a Fixed Length ASCII File");
  const std::size_t prompt =
      lines.find("\r\n   " + std::string(kTablePrompt) + "missing*Break*\r\n");
  EXPECT_NE(box, std::string::npos) << lines;
  EXPECT_NE(prompt, std::string::npos) << lines;
  EXPECT_LT(box, prompt) << lines;
  EXPECT_TRUE(lines.ends_with("Press Ctrl/C to cancel\r\n")) << lines;
}

// The keys come from the terminal, the screen goes to a file: one line on standard error says
// so, and the dialogue runs as it does in batch use.
TEST(TerminalModes, AScreenRedirectedToAFileIsToldOnce) {
  RunFolder folder;
  const DbfTable table = SampleTable(4);
  folder.Write("table.dbf", table.Bytes());
  PtyLaunch launch = ZorbelIn(folder);
  launch.standardOutputFile = folder.PathOf("screen.txt");
  PtyScreen screen(launch);
  const std::string notice =
      "zorbel: the screen goes to standard output, which is no terminal, as text at the end; "
      "type the table's name and the new file's name, each followed by Enter";
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Output().find('\n') != std::string::npos; }));
  EXPECT_EQ(screen.Output(), notice + "\r\n");
  TypeLine(screen, "table.dbf");
  TypeLine(screen, "out.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(screen.Output(), notice + "\r\n");
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  EXPECT_NE(folder.Read("screen.txt").find("Records Converted:      4 of      4"),
            std::string::npos)
      << folder.Read("screen.txt");
}

TEST(TerminalModes, TermDumbIsRefusedAtStart) {
  RunFolder folder;
  PtyLaunch launch = ZorbelIn(folder);
  launch.term = "dumb";
  PtyScreen screen(launch);
  ExpectExitCode(screen, 1);
  EXPECT_NE(RowHolding(screen, "TERM=dumb"), 0) << screen.ScreenText();
  EXPECT_EQ(screen.Output().find("\x1b["), std::string::npos) << "no sequence sent";
}

TEST(TerminalModes, SigquitAtAPromptEndsInOrder) {
  RunFolder folder;
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt));
  screen.SendSignal(SIGQUIT);
  ExpectExitCode(screen, 128 + SIGQUIT);
  EXPECT_TRUE(screen.Cursor().visible);
  EXPECT_NE(screen.TerminalSettings().c_lflag & ECHO, 0u);
}

TEST(BatchLastLine, ALastLineWithoutItsLineFeedIsTyped) {
  RunFolder folder;
  const DbfTable table = SampleTable(30);
  folder.Write("table.dbf", table.Bytes());
  const BatchRun run = RunWithoutTerminal(folder, "table.dbf\nout.txt");
  EXPECT_TRUE(EndedWithStatus(run, 0));
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  EXPECT_EQ(run.standardOutput.find("Input past end of file"), std::string::npos);
}

}  // namespace
}  // namespace zorbel::e2e
