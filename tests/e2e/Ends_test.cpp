// The real zorbel ended from outside in every state it can wait in: a blocked open or read, a
// terminal that stopped reading, a terminal that hangs up, a standard output or error nobody
// reads; by each signal that ends a program by default; and stopped during a copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

constexpr std::size_t kLineLength = 18 + 2;  // SampleTable's data bytes and CR LF
// A guard only: an end on demand comes well within it or the test fails.
constexpr std::chrono::milliseconds kEndGuard{5000};

struct EndingSignal {
  const char* name;
  int signal;
};

void PrintTo(const EndingSignal& c, std::ostream* out) {
  *out << c.name;
}

const EndingSignal kEndingSignals[] = {
    {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigquit", SIGQUIT}};

// The program ended by itself with 128 + n, handing the terminal back in cooked mode.
void ExpectEndBySignal(PtyScreen& screen, int signal) {
  const auto exit = screen.WaitForExit(kEndGuard);
  ASSERT_TRUE(exit.has_value()) << "still running after the signal\n" << screen.ScreenText();
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
  EXPECT_EQ(exit->code, 128 + signal);
  const termios settings = screen.TerminalSettings();
  EXPECT_NE(settings.c_lflag & ECHO, 0u) << "echo is back on";
  EXPECT_NE(settings.c_lflag & ICANON, 0u) << "line editing is back on";
  EXPECT_NE(settings.c_lflag & ISIG, 0u) << "the signal keys are back on";
}

// As ExpectEndBySignal, the screen's modes handed back too: each mode the screen set (the
// scroll region, autowrap off) is undone after the last time it was set.
void ExpectOrderlyEnd(PtyScreen& screen, int signal) {
  ExpectEndBySignal(screen, signal);
  const std::string& output = screen.Output();
  const std::size_t region = output.rfind("\x1b[1;24r");
  const std::size_t noWrap = output.rfind("\x1b[?7l");
  ASSERT_NE(region, std::string::npos) << "the screen was opened";
  ASSERT_NE(noWrap, std::string::npos);
  const std::size_t regionReset = output.rfind("\x1b[r");
  const std::size_t wrap = output.rfind("\x1b[?7h");
  EXPECT_TRUE(regionReset != std::string::npos && regionReset > region) << "scroll region reset";
  EXPECT_TRUE(wrap != std::string::npos && wrap > noWrap) << "autowrap handed back";
}

void MakeFifo(const RunFolder& folder, const std::string& name) {
  ASSERT_EQ(mkfifo(folder.PathOf(name).c_str(), 0600), 0);
}

class BlockedEnd : public ::testing::TestWithParam<EndingSignal> {
 protected:
  // Types the table name (and the output name when given) and gives the program time to reach
  // the call that blocks.
  void TypeNames(PtyScreen& screen, const std::string& table, const std::string& output = "") {
    ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
    TypeLine(screen, table);
    if (output.empty()) return;
    ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
    TypeLine(screen, output);
  }
  // The cursor left the prompt: the program took the line and is in the open or read.
  void WaitUntilTaken(PtyScreen& screen, int row) {
    ASSERT_TRUE(screen.WaitUntil([&] { return !screen.Cursor().visible; })) << row;
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProcessState() == 'S'; }))
        << "waiting in the host call";
    screen.Pump(std::chrono::milliseconds{100});
  }

  RunFolder folder_;
};

TEST_P(BlockedEnd, OpeningATableFifoWithoutWriter) {
  MakeFifo(folder_, "pipe.dbf");
  PtyScreen screen(ZorbelIn(folder_));
  TypeNames(screen, "pipe.dbf");
  WaitUntilTaken(screen, 7);
  screen.SendSignal(GetParam().signal);
  ExpectOrderlyEnd(screen, GetParam().signal);
}

TEST_P(BlockedEnd, OpeningAnOutputFifoWithoutReader) {
  const DbfTable table = SampleTable(5);
  folder_.Write("table.dbf", table.Bytes());
  MakeFifo(folder_, "out.fifo");
  PtyScreen screen(ZorbelIn(folder_));
  TypeNames(screen, "table.dbf", "out.fifo");
  WaitUntilTaken(screen, 9);
  screen.SendSignal(GetParam().signal);
  ExpectOrderlyEnd(screen, GetParam().signal);
}

