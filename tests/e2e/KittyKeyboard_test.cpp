// The real zorbel on a terminal that speaks the kitty keyboard protocol (the harness answers its
// query as kitty does), on one that answers only the device attributes and on one that answers
// nothing: the start, the flags pushed and popped at every end, and the keys only the protocol
// reports: Ctrl+S with the locks, the pause and Ctrl+Break.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "ZorbelSession.h"
#include "host/KittyKeyboard.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::SampleTable;

constexpr std::string_view kQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kPush = "\x1b[>1u";
constexpr std::string_view kPop = "\x1b[<u";
// Keys as kitty sends them with the disambiguate flag.
constexpr std::string_view kCtrlS = "\x1b[115;5u";
constexpr std::string_view kCtrlSCapsLock = "\x1b[115;69u";
constexpr std::string_view kPause = "\x1b[57362u";
constexpr std::string_view kCtrlPause = "\x1b[57362;5u";
constexpr std::string_view kEsc = "\x1b[27u";
constexpr std::string_view kInsert = "\x1b[2~";

constexpr int kLongTableRecords = 300000;
constexpr std::size_t kLineLength = 18 + 2;

int Count(std::string_view bytes, std::string_view sequence) {
  int n = 0;
  for (auto at = bytes.find(sequence); at != std::string_view::npos;
       at = bytes.find(sequence, at + 1))
    ++n;
  return n;
}

PtyLaunch On(const RunFolder& folder, QueryAnswers answers) {
  PtyLaunch launch = ZorbelIn(folder);
  launch.answers = answers;
  return launch;
}

// The flags pushed once and popped once, the pop last.
void ExpectPushedAndPoppedOnce(const PtyScreen& screen) {
  const std::string& output = screen.Output();
  EXPECT_EQ(Count(output, kPush), 1);
  EXPECT_EQ(Count(output, kPop), 1);
  EXPECT_GT(output.rfind(kPop), output.rfind(kPush));
}

struct TerminalKind {
  const char* name;
  QueryAnswers answers;
  int pushes;
};

void PrintTo(const TerminalKind& c, std::ostream* out) {
  *out << c.name;
}

class KittyStart : public ::testing::TestWithParam<TerminalKind> {};

