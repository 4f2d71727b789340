#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace zorbel::testing {

// A pseudo-terminal: the test types into the master side, the program side reads the slave.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return slave_ >= 0; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }
  // The terminal's other side goes away: the program side is hung up.
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }

  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the program side can read, waiting a generous while for the first byte.
  std::string Received() const {
    std::string bytes;
    pollfd fd{slave_, POLLIN, 0};
    while (poll(&fd, 1, bytes.empty() ? 5000 : 100) > 0) {
      char buffer[64];
      ssize_t count = read(slave_, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  // The window size the program side sees.
  void SetWindow(unsigned short columns, unsigned short rows) const {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  }

  termios Settings() const {
    termios settings{};
    EXPECT_EQ(tcgetattr(slave_, &settings), 0);
    return settings;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace zorbel::testing
