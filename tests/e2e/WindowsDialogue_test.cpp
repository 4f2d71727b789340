// The dialogue of zorbel.exe under wine: in batch use against the Linux build (the same keys give
// the same file, screen text and status), and on wine's console inside tmux, read back through
// tmux as a user sees it.

#ifdef ZORBEL_WINDOWS_BINARY

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;
using namespace std::chrono_literals;

struct BatchCase {
  std::string name;
  std::string table;
  std::string keys;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
  *out << c.name;
}

struct BatchSeen {
  int status = -1;
  std::string screen;
  std::string standardError;
  std::string output;  // out.txt, or "(none)"
};

BatchSeen RunBatch(const BatchCase& c, std::vector<std::string> program) {
  RunFolder folder;
  folder.Write("table.dbf", c.table);
  const BatchRun run = RunCommand(folder, std::move(program), c.keys);
  BatchSeen seen;
  if (run.exit && run.exit->exited) seen.status = run.exit->code;
  seen.screen = run.standardOutput;
  seen.standardError = run.standardError;
  seen.output = folder.Exists("out.txt") ? folder.Read("out.txt") : "(none)";
  return seen;
}

std::vector<BatchCase> BatchCases() {
  DbfTable deleted = SampleTable(40);
  deleted.deleted.assign(40, false);
  deleted.deleted[3] = true;
  return {
      {"Conversion", SampleTable(1500).Bytes(), "table.dbf\nout.txt\n"},
      {"CrLfLineEnds", deleted.Bytes(), "table.dbf\r\nout.txt\r\n"},
      {"LastLineWithoutItsEnd", deleted.Bytes(), "table.dbf\nout.txt"},
      {"NotADbfNameThenTheTable", deleted.Bytes(), "table.txt\ntable.dbf\nout.txt\n"},
      {"MissingTableThenTheEnd", deleted.Bytes(), "missing.dbf\n"},
      {"CtrlCAtAPrompt", deleted.Bytes(), "tab\x03"},
      {"CodePage437Name", deleted.Bytes(), "table.dbf\n\xc3\xa9t\xc3\xa9.txt\n"},
  };
}

class WindowsDialogueBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(WindowsDialogueBatch, GivesTheLinuxBuildsFileScreenAndStatus) {
  ASSERT_EQ(access(ZORBEL_WINDOWS_BINARY, R_OK), 0)
      << "zorbel.exe missing: " << ZORBEL_WINDOWS_BINARY << " (make windows makes it)";
  const BatchSeen onLinux = RunBatch(GetParam(), {ZORBEL_BINARY});
  const BatchSeen windows = RunBatch(GetParam(), {ZORBEL_WINE_RUN, ZORBEL_WINDOWS_BINARY});
  ASSERT_NE(onLinux.status, -1) << "the Linux build did not end by itself";
  EXPECT_EQ(windows.status, onLinux.status) << windows.standardError;
  EXPECT_EQ(windows.output, onLinux.output);
  EXPECT_EQ(windows.screen, onLinux.screen);
  EXPECT_EQ(windows.standardError, onLinux.standardError);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsDialogueBatch, ::testing::ValuesIn(BatchCases()),
                         [](const ::testing::TestParamInfo<BatchCase>& info) {
                           return info.param.name;
                         });

// zorbel.exe under wine in a tmux window of 80 x 25 of its own: wine's console on a terminal, as
// a user in a terminal has it. Keys go in with send-keys, the window comes back through
// capture-pane; the status is written to a file once the program ends.
class TmuxConsole {
 public:
  static constexpr auto kWaitLimit = 30s;

  explicit TmuxConsole(const RunFolder& folder, int columns = 80, int rows = 25)
      : folder_(folder),
        socket_("zorbel-e2e-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
    Launch(columns, rows);
    // Now and then, on a loaded machine, wine starts nothing: the window stays blank and the
    // program never ends. Such a launch (and only one that showed nothing) is made once more,
    // and said, as scripts/wine-run does for the other tests.
    if (!WaitFor([](const TmuxConsole& console) { return console.ShowsAnything(); })) {
      std::cerr << "wine showed nothing within " << kWaitLimit.count()
                << " s: zorbel.exe started once more\n";
      Tmux("kill-server");
      std::this_thread::sleep_for(200ms);
      std::filesystem::remove(folder_.PathOf("console.status"));
      Launch(columns, rows);
    }
  }
  ~TmuxConsole() { Tmux("kill-server"); }

  void SendKeys(const std::string& keys) { Tmux("send-keys -t z " + keys); }

  std::vector<std::string> Rows() const {
    const std::string capture = folder_.PathOf("console.capture");
    Tmux("capture-pane -p -t z > " + Quoted(capture));
    std::vector<std::string> rows = LinesOf(folder_.Read(capture));
    rows.resize(25);
    return rows;
  }
  // Row `row` (1-25) without its trailing blanks.
  std::string Row(int row) const { return Trimmed(Rows()[row - 1]); }

