#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "codepage/Cp437.h"
#include "host/PosixTerminal.h"
#include "keyboard/Keyboard.h"
#include "screen/TextScreen.h"
#include "support/VtModel.h"

namespace zorbel {
namespace {

using test::VtModel;

constexpr int kTakeOverBytes = 19;  // the constructor's own write

// Everything written to fd until its other end is closed.
std::string ReadToEnd(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      all.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return all;
    }
  }
}

void ExpectModelShowsCells(const VtModel& model, const ScreenImage& image) {
  ASSERT_TRUE(model.violations.empty()) << model.violations.front();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(model.cells[row - 1][column - 1], Cp437Glyph(image.cells[row - 1][column - 1]))
          << "row " << row << " column " << column;
    }
  }
}

ScreenImage BoxDrawingImage() {
  ScreenImage image;
  for (auto& row : image.cells)
    row.fill(0xC4);  // three UTF-8 bytes each: more than a pipe holds
  image.cells[0][0] = 0xDA;
  image.cells[24][79] = 0xD9;
  return image;
}

TEST(TtyTerminalWrites, FullPipeMeansPartialWritesAndRetriesUntilEverythingIsOut) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_GT(fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const ScreenImage image = BoxDrawingImage();

  std::thread writer([&] {
    PosixTerminal terminal(fds[1]);
    terminal.Present(image, ScreenDamage::Whole());
    terminal.Restore();
    close(fds[1]);
  });
  // Read only once the update is partly in and the pipe takes no more, so the writer surely
  // met a partial write and EAGAIN.
  for (;;) {
    int queued = 0;
    ASSERT_EQ(ioctl(fds[0], FIONREAD, &queued), 0);
    pollfd writable{fds[1], POLLOUT, 0};
    ASSERT_GE(poll(&writable, 1, 0), 0);
    if (queued > kTakeOverBytes && (writable.revents & POLLOUT) == 0) break;
    std::this_thread::yield();
  }
  const std::string all = ReadToEnd(fds[0]);
  writer.join();
  close(fds[0]);

  VtModel model;
  model.Feed(all);
  ExpectModelShowsCells(model, image);
  EXPECT_TRUE(model.autowrap);
}

TEST(TtyTerminalWrites, RepaintFromAnotherThreadKeepsTheScreenWhole) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  std::string all;
  std::thread reader([&] { all = ReadToEnd(fds[0]); });

  ScreenImage finalImage;
  {
    PosixTerminal terminal(fds[1]);
    Keyboard keyboard;
    TextScreen screen(terminal, keyboard);
    screen.OpenScreen();
    std::thread repainter([&] {
      for (int i = 0; i < 100; ++i) {
        terminal.Repaint();
        std::this_thread::yield();
      }
    });
    for (int i = 0; i < 400; ++i) {
      screen.MoveCursor(i % 25 + 1, i % 70 + 1);
      screen.WriteScreenLine(std::to_string(i * 7919) + "\xB3\x01");
      if (i % 9 == 0) screen.ShowCursor(CursorShape::kBlock);
    }
    repainter.join();
    finalImage = screen.image();
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);

  VtModel model;
  model.Feed(all);
  ExpectModelShowsCells(model, finalImage);
}

}  // namespace
}  // namespace zorbel