TEST_P(BlockedEnd, ReadingATableFifoWhoseWriterNeverWrites) {
  MakeFifo(folder_, "pipe.dbf");
  // Held open for writing (and reading, so that this open does not wait) by the test.
  const int writer = open(folder_.PathOf("pipe.dbf").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  PtyScreen screen(ZorbelIn(folder_));
  TypeNames(screen, "pipe.dbf", "out.txt");
  WaitUntilTaken(screen, 9);
  screen.SendSignal(GetParam().signal);
  ExpectOrderlyEnd(screen, GetParam().signal);
  close(writer);
}

TEST_P(BlockedEnd, ReadingTheTerminalAsTheTable) {
  ASSERT_EQ(symlink("/dev/tty", folder_.PathOf("tty.dbf").c_str()), 0);
  PtyScreen screen(ZorbelIn(folder_));
  TypeNames(screen, "tty.dbf", "out.txt");
  WaitUntilTaken(screen, 9);
  screen.SendSignal(GetParam().signal);
  ExpectOrderlyEnd(screen, GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedEnd, ::testing::ValuesIn(kEndingSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// Every signal that ends a program by default, but SIGINT (Ctrl+Break), SIGPIPE and SIGXFSZ
// (ignored, so that writes fail instead) and the faults of a program itself.
const EndingSignal kDefaultEnds[] = {
    {"Sigterm", SIGTERM},     {"Sighup", SIGHUP},     {"Sigquit", SIGQUIT},
    {"Sigusr1", SIGUSR1},     {"Sigusr2", SIGUSR2},   {"Sigalrm", SIGALRM},
    {"Sigvtalrm", SIGVTALRM}, {"Sigprof", SIGPROF},   {"Sigxcpu", SIGXCPU},
    {"Sigpwr", SIGPWR},       {"Sigio", SIGIO},       {"Sigstkflt", SIGSTKFLT},
    {"Sigrtmin", SIGRTMIN},   {"Sigrtmax", SIGRTMAX},
};

ZORBEL_SUITE_ON_EACH_BUILD(DefaultEnd);

// None of them leaves the terminal raw, without autowrap or with its scroll region set.
TEST_P(DefaultEnd, EverySignalThatEndsAProgramHandsTheTerminalBack) {
  for (const EndingSignal& ending : kDefaultEnds) {
    SCOPED_TRACE(ending.name);
    RunFolder folder;
    PtyScreen screen(ZorbelIn(folder));
    ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
    screen.SendSignal(ending.signal);
    ExpectOrderlyEnd(screen, ending.signal);
  }
}

// Stop signals for the waits outside the screen: plain ones and one that only the wider set
// catches.
const EndingSignal kStreamStops[] = {
    {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigusr1", SIGUSR1}};

ZORBEL_SUITE_ON_EACH_BUILD(FullStreamEnd);

// The keys come from the terminal and the screen goes to a pipe nobody reads, so that the last
// screen waits to be written, the terminal already handed back: a stop ends that wait. A stop
// that ends the dialogue at a prompt gives the last screen up instead of waiting for the pipe.
TEST_P(FullStreamEnd, AStopEndsTheLastScreenWaitingForAFullStandardOutput) {
  for (const bool atThePrompt : {false, true}) {
    for (const EndingSignal& stop : kStreamStops) {
      SCOPED_TRACE(std::string(stop.name) + (atThePrompt ? " at the prompt" : " after the copy"));
      RunFolder folder;
      const DbfTable table = SampleTable(4);
      folder.Write("table.dbf", table.Bytes());
      FullPipe output;
      PtyLaunch launch = ZorbelIn(folder);
      launch.standardOutputFd = output.fds[1];
      PtyScreen screen(launch);
      // The notice that the screen goes elsewhere, on the terminal.
      ASSERT_TRUE(
          screen.WaitUntil([&] { return screen.Output().find('\n') != std::string::npos; }));
      if (!atThePrompt) {
        TypeLine(screen, "table.dbf");
        TypeLine(screen, "out.txt");
        ASSERT_TRUE(screen.WaitUntil([&] {
          return folder.Read("out.txt") == table.ExpectedText();
        })) << "the copy did not end";
      }
      ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProcessState() == 'S'; }));
      EXPECT_EQ(screen.TerminalSettings().c_lflag & ICANON, atThePrompt ? 0u : ICANON)
          << "raw at the prompt, handed back before the last screen";
      screen.SendSignal(stop.signal);
      ExpectEndBySignal(screen, stop.signal);
    }
  }
}

// The screen goes to a file and the notice saying so to a standard error nobody reads: the
// terminal is raw while the notice waits; a stop ends the wait and hands the terminal back.
TEST_P(FullStreamEnd, AStopEndsTheNoticeWaitingForAFullStandardError) {
  for (const EndingSignal& stop : kStreamStops) {
    SCOPED_TRACE(stop.name);
    RunFolder folder;
    FullPipe error;
    PtyLaunch launch = ZorbelIn(folder);
    launch.standardOutputFile = folder.PathOf("screen.txt");
    launch.standardErrorFd = error.fds[1];
    PtyScreen screen(launch);
    ASSERT_TRUE(screen.WaitUntil([&] {
      return (screen.TerminalSettings().c_lflag & ICANON) == 0 && screen.ProcessState() == 'S';
    })) << "raw mode never came";
    screen.SendSignal(stop.signal);
    ExpectEndBySignal(screen, stop.signal);
  }
}

// Types the names of long.dbf and out.txt and waits until records are counted.
bool StartLongCopy(PtyScreen& screen) {
  if (!WaitForPrompt(screen, 7, kTablePrompt)) return false;
  TypeLine(screen, "long.dbf");
  if (!WaitForPrompt(screen, 9, kOutputPrompt)) return false;
  TypeLine(screen, "out.txt");
  return screen.WaitUntil([&] { return ConvertedShown(screen) > 0; });
}

// A terminal that stopped reading: the copy's writes block; SIGTERM still ends the program,
// its hand-back given up, and the file keeps whole lines.
TEST(StalledTerminalEnd, SigtermEndsACopyBlockedOnTheTerminal) {
  RunFolder folder;
  const DbfTable table = SampleTable(300000);
  folder.Write("long.dbf", table.Bytes());
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(StartLongCopy(screen)) << screen.ScreenText();
  // Nothing reads the terminal any more: within moments its buffer is full.
  std::this_thread::sleep_for(std::chrono::milliseconds{500});
  screen.SendSignal(SIGTERM);
  const auto exit = screen.WaitForExitWithoutReading(kEndGuard);
  ASSERT_TRUE(exit.has_value()) << "blocked on the terminal after SIGTERM";
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->code, 128 + SIGTERM);
  EXPECT_GT(WholeLinePrefixLines(folder.Read("out.txt"), table.ExpectedText(), kLineLength), 0);
}

// A hang-up races the read error of the terminal; it is SIGHUP every time.
TEST(HangUpEnd, ATerminalThatHangsUpAtAPromptEndsWithSighupEveryTime) {
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RunFolder folder;
    PtyScreen screen(ZorbelIn(folder));
    ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt));
    screen.CloseMaster();
    const auto exit = screen.WaitForExit(kEndGuard);
    ASSERT_TRUE(exit.has_value());
    EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
    EXPECT_EQ(exit->code, 128 + SIGHUP);
  }
}

