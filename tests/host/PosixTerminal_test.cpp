#include "host/PosixTerminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codepage/Cp437.h"
#include "host/TerminalSizeQuery.h"
#include "keyboard/Keyboard.h"
#include "platform/TerminalSize.h"
#include "screen/TextScreen.h"
#include "support/PseudoTerminal.h"
#include "support/RandomScreenWork.h"
#include "support/VtModel.h"

namespace zorbel {
namespace {

using test::VtModel;

constexpr std::string_view kTakeOver = "\x1b[0m\x1b[?7l\x1b[1;24r\x1b[?25l";

// The driver writes into a packet socket: every write() arrives as one message, so the test
// sees how many writes each update cost.
class TtyTerminalTest : public ::testing::Test {
 protected:
  TtyTerminalTest() {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) ADD_FAILURE() << "socketpair";
    terminal_ = std::make_unique<PosixTerminal>(fds_[0]);
  }
  ~TtyTerminalTest() override {
    terminal_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }

  // The writes since the last call, each as it was written; also fed to the model.
  std::vector<std::string> TakeWrites() {
    std::vector<std::string> writes;
    std::string buffer(1 << 16, '\0');
    for (;;) {
      const ssize_t got = recv(fds_[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got <= 0) break;
      writes.emplace_back(buffer.data(), static_cast<std::size_t>(got));
      model_.Feed(writes.back());
    }
    return writes;
  }

  // The one write an action caused; a failure when it caused none or more.
  std::string OneWrite(const std::function<void()>& action) {
    TakeWrites();
    action();
    const auto writes = TakeWrites();
    EXPECT_EQ(writes.size(), 1u);
    return writes.empty() ? std::string() : writes.front();
  }

  void ExpectModelShows(const ScreenImage& image) {
    EXPECT_TRUE(model_.violations.empty()) << model_.violations.front();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(model_.cells[row - 1][column - 1], Cp437Glyph(image.cells[row - 1][column - 1]))
            << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(model_.cursorVisible, image.cursorVisible);
    if (image.cursorVisible) {
      EXPECT_EQ(model_.row, image.cursorRow);
      EXPECT_EQ(model_.column, image.cursorColumn);
      EXPECT_EQ(model_.cursorShape, image.cursorShape == CursorShape::kUnderline ? 4 : 2);
    }
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<PosixTerminal> terminal_;
  VtModel model_;
};

// The damage a text screen reports after `rows` scrolls and nothing else.
ScreenDamage ScrolledBy(int rows) {
  ScreenDamage damage;
  for (int i = 0; i < rows; ++i)
    damage.Scroll();
  return damage;
}

ScreenImage LetteredImage() {
  ScreenImage image;
  for (int row = 0; row < kScreenRows; ++row)
    image.cells[row].fill('A' + row);
  return image;
}

TEST_F(TtyTerminalTest, TakesOverTheTerminalInOneWrite) {
  const auto writes = TakeWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], kTakeOver);
  EXPECT_FALSE(model_.autowrap);
  EXPECT_EQ(model_.top, 1);
  EXPECT_EQ(model_.bottom, 24);
  EXPECT_FALSE(model_.cursorVisible);
}

TEST_F(TtyTerminalTest, FirstPresentRedrawsTheWholeScreenOverWhatWasThere) {
  ScreenImage image;
  image.cells[2][4] = 'X';
  image.cells[24][79] = 0xDA;
  OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); });
  ExpectModelShows(image);
}

TEST_F(TtyTerminalTest, RewritingCounterDigitsSendsOneCursorMoveAndTheChangedDigits) {
  Keyboard keyboard;
  TextScreen screen(*terminal_, keyboard);
  screen.OpenScreen();
  screen.ClearScreen();
  screen.MoveCursor(16, 40);
  screen.WriteScreenText("  123");

  struct Case {
    std::string_view text;
    std::string_view sent;
  };
  const Case cases[] = {
      {"  124", "\x1b[16;44H4"},    {"  130", "\x1b[16;43H30"}, {"  199", "\x1b[16;43H99"},
      {" 1200", "\x1b[16;41H1200"}, {" 1201", "\x1b[16;44H1"},
  };
  for (const Case& c : cases) {
    TakeWrites();
    screen.MoveCursor(16, 40);  // the cursor is hidden: moving it sends nothing
    EXPECT_TRUE(TakeWrites().empty());
    EXPECT_EQ(OneWrite([&] { screen.WriteScreenText(c.text); }), c.sent) << c.text;
  }
  ExpectModelShows(screen.image());
}

