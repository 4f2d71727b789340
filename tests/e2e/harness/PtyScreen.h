#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbel::e2e {

// Which queries of the program the terminal answers: libvterm answers the primary device
// attributes (CSI c) itself; a terminal that speaks the kitty keyboard protocol answers its query
// (CSI ? u) before that; an old one answers neither.
enum class QueryAnswers { kDeviceAttributes, kKittyKeyboard, kNone };

// How the program is started.
struct PtyLaunch {
  std::string program;
  std::vector<std::string> arguments;
  int columns = 80;
  int rows = 25;
  std::string workingDirectory;         // empty: the test's own
  std::string standardInputFile;        // empty: the terminal; else stdin is read from this file
  std::string standardOutputFile;       // empty: the terminal; else stdout replaces this file
  int standardOutputFd = -1;            // not -1: stdout is this descriptor of the test's
  int standardErrorFd = -1;             // not -1: stderr is this descriptor, else the terminal
  std::string term = "xterm-256color";  // TERM in the program's environment
  QueryAnswers answers = QueryAnswers::kDeviceAttributes;
};

enum class CursorShapeSeen { kBlock, kUnderline, kBarLeft, kOther };

struct CursorSeen {
  int row;     // 1-based
  int column;  // 1-based
  bool visible;
  CursorShapeSeen shape;
};

// How the program ended, from its wait status.
struct ExitSeen {
  bool exited = false;  // by exit(): code holds the status
  int code = -1;
  int signal = 0;  // the signal that ended it, if one did
};

// How a wait status says the program ended.
ExitSeen ExitSeenFromStatus(int status);

// A program on a new pseudo-terminal whose output is read by a terminal emulator (libvterm),
// so that a test sees what a user would see. Every wait has a limit, used only as a guard
// against hangs: a wait that runs out returns false rather than blocking the test run.
class PtyScreen {
 public:
  static constexpr std::chrono::milliseconds kGuard{10000};

  explicit PtyScreen(const PtyLaunch& launch);
  ~PtyScreen();  // kills and reaps the program if it still runs

  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // The screen as the emulator holds it. Rows and columns are 1-based.
  char32_t CodePointAt(int row, int column) const;  // a blank cell reads as ' '
  std::string RowText(int row) const;               // UTF-8, the whole width
  std::string ScreenText() const;  // every row without trailing blanks: for failure messages
  CursorSeen Cursor() const;
  int Bells() const { return bells_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const std::string& Output() const { return output_; }  // every byte the program wrote

  void SendKeys(std::string_view bytes);
  void SendSignal(int signal);

  // The terminal's line settings as the program left them.
  termios TerminalSettings() const;
  // The program's state letter from /proc (R, S, T for stopped, ...); '?' once it is gone.
  char ProcessState() const;

  // Reads output for up to the limit, until the predicate holds on the screen.
  bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = kGuard);
  // Waits until the row holds the text at the column (1-based), or anywhere when column is 0.
  bool WaitForText(int row, std::string_view text, int column = 0,
                   std::chrono::milliseconds limit = kGuard);
  // Reads what output is there, waiting up to the limit for the first byte.
  void Pump(std::chrono::milliseconds limit = std::chrono::milliseconds{0});

  // Reads output until the program ends and its output is all in; nothing when the limit ran
  // out first.
  std::optional<ExitSeen> WaitForExit(std::chrono::milliseconds limit = kGuard);

  // Waits for the program to end without reading its output, as a terminal that stopped
  // reading would; nothing when the limit ran out first.
  std::optional<ExitSeen> WaitForExitWithoutReading(std::chrono::milliseconds limit = kGuard);

  // The window takes a new size; the program gets SIGWINCH.
  void Resize(int columns, int rows);

  // The terminal goes away: the program's next write fails, and it gets SIGHUP.
  void CloseMaster();

 private:
  static int OnBell(void* user);
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnEmulatorOutput(const char* bytes, size_t length, void* user);

  bool ReadAvailable(int timeoutMs);  // false once the terminal has no more to give
  void AnswerKittyQuery();
  void Reap(bool wait);

  int columns_;
  int rows_;
  QueryAnswers answers_;
  bool kittyQueryAnswered_ = false;
  int master_ = -1;
  pid_t child_ = -1;
  std::optional<ExitSeen> exit_;
  bool outputEnded_ = false;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int bells_ = 0;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  std::string output_;
};

}  // namespace zorbel::e2e