// Stopped during a copy: after the hand-back nothing reaches the terminal until SIGCONT.
TEST(StopDuringCopy, NothingFollowsTheHandBackUntilTheContinue) {
  RunFolder folder;
  const DbfTable table = SampleTable(300000);
  folder.Write("long.dbf", table.Bytes());
  PtyScreen screen(ZorbelIn(folder));
  ASSERT_TRUE(StartLongCopy(screen)) << screen.ScreenText();
  screen.SendSignal(SIGTSTP);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProcessState() == 'T'; }));
  screen.Pump(std::chrono::milliseconds{300});
  const std::string& output = screen.Output();
  const std::size_t handBack = output.rfind("\x1b[r\x1b[?7h\x1b[0 q");
  ASSERT_NE(handBack, std::string::npos) << "the terminal was handed back";
  const std::size_t shown = output.find("\x1b[?25h", handBack);
  ASSERT_NE(shown, std::string::npos);
  EXPECT_EQ(output.size(), shown + 6)
      << "bytes after the hand-back: " << ::testing::PrintToString(output.substr(shown + 6));
  const long stopped = ConvertedShown(screen);

  screen.SendSignal(SIGCONT);
  ASSERT_TRUE(screen.WaitUntil([&] { return ConvertedShown(screen) > stopped; }));
  screen.SendKeys("x");  // any key stops the copy
  ExpectExitCode(screen, 0);
}

}  // namespace
}  // namespace zorbel::e2e
