// A stop sent from outside (SIGTSTP) hands the terminal back to the shell before the program
// stops; SIGCONT takes it over again and the dialogue goes on where it was.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::SampleTable;

bool InLineMode(const termios& settings) {
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0 &&
         (settings.c_lflag & ISIG) != 0;
}

TEST(StopAndContinue, StoppedProgramHandsTheTerminalBackAndTakesItAgainOnContinue) {
  RunFolder folder;
  folder.Write("people.dbf", SampleTable(2).Bytes());
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  ASSERT_FALSE(InLineMode(screen.TerminalSettings()));
  screen.SendKeys("peo");
  ASSERT_TRUE(screen.WaitForText(7, "peo", kAnswerColumn)) << screen.ScreenText();

  screen.SendSignal(SIGTSTP);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProcessState() == 'T'; }))
      << "not stopped: " << screen.ProcessState();
  screen.Pump(std::chrono::milliseconds{100});
  EXPECT_TRUE(InLineMode(screen.TerminalSettings()));
  // Autowrap came back on after it was last switched off, and the cursor is shown.
  const std::string& output = screen.Output();
  EXPECT_GT(output.rfind("\x1b[?7h"), output.rfind("\x1b[?7l"));
  EXPECT_TRUE(screen.Cursor().visible);

  screen.SendSignal(SIGCONT);
  ASSERT_TRUE(screen.WaitUntil([&] { return !InLineMode(screen.TerminalSettings()); }));
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Cursor().column == kAnswerColumn + 3; }))
      << screen.ScreenText();

  TypeLine(screen, "ple.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  TypeLine(screen, "out.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder.Read("out.txt"), SampleTable(2).ExpectedText());
}

}  // namespace
}  // namespace zorbel::e2e
