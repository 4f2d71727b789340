/*
 * Checks every way a run can end: the status it gives, what it leaves on the screen, and that
 * buffered channel output still reaches its file. Some tests call the end methods of TrapTable
 * directly, others let RunProgram map what the main routine does or throws to an end. Where an end
 * waits for a key, a KeyTyper thread supplies it, or the keyboard is put into a state that
 * finishes the wait. Failing closes are provoked in a forked child under a file-size limit, which
 * reports back through its exit status and the files it writes.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "error/ExitStatus.h"
#include "error/RunError.h"
#include "error/TerminationRequested.h"
#include "keyboard/KeyboardEvents.h"
#include "runtime/ProgramRunner.h"
#include "runtime/TrapTable.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/TrapFixture.h"

namespace zorbel {
namespace {

constexpr std::string_view kKeyWaitText = "Hit any key to return to system";
// The address follows directly as nine characters, so a full report is the message, these 54
// characters and those nine.
constexpr std::string_view kLocator = " in line No line number in module ZORBEL   at address ";

// A newline at the very end of the text adds no empty line, while blank lines in between are kept;
// the row counts below rely on both.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Answers the end's key wait: delivers a key now and then until stopped, since the end empties
// the queue before it waits.
class KeyTyper {
 public:
  explicit KeyTyper(Keyboard& keyboard)
      : thread_([this, &keyboard] {
          // Bounds the typing, so the thread finishes by itself even if nothing ever stops it.
          const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          while (!stop_.load() && std::chrono::steady_clock::now() < giveUp) {
            keyboard.Deliver({'q', 16, 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  // The join must come before the keyboard goes away, since the thread holds a reference to it.
  // The tests put the typer in a block of its own, so no more keys arrive while they check the
  // screen.
  ~KeyTyper() {
    stop_.store(true);
    thread_.join();
  }

 private:
  // Must stay declared before thread_: members are initialised in this order, and the thread reads
  // the flag as soon as it starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ProgramEndsTest : public TrapFixture {
 protected:
  // Lines on channel 2 that are still in its buffer when the end comes.
  void WriteBufferedLines() {
    ::unlink(PathOf("out.txt").c_str());  // left by an earlier case
    channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput);
    for (const char* line : {"first", "second", "third"})
      channels_.WriteChannelLine(2, line);
    // The three lines take 22 bytes, far less than a 512-byte block, so nothing is written yet and
    // whatever the file holds later was put there by the end. Old content would still be in the
    // file at this point and fail the check.
    ASSERT_EQ(ReadWholeFile(PathOf("out.txt")), "");
  }
  static constexpr const char* kAllLines = "first\r\nsecond\r\nthird\r\n";

  // Types "abc" at row 7, column 4, as a prompt would leave it.
  void TypeAtPrompt() {
    // The text fills columns 4 to 6 and leaves the cursor at column 7, where whatever an end
    // writes without a line end will appear.
    screen_.MoveCursor(7, 4);
    screen_.WriteScreenText("abc");
  }
};

struct EndCase {
  const char* name;
  std::function<void(TrapTable&)> end;
  int status;
};

// A signal's end gives 128 plus the signal number, so SIGTERM (15) gives 143 and SIGHUP (1) gives
// 129. The table is a parameter because the tests make new traps for each case.
const EndCase kEveryEnd[] = {
    {"normal", [](TrapTable& t) { t.EndProgram(); }, 0},
    {"break", [](TrapTable& t) { t.BreakEnd(); }, 0},
    {"fatal", [](TrapTable& t) { t.FatalEnd(RunError(error::kOverflow)); }, 1},
    {"input ended", [](TrapTable& t) { t.InputEndedEnd(); }, 1},
    {"SIGTERM", [](TrapTable& t) { t.SignalEnd(SIGTERM); }, 128 + SIGTERM},
    {"SIGHUP", [](TrapTable& t) { t.SignalEnd(SIGHUP); }, 128 + SIGHUP},
};

TEST_F(ProgramEndsTest, EveryEndClosesTheChannelsAndGivesItsStatus) {
  for (const EndCase& c : kEveryEnd) {
    // With the key wait off, the break and fatal ends finish without anyone typing.
    MakeTraps(false);
    WriteBufferedLines();
    EXPECT_EQ(ExitStatusOf([&] { c.end(traps()); }), c.status) << c.name;
    EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), kAllLines) << c.name;
    EXPECT_TRUE(terminal_.image().cursorVisible) << c.name;  // the screen was closed
  }
}

TEST_F(ProgramEndsTest, TheRunnerMapsWhatEndsTheMainRoutineToAnEnd) {
  const struct {
    const char* name;
    std::function<void()> mainRoutine;
    int status;
    // The text the report must start with; empty means that the screen must stay blank.
    std::string firstReportRow;
  } cases[] = {
      {"returns", [] {}, 0, ""},
      {"EndProgram", [this] { traps().EndProgram(); }, 0, ""},
      {"BreakEnd", [this] { traps().BreakEnd(); }, 0, "*Break*"},
      {"untrapped RunError", [] { throw RunError(error::kFileNotFound); }, 1, "File not found"},
      {"input ended", [] { throw InputEnded{}; }, 1, "Input past end of file"},
      {"SIGTERM", [] { throw TerminationRequested{SIGTERM}; }, 128 + SIGTERM, ""},
      {"SIGHUP", [] { throw TerminationRequested{SIGHUP}; }, 128 + SIGHUP, ""},
  };
  for (const auto& c : cases) {
    MakeTraps(false);
    // The cases share one screen, and an earlier report would otherwise be taken for this one's.
    screen_.ClearScreen();
    WriteBufferedLines();
    EXPECT_EQ(RunProgram(traps(), c.mainRoutine), c.status) << c.name;
    EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), kAllLines) << c.name;
    // The fatal report starts on the line below the cursor, so on row 2 here, while the other
    // texts start on row 1. Joining the rows finds either.
    const std::string shown = Row(1) + Row(2);
    EXPECT_EQ(shown.substr(0, c.firstReportRow.size()), c.firstReportRow) << c.name;
    if (c.firstReportRow.empty()) {
      EXPECT_EQ(shown, "") << c.name;
    }
  }
}

TEST_F(ProgramEndsTest, TheNormalEndWritesNothingOnTheScreen) {
  screen_.MoveCursor(24, 1);
  const ScreenImage before = screen_.image();
  EXPECT_EQ(ExitStatusOf([&] { traps().EndProgram(); }), 0);
  EXPECT_EQ(screen_.image().cells, before.cells);
  // A stray line end could leave the cells unchanged, so the cursor is checked as well.
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{24, 1}));
}

TEST_F(ProgramEndsTest, TheFatalReportStandsOnTheLineBelowWithThePlaceInHex) {
  MakeTraps(true);
  TypeAtPrompt();
  const RunError failure(error::kDiskFull);
  {
    KeyTyper typer(keyboard_);
    EXPECT_EQ(ExitStatusOf([&] { traps().FatalEnd(failure); }), exit_status::kFailure);
  }
  const std::string report = Row(8);
  const std::string expectedStart = "Disk full" + std::string(kLocator);
  // Nine characters: four hex digits, a colon and four more. This is an ASSERT because the
  // indexing below needs all of them.
  ASSERT_EQ(report.size(), expectedStart.size() + 9) << report;
  EXPECT_EQ(report.substr(0, expectedStart.size()), expectedStart);
  const std::string place = report.substr(expectedStart.size());
  EXPECT_EQ(place[4], ':');
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_TRUE(std::isdigit(place[i]) || (place[i] >= 'A' && place[i] <= 'F')) << place;
  }
  EXPECT_EQ(std::strtoul(place.substr(0, 4).c_str(), nullptr, 16), failure.segment());
  EXPECT_EQ(std::strtoul(place.substr(5).c_str(), nullptr, 16), failure.offset());

  EXPECT_EQ(Row(7), "   abc");
  EXPECT_EQ(Row(9), "");  // the report's line end, then the end sequence's
  EXPECT_EQ(Row(10), kKeyWaitText);
  EXPECT_EQ(Row(11), "");  // the answering key is not echoed
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{11, 1}));
}

TEST_F(ProgramEndsTest, ALongReportWrapsCharacterByCharacterAtColumn80) {
  TypeAtPrompt();
  const RunError failure(error::kPathFileAccessError);
  EXPECT_EQ(ExitStatusOf([&] { traps().FatalEnd(failure); }), 1);
  // Nine characters and the terminating null.
  char place[10];
  std::snprintf(place, sizeof place, "%04X:%04X", unsigned{failure.segment()},
                unsigned{failure.offset()});
  const std::string whole = "Path/File access error" + std::string(kLocator) + place;
  // 22 characters of message, 54 of locator and 9 of address: 80 fill row 8 and the last 5 go to
  // row 9.
  ASSERT_EQ(whole.size(), 85u);
  EXPECT_EQ(Row(8), whole.substr(0, 80));  // not moved to a fresh line as a whole
  EXPECT_EQ(Row(9), whole.substr(80));
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{10, 1}));
}

TEST_F(ProgramEndsTest, BreakShowsAfterTheTypedTextAndTheKeyWaitOnTheNextLine) {
  MakeTraps(true);
  TypeAtPrompt();
  {
    KeyTyper typer(keyboard_);
    EXPECT_EQ(ExitStatusOf([&] { traps().BreakEnd(); }), exit_status::kNormal);
  }
  // The break text continues the typed line, unlike the fatal report, which first moves down a
  // line.
  EXPECT_EQ(Row(7), "   abc*Break*");
  EXPECT_EQ(Row(8), kKeyWaitText);
  EXPECT_EQ(Row(9), "");
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{9, 1}));
}

TEST_F(ProgramEndsTest, WithoutTheKeyWaitBreakLeavesTheCursorAfterItsText) {
  TypeAtPrompt();
  EXPECT_EQ(ExitStatusOf([&] { traps().BreakEnd(); }), exit_status::kNormal);
  EXPECT_EQ(Row(7), "   abc*Break*");
  EXPECT_EQ(Row(8), "");
  // "abc" ends at column 6 and the seven characters of the break text fill columns 7 to 13.
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{7, 14}));
}

TEST_F(ProgramEndsTest, EndsWithoutAnErrorOrWithoutAConsoleShowNoKeyWait) {
  for (const EndCase& c : kEveryEnd) {
    // These two do show the key wait when it is on, as the tests above check.
    if (std::string_view(c.name) == "break" || std::string_view(c.name) == "fatal") continue;
    MakeTraps(true);
    screen_.ClearScreen();
    TypeAtPrompt();
    keyboard_.EndInput();  // a wait would end at once; the text would still show
    EXPECT_EQ(ExitStatusOf([&] { c.end(traps()); }), c.status) << c.name;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(Row(row).find(kKeyWaitText), std::string::npos) << c.name << " row " << row;
    }
  }
}

TEST_F(ProgramEndsTest, KeysTypedBeforeTheMessageDoNotAnswerIt) {
  MakeTraps(true);
  TypeAtPrompt();
  // The key has to be queued before the input ends, so that the end finds it waiting and must
  // discard it.
  keyboard_.Deliver({'x', 45, 0});
  keyboard_.EndInput();  // with the early key gone the wait meets the end of input
  EXPECT_EQ(ExitStatusOf([&] { traps().FatalEnd(RunError(error::kDiskFull)); }), 1);
  EXPECT_EQ(Row(10), kKeyWaitText);
  // The wait text is 31 characters long, which leaves the cursor at column 32. Had the early key
  // answered, the cursor would be at the start of row 11.
  EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{10, 32}));  // no answer, no line end
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(ProgramEndsTest, ASignalDuringTheKeyWaitFinishesWithTheSignalStatus) {
  MakeTraps(true);
  WriteBufferedLines();
  // The request is already pending when the break end starts, and it replaces the normal status 0
  // that a break gives.
  keyboard_.RequestTermination(SIGTERM);
  EXPECT_EQ(ExitStatusOf([&] { traps().BreakEnd(); }), 128 + SIGTERM);
  EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), kAllLines);
  EXPECT_EQ(Row(2), kKeyWaitText);
}

TEST_F(ProgramEndsTest, InputPastEndOfFileStandsOnALineOfItsOwn) {
  const struct {
    int column;
    // At column 1 the report uses the current row; anywhere else it takes the next one. In the
    // line-full state after column 80 it still moves down only one row, to 8 and not 9.
    int reportRow;
  } cases[] = {{1, 7}, {20, 8}, {80, 8}};
  for (const auto& c : cases) {
    MakeTraps(false);
    screen_.ClearScreen();
    screen_.MoveCursor(7, c.column);
    if (c.column == 80) screen_.WriteScreenText("x");  // the line-full state
    EXPECT_EQ(ExitStatusOf([&] { traps().InputEndedEnd(); }), 1) << c.column;
    EXPECT_EQ(Row(c.reportRow), "Input past end of file") << c.column;
    EXPECT_EQ(screen_.CursorPosition(), (CursorPlace{c.reportRow + 1, 1})) << c.column;
  }
}

// A medium that refuses the flush of channel 2 at the end: the file-size limit of a child
// process, with SIGXFSZ ignored so that the write comes back short. The child writes the screen
// to screen.txt and exits with the program's status.
class EndCloseFailureTest : public ProgramEndsTest {
 protected:
  // The child works on its own copy of the fixture, so the parent learns the outcome only from the
  // exit status and from files. Statuses 200 and 201 mean that the limit could not be read or set,
  // and -1 that the child did not start or did not exit normally.
  int RunInLimitedChild(rlim_t limit, const std::function<void()>& program) {
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit original{};
      if (::getrlimit(RLIMIT_FSIZE, &original) != 0) ::_exit(200);
      // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
      // and the child must lift the limit later.
      const rlimit limited{limit, original.rlim_max};
      if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) ::_exit(200);
      const int status = RunProgram(traps(), program);
      // The limit is lifted before the screen is saved, or screen.txt would itself be cut short.
      if (::setrlimit(RLIMIT_FSIZE, &original) != 0) ::_exit(201);
      WriteWholeFile(PathOf("screen.txt"), terminal_.RenderText());
      ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Index 0 is screen row 1.
  std::vector<std::string> ScreenOfChild() { return LinesOf(ReadWholeFile(PathOf("screen.txt"))); }
};

// With the error trap armed: a failure once an end has begun is never trapped.
TEST_F(EndCloseFailureTest, AFailingCloseInTheBreakEndGivesTheFatalReport) {
  // With its CR LF the line takes 302 bytes, so it stays in the buffer until the close, where only
  // 100 bytes are accepted.
  const std::string line(300, 'r');
  const int status = RunInLimitedChild(100, [&] {
    traps().RunWithResumePoint([&] {
      // The handler would write on row 20, so the count of eight rows below also shows that it did
      // not run.
      traps().ArmErrorTrap([&] {
        screen_.MoveCursor(20, 1);
        screen_.WriteScreenLine("the error handler ran");
        traps().ContinueAfterError();
      });
      channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput);
      channels_.WriteChannelLine(2, line);
      TypeAtPrompt();
      traps().BreakEnd();
    });
  });
  // The failed close turns the break's status 0 into a failure.
  ASSERT_EQ(status, exit_status::kFailure);
  const std::vector<std::string> rows = ScreenOfChild();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6], "   abc*Break*");
  EXPECT_EQ(rows[7].substr(0, 9 + kLocator.size()), "Disk full" + std::string(kLocator));
  EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), line.substr(0, 100));
}

TEST_F(EndCloseFailureTest, AFailureInTheFatalEndsOwnCloseIsReportedAndEndsTheRun) {
  const std::string line(300, 'r');
  const int status = RunInLimitedChild(100, [&] {
    for (int number : {2, 3, 5}) {  // all three too big; closed in number order
      channels_.OpenChannel("out" + std::to_string(number), number, ChannelTable::kOutput);
      channels_.WriteChannelLine(number, line);
    }
    channels_.OpenChannel("small", 4, ChannelTable::kOutput);
    // Six bytes stay under the limit, so this channel closes properly although its neighbours 3
    // and 5 fail.
    channels_.WriteChannelLine(4, "fits");
    traps().EndProgram();
  });
  ASSERT_EQ(status, exit_status::kFailure);
  const std::vector<std::string> rows = ScreenOfChild();
  // The normal end's close failed on channel 2: the fatal report. The fatal end's own close
  // failed on channel 3: reported, and the rest closed without a third report.
  ASSERT_EQ(rows.size(), 4u);
  // Each report starts on the line below the cursor, so they stand on rows 2 and 4 with blank rows
  // above them.
  for (int row : {1, 3})
    EXPECT_EQ(rows[static_cast<size_t>(row)].substr(0, 9), "Disk full");
  EXPECT_EQ(ReadWholeFile(PathOf("small")), "fits\r\n");
  // The 100 bytes show that channel 5 was written as well, although its failure is not reported.
  EXPECT_EQ(ReadWholeFile(PathOf("out5")), line.substr(0, 100));
}

TEST_F(EndCloseFailureTest, ASignalEndKeepsItsStatusAndSkipsTheKeyWaitWhenItsCloseFails) {
  // The key wait is on, so its absence comes from the signal end and not from the setting.
  MakeTraps(true);
  const int status = RunInLimitedChild(100, [&] {
    channels_.OpenChannel("out.txt", 2, ChannelTable::kOutput);
    channels_.WriteChannelLine(2, std::string(300, 'r'));
    throw TerminationRequested{SIGHUP};
  });
  ASSERT_EQ(status, 128 + SIGHUP);
  const std::vector<std::string> rows = ScreenOfChild();
  // A blank row and the report; a key wait would have added rows below them.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 9), "Disk full");
}

}  // namespace
}  // namespace zorbel