TEST_F(TtyTerminalTest, NoCellByteReachesTheTerminalAsAControl) {
  ScreenImage image;
  for (int code = 0; code < 256; ++code)
    image.cells[code / 80][code % 80] = code;
  const std::string sent = OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); });
  // The only control bytes in the output begin the driver's own CSI sequences.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto byte = static_cast<uint8_t>(sent[i]);
    if (byte == 0x1B) {
      ASSERT_LT(i + 1, sent.size());
      EXPECT_EQ(sent[i + 1], '[');
    } else {
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int{byte} << " at " << i;
    }
  }
  ExpectModelShows(image);
  EXPECT_EQ(model_.cells[0][0], U' ');   // code 0 is a blank
  EXPECT_EQ(model_.cells[0][1], U'☺');   // 1
  EXPECT_EQ(model_.cells[0][10], U'◙');  // 10, the line feed code
  EXPECT_EQ(model_.cells[1][47], U'⌂');  // 127
}

TEST_F(TtyTerminalTest, ScrollMovesRowsOneToTwentyFourAndSendsOnlyTheNewCells) {
  ScreenImage image = LetteredImage();
  terminal_->Present(image, ScreenDamage::Whole());
  struct Case {
    int rows;
    std::string_view sent;
  };
  // The line feeds leave the terminal's cursor on row 24, column 1: no move the second time.
  const Case cases[] = {{1, "\x1b[24;1H\n"}, {3, "\n\n\n"}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.rows; ++i) {
      std::move(image.cells.begin() + 1, image.cells.begin() + 24, image.cells.begin());
      image.cells[23].fill(' ');
    }
    EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScrolledBy(c.rows)); }), c.sent);
    ExpectModelShows(image);
  }
  std::move(image.cells.begin() + 1, image.cells.begin() + 24, image.cells.begin());
  image.cells[23].fill(' ');
  image.cells[23][0] = 'Z';
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScrolledBy(1)); }), "\nZ");
  ExpectModelShows(image);
}

TEST_F(TtyTerminalTest, ScrollOfTheWholeRegionOrMoreRedrawsWithoutLineFeeds) {
  terminal_->Present(LetteredImage(), ScreenDamage::Whole());
  ScreenImage image = LetteredImage();
  for (int row = 0; row < 24; ++row)
    image.cells[row].fill(' ');
  image.cells[3][3] = 'Q';
  const std::string sent = OneWrite([&] { terminal_->Present(image, ScrolledBy(30)); });
  EXPECT_EQ(sent.find('\n'), std::string::npos);
  ExpectModelShows(image);
}

TEST_F(TtyTerminalTest, CursorShapeAndVisibilityAreSentOnlyWhenTheyChange) {
  ScreenImage image;
  terminal_->Present(image, ScreenDamage::Whole());
  image.cursorVisible = true;
  image.cursorRow = 7;
  image.cursorColumn = 9;
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }),
            "\x1b[4 q\x1b[7;9H\x1b[?25h");
  TakeWrites();
  terminal_->Present(image, ScreenDamage::Whole());
  EXPECT_TRUE(TakeWrites().empty());
  image.cursorShape = CursorShape::kBlock;
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }), "\x1b[2 q");
  image.cursorColumn = 10;
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }), "\x1b[7;10H");
  image.cursorVisible = false;
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }), "\x1b[?25l");
}

TEST_F(TtyTerminalTest, ShownCursorIsHiddenWhileCellsAreDrawn) {
  ScreenImage image;
  image.cursorVisible = true;
  image.cursorColumn = 5;
  terminal_->Present(image, ScreenDamage::Whole());
  image.cells[0][0] = 'a';
  image.cursorColumn = 2;
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }),
            "\x1b[?25l\x1b[1;1Ha\x1b[?25h");
  ExpectModelShows(image);
}

TEST_F(TtyTerminalTest, CellInColumnEightyIsFollowedByAnExplicitMove) {
  ScreenImage image;
  terminal_->Present(image, ScreenDamage::Whole());
  image.cells[4][79] = 'x';
  image.cells[5][0] = 'y';
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }),
            "\x1b[5;80Hx\x1b[6;1Hy");
}

TEST_F(TtyTerminalTest, UpdateLooksOnlyAtTheMarkedCells) {
  ScreenImage image = LetteredImage();
  terminal_->Present(image, ScreenDamage::Whole());
  image.cells[2][2] = 'x';    // changed, but not marked: not looked at
  image.cells[15][41] = 'y';  // marked
  image.cells[15][43] = 'P';  // marked, yet what the terminal shows already
  ScreenDamage damage;
  damage.Mark(15, 41);
  damage.Mark(15, 43);
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, damage); }), "\x1b[16;42Hy");
  EXPECT_EQ(model_.cells[2][2], U'C');
  // Once marked, the cell left behind is sent too.
  damage.Clear();
  damage.Mark(2, 2);
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, damage); }), "\x1b[3;3Hx");
  ExpectModelShows(image);
}

