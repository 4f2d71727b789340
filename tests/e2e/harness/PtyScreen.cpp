#include "harness/PtyScreen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "codepage/Cp437.h"

extern char** environ;

namespace zorbel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// How long a wait reads before it looks at its predicate again.
constexpr int kPredicateSlice = 10;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The test's environment with TERM set as the launch says.
std::vector<std::string> ChildEnvironment(const std::string& term) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "TERM=", 5) != 0) entries.emplace_back(*entry);
  }
  entries.emplace_back("TERM=" + term);
  return entries;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

PtyScreen::PtyScreen(const PtyLaunch& launch)
    : columns_(launch.columns), rows_(launch.rows), answers_(launch.answers) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyScreen::OnEmulatorOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &PtyScreen::OnTermProp;
  callbacks_.bell = &PtyScreen::OnBell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("grantpt/unlockpt");
  char slaveName[128];
  if (ptsname_r(master_, slaveName, sizeof slaveName) != 0) Fail("ptsname_r");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
  const int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) Fail("open pty slave");
  int input = slave;
  if (!launch.standardInputFile.empty()) {
    input = open(launch.standardInputFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) Fail("open " + launch.standardInputFile);
  }
  int output = slave;
  if (launch.standardOutputFd >= 0) {
    output = launch.standardOutputFd;
  } else if (!launch.standardOutputFile.empty()) {
    output =
        open(launch.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) Fail("open " + launch.standardOutputFile);
  }
  const int error = launch.standardErrorFd >= 0 ? launch.standardErrorFd : slave;

  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> arguments{launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(launch.term);
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<char*> envp = PointersTo(environment);
  const char* directory =
      launch.workingDirectory.empty() ? nullptr : launch.workingDirectory.c_str();

  child_ = fork();
  if (child_ < 0) Fail("fork");
  if (child_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    if (directory != nullptr && chdir(directory) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  if (input != slave) close(input);
  if (output != slave && output != launch.standardOutputFd) close(output);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyScreen::~PtyScreen() {
  if (child_ > 0 && !exit_) {
    // The whole process group: a program the child started (make's compilers) goes too.
    kill(-child_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

char32_t PtyScreen::CodePointAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtyScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(text, static_cast<char32_t>(cell.chars[i]));
    }
  }
  return text;
}

std::string PtyScreen::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += std::to_string(row) + "|" + line + "\n";
  }
  return text;
}

CursorSeen PtyScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  CursorShapeSeen shape = CursorShapeSeen::kOther;
  if (cursorShape_ == VTERM_PROP_CURSORSHAPE_BLOCK) shape = CursorShapeSeen::kBlock;
  if (cursorShape_ == VTERM_PROP_CURSORSHAPE_UNDERLINE) shape = CursorShapeSeen::kUnderline;
  if (cursorShape_ == VTERM_PROP_CURSORSHAPE_BAR_LEFT) shape = CursorShapeSeen::kBarLeft;
  return {position.row + 1, position.col + 1, cursorVisible_, shape};
}

void PtyScreen::SendKeys(std::string_view bytes) {
  const auto deadline = Clock::now() + kGuard;
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN && MillisecondsLeft(deadline) > 0) {
      Pump(std::chrono::milliseconds{10});  // the program may be blocked writing its screen
    } else {
      Fail("writing keys to the pty");
    }
  }
}

void PtyScreen::SendSignal(int signal) {
  if (child_ > 0 && !exit_) kill(child_, signal);
}

termios PtyScreen::TerminalSettings() const {
  termios settings{};
  tcgetattr(master_, &settings);
  return settings;
}

char PtyScreen::ProcessState() const {
  if (child_ <= 0 || exit_) return '?';
  std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state follows the command name, which is in parentheses and may hold blanks.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

bool PtyScreen::WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!predicate()) {
    if (outputEnded_ || MillisecondsLeft(deadline) == 0) return false;
    // In short slices: a predicate may watch what no output announces (the process's state).
    ReadAvailable(std::min(MillisecondsLeft(deadline), kPredicateSlice));
  }
  return true;
}