// Keys typed before any answer came are kept, in order; the flags are pushed only where the
// protocol was answered, and popped at the break end.
TEST_P(KittyStart, AsksOnceKeepsTheKeysTypedMeanwhileAndPushesOnlyWhereAnswered) {
  RunFolder folder;
  PtyScreen screen(On(folder, GetParam().answers));
  screen.SendKeys("ab");
  ASSERT_TRUE(screen.WaitForText(7, "ab", kAnswerColumn)) << screen.ScreenText();
  screen.SendKeys("c\x03");
  ASSERT_TRUE(screen.WaitForText(7, "abc*Break*", kAnswerColumn)) << screen.ScreenText();
  const auto exit = AnswerKeyWait(screen);
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_EQ(exit->code, 0);

  const std::string& output = screen.Output();
  EXPECT_EQ(Count(output, kQuery), 1);
  EXPECT_EQ(Count(output, kPush), GetParam().pushes);
  EXPECT_EQ(Count(output, kPop), GetParam().pushes);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KittyStart,
                         ::testing::Values(TerminalKind{"Kitty", QueryAnswers::kKittyKeyboard, 1},
                                           TerminalKind{"DeviceAttributesOnly",
                                                        QueryAnswers::kDeviceAttributes, 0},
                                           TerminalKind{"AnswersNothing", QueryAnswers::kNone, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal whose answer the start's wait cuts in two: the start of kitty's answer in time, its
// rest and the device attributes a tenth of a second after the wait's end. The answer is read to
// its end, the protocol taken, and the name typed at once is all the prompt shows.
TEST(KittyAnswerAcrossTheWait, IsReadToItsEndAndNothingOfItIsTyped) {
  RunFolder folder;
  folder.Write("people.dbf", SampleTable(3).Bytes());
  PtyScreen screen(On(folder, QueryAnswers::kNone));  // the test answers in its stead
  ASSERT_TRUE(screen.WaitUntil([&] { return Count(screen.Output(), kQuery) == 1; }));
  screen.SendKeys("\x1b[?0");
  std::this_thread::sleep_for(kKittyKeyboardWait + std::chrono::milliseconds{100});
  screen.SendKeys("u\x1b[?62;22c");
  TypeLine(screen, "people.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, kAnswerColumn, 11), "people.dbf ");
  TypeLine(screen, "o.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder.Read("o.txt"), SampleTable(3).ExpectedText());
  ExpectPushedAndPoppedOnce(screen);
}

// zorbel on a kitty terminal, started by the test.
class OnKitty : public ::testing::Test {
 protected:
  // Started and waiting at the table prompt.
  PtyScreen& StartAtTheTablePrompt() {
    screen_ = std::make_unique<PtyScreen>(On(folder_, QueryAnswers::kKittyKeyboard));
    EXPECT_TRUE(WaitForPrompt(*screen_, 7, kTablePrompt)) << screen_->ScreenText();
    return *screen_;
  }

  RunFolder folder_;
  std::unique_ptr<PtyScreen> screen_;
};

struct EndingSignal {
  const char* name;
  int signal;
};

void PrintTo(const EndingSignal& c, std::ostream* out) {
  *out << c.name;
}

class KittySignalEnd : public OnKitty, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(KittySignalEnd, PopsTheFlags) {
  PtyScreen& screen = StartAtTheTablePrompt();
  screen.SendSignal(GetParam().signal);
  const auto exit = screen.WaitForExit();
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_EQ(exit->code, 128 + GetParam().signal);
  ExpectPushedAndPoppedOnce(screen);
}

INSTANTIATE_TEST_SUITE_P(Signals, KittySignalEnd,
                         ::testing::Values(EndingSignal{"Sigterm", SIGTERM},
                                           EndingSignal{"Sighup", SIGHUP},
                                           EndingSignal{"Sigquit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

class KittyEnds : public OnKitty {};
class KittyCtrlS : public OnKitty {};
class KittyPrompt : public OnKitty {};

TEST_F(KittyEnds, TheNormalEndPopsTheFlags) {
  folder_.Write("people.dbf", SampleTable(3).Bytes());
  PtyScreen& screen = StartAtTheTablePrompt();
  TypeLine(screen, "people.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  TypeLine(screen, "out.txt");
  ExpectExitCode(screen, 0);
  EXPECT_EQ(folder_.Read("out.txt"), SampleTable(3).ExpectedText());
  ExpectPushedAndPoppedOnce(screen);
}

TEST_F(KittyEnds, AStopPopsTheFlagsAndTheContinuePushesThemAgain) {
  PtyScreen& screen = StartAtTheTablePrompt();
  screen.SendSignal(SIGTSTP);
  ASSERT_TRUE(screen.WaitUntil([&] { return Count(screen.Output(), kPop) == 1; }))
      << "no pop at the stop";
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProcessState() == 'T'; }));
  EXPECT_EQ(Count(screen.Output(), kPush), 1);
  screen.SendSignal(SIGCONT);
  ASSERT_TRUE(screen.WaitUntil([&] { return Count(screen.Output(), kPush) == 2; }))
      << "no push at the continue";
  // The keys are the protocol's again.
  screen.SendKeys("x");
  screen.SendKeys(kCtrlPause);
  ASSERT_TRUE(screen.WaitForText(7, "x*Break*", kAnswerColumn)) << screen.ScreenText();
  ASSERT_TRUE(AnswerKeyWait(screen).has_value());
  EXPECT_EQ(Count(screen.Output(), kPop), 2);
  EXPECT_GT(screen.Output().rfind(kPop), screen.Output().rfind(kPush));
}

// Once a failed attempt has armed the Ctrl+S trap, the dialogue is back at the table prompt:
// there Ctrl+S with a lock, Shift or Alt is a typed key, shown as its glyph (code 19, ‼), while
// Ctrl+S itself is taken by the trap, which ends the program at the next polling point.
TEST_F(KittyCtrlS, AtAPromptWithALockOrAnotherShiftKeyItIsTypedAndAloneItIsTrapped) {
  folder_.Write("cut.dbf", SampleTable(3).HeaderBytes().substr(0, 7));
  PtyScreen& screen = StartAtTheTablePrompt();
  TypeLine(screen, "cut.dbf");
  ASSERT_TRUE(WaitForPrompt(screen, 9, kOutputPrompt)) << screen.ScreenText();
  ASSERT_TRUE(TypeAndSeeTheRetry(screen, "out.txt", 1));

  for (std::string_view typed :
       {kCtrlSCapsLock, std::string_view("\x1b[115;133u"), std::string_view("\x1b[115;6u"),
        std::string_view("\x1b[115;7u")}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(typed)));
    screen.SendKeys(typed);
    EXPECT_TRUE(screen.WaitForText(7, "‼", kAnswerColumn)) << screen.ScreenText();
    screen.SendKeys(kEsc);
    ASSERT_TRUE(WaitForPrompt(screen, 7, kTablePrompt)) << screen.ScreenText();
  }

  screen.SendKeys(kCtrlS);
  screen.SendKeys("z");
  // Typed, Ctrl+S would stand where z stands.
  ASSERT_TRUE(screen.WaitForText(7, "z", kAnswerColumn)) << "Ctrl+S was typed\n"
                                                         << screen.ScreenText();
  TypeLine(screen, "");
  ExpectExitCode(screen, 0);
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText)) << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, kAnswerColumn, 1), "z");
}

