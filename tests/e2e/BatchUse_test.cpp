// The real zorbel away from a terminal (keys from a file, the screen as text on standard
// output), on a terminal too small for it, and asked for its help or version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

ZORBEL_SUITE_ON_EACH_BUILD(BatchUse);
ZORBEL_SUITE_ON_EACH_BUILD(TerminalSize);
ZORBEL_SUITE_ON_EACH_BUILD(Information);

TEST_P(BatchUse, KeysFromAFileAndTheScreenAsTextOnStandardOutput) {
  RunFolder folder;
  const DbfTable table = SampleTable(1500);
  folder.Write("table.dbf", table.Bytes());

  const BatchRun run = RunWithoutTerminal(folder, "table.dbf\nout.txt\n");

  EXPECT_TRUE(EndedWithStatus(run, 0));
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  EXPECT_EQ(run.standardError, "");

  EXPECT_EQ(run.standardOutput.find('\x1b'), std::string::npos) << "terminal controls in the text";
  EXPECT_EQ(run.standardOutput.find('\r'), std::string::npos);
  const std::vector<std::string> lines = LinesOf(run.standardOutput);
  // Rows 18-25 are blank (row 23 was blanked at the end) and left out.
  ASSERT_EQ(lines.size(), 17u) << run.standardOutput;
  EXPECT_EQ(lines[0], std::string(62, ' ') + "ZORBEL 1.0 2026");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "              │ Convert a dBASE file to a Fixed Length ASCII File │");
  EXPECT_EQ(lines[6], "   " + std::string(kTablePrompt) + "table.dbf");
  EXPECT_EQ(lines[8], "   " + std::string(kOutputPrompt) + "out.txt");
  EXPECT_EQ(lines[11], "                           │ Record Length:    18 │");
  EXPECT_EQ(lines[15], "                   │  Records Converted:  1,500 of  1,500 │");
  for (const std::string& line : lines)
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "a trailing blank in [" << line << "]";
  EXPECT_EQ(run.standardOutput.back(), '\n');
}

// Without a terminal the end of the typed input at a prompt ends the run as a failure, with
// standard output a terminal or not.
TEST_P(BatchUse, InputEndingAtAPromptEndsWithInputPastEndOfFile) {
  RunFolder folder;
  const BatchRun run = RunWithoutTerminal(folder, "missing.dbf\n");
  ASSERT_TRUE(run.exit.has_value()) << "the run did not end";
  EXPECT_TRUE(run.exit->exited);
  EXPECT_EQ(run.exit->code, 1);
  const std::vector<std::string> lines = LinesOf(run.standardOutput);
  ASSERT_GE(lines.size(), 11u) << run.standardOutput;
  EXPECT_EQ(lines[6], "   " + std::string(kTablePrompt) + "missing.dbf");
  EXPECT_EQ(lines[7], "Input past end of file");
  EXPECT_EQ(lines[10], Trimmed(std::string(21, ' ') + std::string(kRetryMessage)));
  EXPECT_EQ(lines.back(), "Press Ctrl/C to cancel");

  RunFolder onTerminal;
  PtyLaunch launch = ZorbelIn(onTerminal);
  onTerminal.Write("keys", "missing.dbf\n");
  launch.standardInputFile = onTerminal.PathOf("keys");
  PtyScreen screen(launch);
  ExpectExitCode(screen, 1);
  EXPECT_EQ(Row(screen, 8), "Input past end of file") << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 11, 22, 35), kRetryMessage);
  EXPECT_EQ(screen.Bells(), 1);
  // Keys from a file: no key wait.
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));
  EXPECT_TRUE(screen.Cursor().visible);
}

TEST_P(BatchUse, KeysFromAFileOnATerminalScreen) {
  RunFolder folder;
  const DbfTable table = SampleTable(40);
  folder.Write("table.dbf", table.Bytes());
  folder.Write("keys", "table.dbf\r\nout.txt\r");
  PtyLaunch launch = ZorbelIn(folder);
  launch.standardInputFile = folder.PathOf("keys");
  PtyScreen screen(launch);
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  EXPECT_EQ(Row(screen, 16), "                   │  Records Converted:     40 of     40 │")
      << screen.ScreenText();
  EXPECT_EQ(Row(screen, 23), "");
}

TEST_P(TerminalSize, TooSmallATerminalIsRefused) {
  const struct {
    int columns;
    int rows;
  } sizes[] = {{79, 25}, {80, 24}, {40, 10}};
  for (const auto& size : sizes) {
    RunFolder folder;
    folder.Write("table.dbf", SampleTable(1).Bytes());
    PtyScreen screen(ZorbelIn(folder, size.columns, size.rows));
    const auto exit = screen.WaitForExit();
    ASSERT_TRUE(exit.has_value()) << size.columns << "x" << size.rows;
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->code, 1) << size.columns << "x" << size.rows;
    const std::string message = "zorbel needs a terminal of at least 80 columns and 25 rows";
    EXPECT_TRUE(ScreenHolds(screen, message.substr(0, static_cast<std::size_t>(size.columns))))
        << screen.ScreenText();
    EXPECT_EQ(screen.Output().find('\x1b'), std::string::npos) << "the screen was touched";
    EXPECT_FALSE(ScreenHolds(screen, "ZORBEL 1.0 2026"));
  }
}

TEST_P(Information, HelpAndVersionPrintAShortTextAndLeaveTheScreenAlone) {
  const struct {
    const char* argument;
    const char* firstLine;
  } cases[] = {{"--help", "Usage: zorbel"}, {"-h", "Usage: zorbel"}, {"--version", "zorbel 1.0"}};
  for (const auto& c : cases) {
    RunFolder folder;
    const BatchRun run = RunWithoutTerminal(folder, "", {c.argument});
    ASSERT_TRUE(run.exit.has_value()) << c.argument;
    EXPECT_EQ(run.exit->code, 0) << c.argument;
    const std::vector<std::string> lines = LinesOf(run.standardOutput);
    ASSERT_FALSE(lines.empty()) << c.argument;
    EXPECT_EQ(lines[0], c.firstLine);
    EXPECT_LE(lines.size(), 23u) << "not a short text";
    EXPECT_EQ(run.standardOutput.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.standardError, "");
    if (std::string(c.firstLine) == "Usage: zorbel") {
      EXPECT_NE(run.standardOutput.find("--version"), std::string::npos);
    }

    // On a terminal, even one too small for the screen (a row short), the same text and
    // nothing else; the help's lines fit its 80 columns.
    PtyLaunch launch = ZorbelIn(folder, 80, 24);
    launch.arguments = {c.argument};
    PtyScreen screen(launch);
    const auto exit = screen.WaitForExit();
    ASSERT_TRUE(exit.has_value()) << c.argument;
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->code, 0) << c.argument;
    EXPECT_EQ(screen.Output(), WithCrLf(run.standardOutput)) << c.argument;
    EXPECT_EQ(Row(screen, 1), c.firstLine);
    EXPECT_TRUE(screen.Cursor().visible);
  }
}

}  // namespace
}  // namespace zorbel::e2e