  // Waits, bounded, until the window shows what `shows` looks for.
  bool WaitFor(const std::function<bool(const TmuxConsole&)>& shows) const {
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (!shows(*this)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  bool WaitForRow(int row, const std::string& text) const {
    return WaitFor([&](const TmuxConsole& console) { return console.Row(row) == text; });
  }
  // The program's exit status, once it ended; -1 when it did not within the limit.
  int WaitForStatus() const {
    if (!WaitFor([](const TmuxConsole& console) {
          return console.folder_.Exists("console.status") &&
                 !console.folder_.Read("console.status").empty();
        })) {
      return -1;
    }
    return std::stoi(folder_.Read("console.status"));
  }
  std::string Text() const {
    std::string text;
    for (const std::string& row : Rows())
      text += row + "\n";
    return text;
  }

 private:
  void Launch(int columns, int rows) {
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string wine =
        "cd " + Quoted(folder_.path().string()) +
        " && WINEPREFIX=" + Quoted(prefix ? prefix : ZORBEL_SOURCE_DIR "/build/wine") +
        " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine " + Quoted(ZORBEL_WINDOWS_BINARY) +
        "; echo $? > console.status; sleep 60";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s z " +
         Quoted(wine));
  }
  // Whether the program drew anything or ended.
  bool ShowsAnything() const {
    if (folder_.Exists("console.status")) return true;
    for (const std::string& row : Rows()) {
      if (!Trimmed(row).empty()) return true;
    }
    return false;
  }
  static std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  void Tmux(const std::string& arguments) const {
    const std::string command = "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }

  const RunFolder& folder_;
  std::string socket_;
};

TEST(WindowsDialogueOnWinesConsole, StartScreenAndAConversion) {
  RunFolder folder;
  const DbfTable table = SampleTable(1500);
  folder.Write("table.dbf", table.Bytes());
  TmuxConsole console(folder);
  ASSERT_TRUE(console.WaitForRow(7, Trimmed("   " + std::string(kTablePrompt)))) << console.Text();
  EXPECT_EQ(console.Row(1), std::string(62, ' ') + "ZORBEL 1.0 2026");
  EXPECT_EQ(console.Row(4), "              │ Convert a dBASE file to a Fixed Length ASCII File │");
  EXPECT_EQ(console.Row(23), "Press Ctrl/C to cancel");

  console.SendKeys("table.dbf Enter");
  ASSERT_TRUE(console.WaitForRow(9, Trimmed("   " + std::string(kOutputPrompt)))) << console.Text();
  console.SendKeys("out.txt Enter");
  EXPECT_EQ(console.WaitForStatus(), 0) << console.Text();
  EXPECT_EQ(console.Row(12), "                           │ Record Length:    18 │");
  EXPECT_EQ(console.Row(16), "                   │  Records Converted:  1,500 of  1,500 │");
  EXPECT_EQ(console.Row(23), "");
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
}

TEST(WindowsDialogueOnWinesConsole, AConsoleSmallerThanTheScreenIsRefusedAtTheStart) {
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    RunFolder folder;
    TmuxConsole console(folder, columns, rows);
    EXPECT_EQ(console.WaitForStatus(), 1) << console.Text();
    EXPECT_EQ(console.Row(1), "zorbel needs a terminal of at least 80 columns and 25 rows")
        << console.Text();
  }
}

TEST(WindowsDialogueOnWinesConsole, CtrlCAtAPromptIsTheBreakEnd) {
  RunFolder folder;
  TmuxConsole console(folder);
  const std::string prompt = "   " + std::string(kTablePrompt);
  ASSERT_TRUE(console.WaitForRow(7, Trimmed(prompt))) << console.Text();
  console.SendKeys("abc");
  // wine's console empties its input when Ctrl+C comes: the typed keys are read first.
  ASSERT_TRUE(console.WaitForRow(7, prompt + "abc")) << console.Text();
  console.SendKeys("C-c");
  ASSERT_TRUE(console.WaitForRow(8, "Hit any key to return to system")) << console.Text();
  EXPECT_EQ(console.Row(7), prompt + "abc*Break*");
  // The key that ends it counts only once the end's short pause has emptied the queue: sent
  // until the program ends.
  EXPECT_TRUE(console.WaitFor([&console, &folder](const TmuxConsole&) {
    console.SendKeys("x");
    std::this_thread::sleep_for(200ms);
    return folder.Exists("console.status");
  })) << console.Text();
  EXPECT_EQ(console.WaitForStatus(), 0) << console.Text();
}

}  // namespace
}  // namespace zorbel::e2e

#endif