class KittyLongCopy : public OnKitty {
 protected:
  void SetUp() override {
    text_ = &LongText();
    folder_.Write("long.dbf", LongTable().Bytes());
  }
  static const testing::DbfTable& LongTable() {
    static const testing::DbfTable table = SampleTable(kLongTableRecords);
    return table;
  }
  static const std::string& LongText() {
    static const std::string text = LongTable().ExpectedText();
    return text;
  }

  long StartCopy(PtyScreen& screen) { return e2e::StartCopy(screen, "long.dbf"); }

  // The copy stopped before its end after a whole line, and the count shown is the lines'.
  void ExpectStoppedAfterAWholeLine(PtyScreen& screen) {
    const auto exit = screen.WaitForExit(std::chrono::seconds{60});
    ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
    EXPECT_EQ(exit->code, 0);
    const long shown = ConvertedShown(screen);
    EXPECT_LT(shown, kLongTableRecords) << "the copy ran to its end";
    EXPECT_EQ(WholeLinePrefixLines(folder_.Read("out.txt"), *text_, kLineLength), shown);
    EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));
    ExpectPushedAndPoppedOnce(screen);
  }

  // The count shown once it stays the same while the terminal is read (the copy held or
  // stopped); -1 when it never settles.
  static long SettledCount(PtyScreen& screen) {
    long settled = -1;
    const bool ok = screen.WaitUntil([&] {
      const long before = ConvertedShown(screen);
      screen.Pump(std::chrono::milliseconds{200});
      settled = ConvertedShown(screen);
      return settled == before;
    });
    return ok ? settled : -1;
  }

  std::uintmax_t WrittenSize() const {
    return std::filesystem::file_size(folder_.path() / "out.txt");
  }

  const std::string* text_ = nullptr;
};

TEST_F(KittyLongCopy, CtrlSWithCapsLockStopsTheCopyAsAKey) {
  PtyScreen screen(On(folder_, QueryAnswers::kKittyKeyboard));
  ASSERT_GT(StartCopy(screen), 0) << screen.ScreenText();
  screen.SendKeys(kCtrlSCapsLock);
  ExpectStoppedAfterAWholeLine(screen);
}

TEST_F(KittyLongCopy, CtrlSWithTheLocksOffEndsTheCopyAtTheTrap) {
  PtyScreen screen(On(folder_, QueryAnswers::kKittyKeyboard));
  ASSERT_GT(StartCopy(screen), 0) << screen.ScreenText();
  screen.SendKeys(kCtrlS);
  ExpectStoppedAfterAWholeLine(screen);
}