TEST_F(TtyTerminalTest, BellIsOneWriteOfBel) {
  EXPECT_EQ(OneWrite([&] { terminal_->Bell(); }), "\a");
}

TEST_F(TtyTerminalTest, RepaintSetsTheModesAgainAndRedrawsFromTheFrontBuffer) {
  ScreenImage image = LetteredImage();
  image.cells[12][40] = 0xB3;
  image.cursorVisible = true;
  image.cursorShape = CursorShape::kBlock;
  image.cursorRow = 9;
  image.cursorColumn = 33;
  terminal_->Present(image, ScreenDamage::Whole());
  TakeWrites();
  model_ = VtModel();  // a terminal that lost everything, as after a resize
  OneWrite([&] { terminal_->Repaint(); });
  ExpectModelShows(image);
  EXPECT_FALSE(model_.autowrap);
  EXPECT_EQ(model_.bottom, 24);
}

TEST_F(TtyTerminalTest, RestoreHandsTheTerminalBackOnceAndLeavesTheScreen) {
  ScreenImage image = LetteredImage();
  image.cursorRow = 24;
  image.cursorColumn = 1;
  terminal_->Present(image, ScreenDamage::Whole());
  EXPECT_EQ(OneWrite([&] { terminal_->Restore(); }), "\x1b[r\x1b[?7h\x1b[0 q\x1b[24;1H\x1b[?25h");
  EXPECT_TRUE(model_.autowrap);
  EXPECT_EQ(model_.bottom, 25);
  EXPECT_TRUE(model_.cursorVisible);
  EXPECT_EQ(model_.cells[0][0], U'A');

  terminal_->Restore();
  image.cells[0][0] = 'z';
  terminal_->Present(image, ScreenDamage::Whole());
  terminal_->Bell();
  terminal_->Repaint();
  EXPECT_TRUE(TakeWrites().empty());
}

TEST_F(TtyTerminalTest, SuspendHandsTheTerminalBackAndRepaintTakesItOverAgain) {
  ScreenImage image = LetteredImage();
  image.cursorVisible = true;
  image.cursorShape = CursorShape::kBlock;
  image.cursorRow = 7;
  image.cursorColumn = 51;
  terminal_->Present(image, ScreenDamage::Whole());
  EXPECT_EQ(OneWrite([&] { terminal_->Suspend(); }), "\x1b[r\x1b[?7h\x1b[0 q\x1b[7;51H\x1b[?25h");
  EXPECT_TRUE(model_.autowrap);
  EXPECT_EQ(model_.bottom, 25);

  // Stopped: what the program does until it is continued stays off the terminal.
  image.cells[2][2] = 'q';
  terminal_->Present(image, ScreenDamage::Whole());
  terminal_->Bell();
  EXPECT_TRUE(TakeWrites().empty());

  // Continued: the shell may have written over the screen meanwhile; the repaint shows the
  // screen as it is now.
  model_ = VtModel();
  OneWrite([&] { terminal_->Repaint(); });
  ExpectModelShows(image);
  EXPECT_FALSE(model_.autowrap);
  EXPECT_EQ(model_.bottom, 24);

  // Not final: updates still reach the terminal, and Restore still hands it back.
  image.cells[0][0] = 'z';
  EXPECT_EQ(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }),
            "\x1b[?25l\x1b[1;1Hz\x1b[7;51H\x1b[?25h");
  EXPECT_EQ(OneWrite([&] { terminal_->Restore(); }), "\x1b[r\x1b[?7h\x1b[0 q\x1b[7;51H\x1b[?25h");
}

TEST_F(TtyTerminalTest, AWindowTooSmallShowsOneLineUntilTheScreenFitsAgain) {
  ScreenImage image = LetteredImage();
  terminal_->Present(image, ScreenDamage::Whole());
  TakeWrites();
  OneWrite([&] { terminal_->Repaint(false); });
  EXPECT_TRUE(model_.violations.empty()) << model_.violations.front();
  const std::string message(kTerminalTooSmallMessage);
  std::string firstRow;
  for (std::size_t column = 0; column < message.size(); ++column)
    firstRow += static_cast<char>(model_.cells[0][column]);
  EXPECT_EQ(firstRow, message);
  for (int row = 2; row <= kScreenRows; ++row)
    EXPECT_EQ(model_.cells[row - 1][0], U' ') << "row " << row << " is blank";

  // The program goes on; nothing of it reaches the small window.
  image.cells[0][0] = 'z';
  image.cells[24][79] = 'y';
  terminal_->Present(image, ScreenDamage::Whole());
  terminal_->Bell();
  EXPECT_TRUE(TakeWrites().empty());

  // Large enough again: the whole screen as it is now.
  OneWrite([&] { terminal_->Repaint(true); });
  ExpectModelShows(image);
  image.cells[1][1] = 'x';
  EXPECT_FALSE(OneWrite([&] { terminal_->Present(image, ScreenDamage::Whole()); }).empty());
  ExpectModelShows(image);
}