bool PtyScreen::WaitForText(int row, std::string_view text, int column,
                            std::chrono::milliseconds limit) {
  return WaitUntil(
      [&] {
        const std::string line = RowText(row);
        if (column == 0) return line.find(text) != std::string::npos;
        // Columns count glyphs, not bytes: find the byte offset of the column.
        std::size_t offset = 0;
        for (int c = 1; c < column && offset < line.size(); ++c) {
          do
            ++offset;
          while (offset < line.size() && (static_cast<uint8_t>(line[offset]) & 0xC0) == 0x80);
        }
        return line.compare(offset, text.size(), text) == 0;
      },
      limit);
}

void PtyScreen::Pump(std::chrono::milliseconds limit) {
  ReadAvailable(static_cast<int>(limit.count()));
}

std::optional<ExitSeen> PtyScreen::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!exit_) {
    Reap(false);
    if (exit_) break;
    if (MillisecondsLeft(deadline) == 0) return std::nullopt;
    if (outputEnded_) {
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
    } else {
      ReadAvailable(std::min(MillisecondsLeft(deadline), 20));
    }
  }
  // The program's last output is in the pty before its exit is reported.
  while (!outputEnded_ && ReadAvailable(0)) {
  }
  return exit_;
}

std::optional<ExitSeen> PtyScreen::WaitForExitWithoutReading(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!exit_ && MillisecondsLeft(deadline) > 0) {
    Reap(false);
    if (!exit_) std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  return exit_;
}

void PtyScreen::Resize(int columns, int rows) {
  Pump();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the program, as a terminal window does.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

void PtyScreen::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  outputEnded_ = true;
}

int PtyScreen::OnBell(void* user) {
  ++static_cast<PtyScreen*>(user)->bells_;
  return 1;
}

int PtyScreen::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
  return 1;
}

void PtyScreen::OnEmulatorOutput(const char* bytes, size_t length, void* user) {
  // The emulator's answers to queries go back to the program as the terminal would send them.
  auto* self = static_cast<PtyScreen*>(user);
  if (self->master_ >= 0 && self->answers_ != QueryAnswers::kNone) {
    self->SendKeys(std::string_view(bytes, length));
  }
}

bool PtyScreen::ReadAvailable(int timeoutMs) {
  if (master_ < 0 || outputEnded_) return false;
  pollfd ready{master_, POLLIN, 0};
  const int polled = poll(&ready, 1, timeoutMs);
  if (polled < 0 && errno != EINTR) Fail("poll on the pty");
  if (polled <= 0) return false;
  bool gotSome = false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      AnswerKittyQuery();  // before the emulator answers the device attributes that follow
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
      gotSome = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      break;
    } else {
      outputEnded_ = true;  // EIO: every slave side is closed
      break;
    }
  }
  return gotSome;
}

void PtyScreen::AnswerKittyQuery() {
  if (answers_ != QueryAnswers::kKittyKeyboard || kittyQueryAnswered_) return;
  if (output_.find("\x1b[?u") == std::string::npos) return;
  kittyQueryAnswered_ = true;
  SendKeys("\x1b[?0u");  // no flags set yet, as kitty answers
}

void PtyScreen::Reap(bool wait) {
  if (child_ <= 0 || exit_) return;
  int status = 0;
  pid_t got;
  do
    got = waitpid(child_, &status, wait ? 0 : WNOHANG);
  while (got < 0 && errno == EINTR);
  if (got != child_) return;
  exit_ = ExitSeenFromStatus(status);
}

ExitSeen ExitSeenFromStatus(int status) {
  ExitSeen seen;
  if (WIFEXITED(status)) {
    seen.exited = true;
    seen.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    seen.signal = WTERMSIG(status);
  }
  return seen;
}

}  // namespace zorbel::e2e
