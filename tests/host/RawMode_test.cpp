#include "host/RawMode.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/PseudoTerminal.h"

namespace zorbel {
namespace {

using testing::PseudoTerminal;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class RawModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_.Ready()) GTEST_SKIP() << "no pseudo-terminal available";
    cooked_ = terminal_.Settings();
    ASSERT_TRUE(cooked_.c_lflag & ICANON) << "a new pseudo-terminal starts in canonical mode";
  }

  PseudoTerminal terminal_;
  termios cooked_{};
};

TEST_F(RawModeTest, SwitchesOffEchoLinesSignalsFlowControlAndCrTranslation) {
  RawMode raw(terminal_.Slave());
  termios settings = terminal_.Settings();
  EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(settings.c_cc[VMIN], 1);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
}

TEST_F(RawModeTest, ControlKeysArriveAsBytesWithoutALineEnd) {
  RawMode raw(terminal_.Slave());
  // Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O, CR and a letter: a cooked terminal
  // would turn them into signals, flow control, literal-next, newline or nothing at all.
  const std::string typed = "\x03\x1a\x1c\x13\x11\x16\x0f\rx";
  terminal_.Type(typed);
  EXPECT_EQ(terminal_.Received(), typed);
}

TEST_F(RawModeTest, RestorePutsBackTheSettingsFoundOnce) {
  RawMode raw(terminal_.Slave());
  raw.Restore();
  EXPECT_TRUE(SameSettings(terminal_.Settings(), cooked_));
  // After Restore nothing sets raw mode again, not even the destructor's restore.
  EXPECT_FALSE(raw.Reapply());
  raw.Restore();
  EXPECT_TRUE(SameSettings(terminal_.Settings(), cooked_));
}

TEST_F(RawModeTest, DestructorRestores) {
  { RawMode raw(terminal_.Slave()); }
  EXPECT_TRUE(SameSettings(terminal_.Settings(), cooked_));
}

TEST_F(RawModeTest, ReapplySetsRawModeAgainAfterTheShellChangedIt) {
  RawMode raw(terminal_.Slave());
  termios rawSettings = terminal_.Settings();
  // A stopped and continued program finds the shell's settings back.
  ASSERT_EQ(tcsetattr(terminal_.Slave(), TCSANOW, &cooked_), 0);
  EXPECT_TRUE(raw.Reapply());
  EXPECT_TRUE(SameSettings(terminal_.Settings(), rawSettings));
}

TEST_F(RawModeTest, SuspendPutsTheSettingsBackUntilReapply) {
  RawMode raw(terminal_.Slave());
  const termios rawSettings = terminal_.Settings();
  raw.Suspend();
  EXPECT_TRUE(SameSettings(terminal_.Settings(), cooked_));
  EXPECT_TRUE(raw.Reapply());
  EXPECT_TRUE(SameSettings(terminal_.Settings(), rawSettings));
}

TEST(RawModeOnNonTerminalTest, DoesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    RawMode raw(fds[0]);
    EXPECT_FALSE(raw.Reapply());
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zorbel