// Random screen work through the text screen: every operation costs one write at the most,
// and the terminal always shows exactly the screen's cells and cursor.
TEST_F(TtyTerminalTest, TerminalFollowsTheTextScreenThroughRandomWork) {
  Keyboard keyboard;
  TextScreen screen(*terminal_, keyboard);
  screen.OpenScreen();
  test::RandomScreenWork work(screen, 20261222);
  for (int step = 0; step < 3000; ++step) {
    TakeWrites();
    work.Step();
    ASSERT_LE(TakeWrites().size(), 1u) << "step " << step;
    if (step % 50 == 0) {
      ExpectModelShows(screen.image());
      ASSERT_FALSE(HasFailure()) << "step " << step;
    }
  }
  ExpectModelShows(screen.image());
}

// Once a write has failed, the driver writes no more, even when the descriptor would take it.
// Where the terminal speaks the kitty keyboard protocol: the flags pushed with the take-over,
// popped at every hand-back, pushed again only by the repaint after a stop.
TEST(TtyTerminalKeyboardFlags, PushedOnceAndPoppedAtEachHandBack) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  const auto written = [&fds] {
    std::string all;
    char buffer[4096];
    for (ssize_t got; (got = recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      all.append(buffer, static_cast<std::size_t>(got));
    return all;
  };
  const auto count = [](const std::string& bytes, std::string_view sequence) {
    int n = 0;
    for (auto at = bytes.find(sequence); at != std::string::npos; at = bytes.find(sequence, at + 1))
      ++n;
    return n;
  };
  constexpr std::string_view kPush = "\x1b[>1u", kPop = "\x1b[<u";
  {
    PosixTerminal terminal(fds[0], 1);
    EXPECT_EQ(written(), std::string(kPush) + std::string(kTakeOver));
    terminal.Repaint();  // a resize keeps the flags as they are
    EXPECT_EQ(count(written(), kPush), 0);
    terminal.Suspend();
    std::string handBack = written();
    EXPECT_EQ(handBack.rfind(kPop, 0), 0u) << "popped first";
    terminal.Suspend();
    terminal.Repaint();
    terminal.Repaint();
    const std::string continued = written();
    EXPECT_EQ(count(continued, kPop), 0);
    EXPECT_EQ(count(continued, kPush), 1);
    terminal.Restore();
    EXPECT_EQ(count(written(), kPop), 1);
  }  // the destructor restores again: nothing more
  EXPECT_EQ(written(), "");
  PosixTerminal legacy(fds[0]);
  legacy.Restore();
  const std::string bytes = written();
  EXPECT_EQ(count(bytes, kPush) + count(bytes, kPop), 0) << "no flags where none are spoken";
  close(fds[0]);
  close(fds[1]);
}

TEST(TtyTerminalFailure, GoneTerminalStopsTheWrites) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int live[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, live), 0);
  const auto received = [&live] {
    char buffer[1 << 16];
    const ssize_t got = recv(live[1], buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  };
  {
    PosixTerminal terminal(full);          // its take-over write fails on the full device
    ASSERT_EQ(dup2(live[0], full), full);  // the same descriptor now reaches a live socket
    terminal.Present(LetteredImage(), ScreenDamage::Whole());
    terminal.Bell();
    terminal.Repaint();
    terminal.Restore();
    EXPECT_EQ(received(), "");
  }
  EXPECT_EQ(received(), "");          // nor does the destructor's hand-back write
  ASSERT_EQ(write(full, "x", 1), 1);  // the socket does carry a write
  EXPECT_EQ(received(), "x");
  close(full);
  close(live[0]);
  close(live[1]);
}

TEST(TerminalSizeTest, ReadsTheSizeOfAPseudoTerminal) {
  testing::PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  ASSERT_EQ(ioctl(terminal.Master(), TIOCSWINSZ, &size), 0);
  const auto seen = QueryTerminalSize(terminal.Slave());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->columns, 100);
  EXPECT_EQ(seen->rows, 30);
  EXPECT_TRUE(HoldsScreen(*seen));
}

TEST(TerminalSizeTest, PipeHasNoTerminalSize) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(QueryTerminalSize(pipeFds[1]).has_value());
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(TerminalSizeTest, HoldsScreenNeedsEightyColumnsAndTwentyFiveRows) {
  struct Case {
    TerminalSize size;
    bool holds;
  };
  const Case cases[] = {
      {{80, 25}, true}, {{200, 60}, true}, {{79, 25}, false}, {{80, 24}, false}, {{0, 0}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(HoldsScreen(c.size), c.holds) << c.size.columns << "x" << c.size.rows;
  }
}

}  // namespace
}  // namespace zorbel
