// Performs screen operations named on the command line on the real terminal, so that a test can
// read the result through an emulator. Words, run in order:
//   clear | move R C | line TEXT | text TEXT | char N | bytes A-B | end | beep
//   show underline|block | hide | sleep MS | repaint | restore | raw TEXT
// "raw" writes TEXT to standard output as it is, past the screen driver; "restore" hands the
// terminal back early. After the last word the program waits for a key (at most 10 s), closes
// the screen, restores the terminal and exits 0. A bad script exits 2, a RunError 3.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error/RunError.h"
#include "host/PosixTerminal.h"
#include "keyboard/Keyboard.h"
#include "screen/TextScreen.h"

namespace zorbel {
namespace {

constexpr int kKeyWaitMs = 10000;

struct BadScript {
  std::string what;
};

int Number(std::string_view word) {
  int value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  if (result.ec != std::errc() || result.ptr != word.data() + word.size()) {
    throw BadScript{"not a number: " + std::string(word)};
  }
  return value;
}

uint8_t Code(std::string_view word) {
  const int value = Number(word);
  if (value < 0 || value > 255) throw BadScript{"not a byte: " + std::string(word)};
  return static_cast<uint8_t>(value);
}

// The keys the test sends are for this program, not for the terminal's echo.
class QuietInput {
 public:
  QuietInput() : isTerminal_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!isTerminal_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  ~QuietInput() {
    if (isTerminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  QuietInput(const QuietInput&) = delete;
  QuietInput& operator=(const QuietInput&) = delete;

  void WaitForKey() const {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, kKeyWaitMs) > 0) {
      char key;
      [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
    }
  }

 private:
  termios saved_{};
  bool isTerminal_;
};

class ScreenScript {
 public:
  ScreenScript(int argc, char** argv) : words_(argv + 1, argv + argc) {}

  void Run() {
    screen_.OpenScreen();
    while (next_ < words_.size())
      RunWord(Take());
    input_.WaitForKey();
    screen_.CloseScreen();
    terminal_.Restore();
  }

 private:
  std::string_view Take() {
    if (next_ >= words_.size()) throw BadScript{"the script ends too early"};
    return words_[next_++];
  }

  void RunWord(std::string_view word) {
    const std::map<std::string_view, std::function<void()>> actions{
        {"clear", [this] { screen_.ClearScreen(); }},
        {"move",
         [this] {
           const int row = Number(Take());
           screen_.MoveCursor(row, Number(Take()));
         }},
        {"line", [this] { screen_.WriteScreenLine(Take()); }},
        {"text", [this] { screen_.WriteScreenText(Take()); }},
        {"char", [this] { screen_.PutScreenChar(Code(Take())); }},
        {"bytes", [this] { PutRange(Take()); }},
        {"end", [this] { screen_.EndScreenLine(); }},
        {"beep", [this] { screen_.Beep(); }},
        {"show", [this] { screen_.ShowCursor(Shape(Take())); }},
        {"hide", [this] { screen_.HideCursor(); }},
        {"sleep",
         [this] { std::this_thread::sleep_for(std::chrono::milliseconds(Number(Take()))); }},
        {"repaint", [this] { terminal_.Repaint(); }},
        {"restore", [this] { terminal_.Restore(); }},
        {"raw",
         [this] {
           const std::string_view text = Take();
           [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
         }},
    };
    const auto action = actions.find(word);
    if (action == actions.end()) throw BadScript{"unknown word: " + std::string(word)};
    action->second();
  }

  void PutRange(std::string_view range) {
    const auto dash = range.find('-');
    if (dash == std::string_view::npos) throw BadScript{"not a range: " + std::string(range)};
    const int first = Code(range.substr(0, dash));
    const int last = Code(range.substr(dash + 1));
    for (int code = first; code <= last; ++code)
      screen_.PutScreenChar(static_cast<uint8_t>(code));
  }

  static CursorShape Shape(std::string_view word) {
    if (word == "underline") return CursorShape::kUnderline;
    if (word == "block") return CursorShape::kBlock;
    throw BadScript{"not a cursor shape: " + std::string(word)};
  }

  std::vector<std::string_view> words_;
  std::size_t next_ = 0;
  QuietInput input_;
  PosixTerminal terminal_{STDOUT_FILENO};
  Keyboard keyboard_;
  TextScreen screen_{terminal_, keyboard_};
};

}  // namespace
}  // namespace zorbel

int main(int argc, char** argv) {
  try {
    zorbel::ScreenScript(argc, argv).Run();
  } catch (const zorbel::BadScript& bad) {
    std::fprintf(stderr, "screen script: %s\n", bad.what.c_str());
    return 2;
  } catch (const zorbel::RunError& error) {
    std::fprintf(stderr, "screen script: run error %d\n", error.number());
    return 3;
  }
  return 0;
}
