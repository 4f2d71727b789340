#include "host/HostChanges.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "platform/TerminalSize.h"
#include "support/PseudoTerminal.h"

namespace zorbel {
namespace {

using testing::PseudoTerminal;

// What the terminal side has received so far, without waiting for more than a moment.
std::string Drain(int master) {
  std::string bytes;
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 50) > 0) {
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A resize repaints the screen, or shows the one line while the window is too small; a
// continue after a stop takes raw mode again and repaints.
TEST(HostChanges, ResizeAndContinueRepaintTheScreen) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  terminal.SetWindow(80, 25);
  RawMode rawMode(terminal.Slave());
  PosixTerminal tty(terminal.Slave());
  Drain(terminal.Master());

  terminal.SetWindow(60, 20);
  AnswerHostChange(SIGWINCH, rawMode, &tty, terminal.Slave());
  EXPECT_NE(Drain(terminal.Master()).find(kTerminalTooSmallMessage), std::string::npos);

  terminal.SetWindow(100, 30);
  AnswerHostChange(SIGWINCH, rawMode, &tty, terminal.Slave());
  const std::string repainted = Drain(terminal.Master());
  EXPECT_NE(repainted.find("\x1b[1;24r"), std::string::npos) << repainted;
  EXPECT_EQ(repainted.find(kTerminalTooSmallMessage), std::string::npos);

  rawMode.Suspend();
  EXPECT_NE(terminal.Settings().c_lflag & ICANON, 0u);
  AnswerHostChange(SIGCONT, rawMode, &tty, terminal.Slave());
  EXPECT_EQ(terminal.Settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_NE(Drain(terminal.Master()).find("\x1b[1;24r"), std::string::npos);

  // Without a terminal for the screen, only the keyboard's mode is taken again.
  rawMode.Suspend();
  AnswerHostChange(SIGCONT, rawMode, nullptr, terminal.Slave());
  EXPECT_EQ(terminal.Settings().c_lflag & ICANON, 0u);
  tty.Restore();
}

}  // namespace
}  // namespace zorbel