// Ctrl+Pause is Ctrl+Break, which the copy ignores; Pause holds the copy at its next polling
// point until another key, which is swallowed: the copy then goes on.
TEST_F(KittyLongCopy, PauseHoldsTheCopyUntilAnotherKeyAndCtrlBreakIsNothingThere) {
  PtyScreen screen(On(folder_, QueryAnswers::kKittyKeyboard));
  const long started = StartCopy(screen);
  ASSERT_GT(started, 0) << screen.ScreenText();
  screen.SendKeys(kCtrlPause);
  ASSERT_TRUE(screen.WaitUntil([&] { return ConvertedShown(screen) > started + 1000; }))
      << "Ctrl+Break stopped the copy\n"
      << screen.ScreenText();

  screen.SendKeys(kPause);
  // Held at the next record: the count settles.
  const long held = SettledCount(screen);
  ASSERT_GE(held, 0) << screen.ScreenText();
  const std::uintmax_t sizeHeld = WrittenSize();
  screen.SendKeys(kInsert);  // Insert does not end a pause
  screen.Pump(std::chrono::milliseconds{300});
  EXPECT_EQ(ConvertedShown(screen), held);
  EXPECT_EQ(WrittenSize(), sizeHeld);
  EXPECT_LT(held, kLongTableRecords);

  screen.SendKeys("x");  // ends the pause, and is no key for the copy
  ASSERT_TRUE(screen.WaitUntil([&] { return ConvertedShown(screen) > held + 1000; }))
      << "the copy did not go on after the pause\n"
      << screen.ScreenText();
  screen.SendKeys("q");
  ExpectStoppedAfterAWholeLine(screen);
}

// A key typed just before Pause stays queued for the copy's key poll, which the pause does not
// hold: the copy stops at its next record, and the pause holds the end until a key.
TEST_F(KittyLongCopy, AKeyTypedBeforeThePauseStopsTheCopyAtItsNextRecord) {
  PtyScreen screen(On(folder_, QueryAnswers::kKittyKeyboard));
  ASSERT_GT(StartCopy(screen), 0) << screen.ScreenText();
  // Unread, the terminal holds the copy in a write of its counter, so that both keys are queued
  // before it polls again.
  std::uintmax_t size = WrittenSize();
  int unchanged = 0;  // samples in a row without a new block in the file
  for (int tries = 0; tries < 100 && unchanged < 2; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds{100});
    const std::uintmax_t now = WrittenSize();
    unchanged = now == size ? unchanged + 1 : 0;
    size = now;
  }
  ASSERT_EQ(unchanged, 2) << "the copy never waited for the terminal";
  screen.SendKeys(std::string("x") + std::string(kPause));
  std::this_thread::sleep_for(std::chrono::milliseconds{200});  // for the reader to take them

  const long held = SettledCount(screen);
  ASSERT_GE(held, 0) << screen.ScreenText();
  EXPECT_FALSE(screen.WaitForExit(std::chrono::milliseconds{300}).has_value())
      << "the end did not hold the pause";

  screen.SendKeys("y");  // ends the pause
  ExpectStoppedAfterAWholeLine(screen);
  EXPECT_EQ(ConvertedShown(screen), held) << "the copy went on after the pause";
}

TEST_F(KittyPrompt, PauseHoldsTheEditorsWaitAndTheKeyThatEndsItIsSwallowed) {
  PtyScreen& screen = StartAtTheTablePrompt();
  screen.SendKeys(kPause);
  screen.SendKeys(kInsert);  // swallowed: insert mode stays off
  screen.SendKeys("ab");     // a ends the pause and goes with it
  ASSERT_TRUE(screen.WaitForText(7, "b ", kAnswerColumn)) << screen.ScreenText();
  EXPECT_EQ(Cells(screen, 7, kAnswerColumn, 2), "b ");
  EXPECT_EQ(screen.Cursor().shape, CursorShapeSeen::kUnderline);
  screen.SendKeys("\x03");
  ASSERT_TRUE(AnswerKeyWait(screen).has_value());
}

TEST_F(KittyPrompt, CtrlPauseIsCtrlBreakThere) {
  PtyScreen& screen = StartAtTheTablePrompt();
  screen.SendKeys("abc");
  screen.SendKeys(kCtrlPause);
  ASSERT_TRUE(screen.WaitForText(7, "abc*Break*", kAnswerColumn)) << screen.ScreenText();
  ASSERT_TRUE(screen.WaitUntil([&] { return ScreenHolds(screen, kKeyWaitText); }));
  const auto exit = AnswerKeyWait(screen);
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_EQ(exit->code, 0);
  ExpectPushedAndPoppedOnce(screen);
}

}  // namespace
}  // namespace zorbel::e2e
