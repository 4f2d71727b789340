#include "host/RawMode.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zorbel {
namespace {

termios RawFrom(termios settings) {
  // No break-to-signal, no CR or NL translation, no stripping, no flow control.
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON |
                                             IXOFF | IXANY | PARMRK);
  // No echo, no line editing, no signal characters, no Ctrl+V or Ctrl+O processing.
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

RawMode::RawMode(int fd, Use use) : fd_(fd), use_(use) {
  if (!isatty(fd_)) return;
  if (tcgetattr(fd_, &saved_) != 0) {
    throw std::system_error(errno, std::generic_category(), "reading the terminal settings");
  }
  raw_ = RawFrom(saved_);
  // TCSANOW keeps keys typed ahead before the start.
  if (tcsetattr(fd_, TCSANOW, &raw_) != 0) {
    throw std::system_error(errno, std::generic_category(), "setting the terminal to raw mode");
  }
  active_ = true;
}

RawMode::~RawMode() {
  Restore();
}

bool RawMode::Reapply() noexcept {
  std::lock_guard lock(mutex_);
  if (!active_) return false;
  return tcsetattr(fd_, TCSANOW, &raw_) == 0;
}

void RawMode::Suspend() noexcept {
  std::lock_guard lock(mutex_);
  if (active_) PutBack();
}

void RawMode::Restore() noexcept {
  std::lock_guard lock(mutex_);
  if (!active_) return;
  active_ = false;
  PutBack();
}

void RawMode::PutBack() noexcept {
  if (use_ == Use::kScreenOnly) tcflush(fd_, TCIFLUSH);
  tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace zorbel
