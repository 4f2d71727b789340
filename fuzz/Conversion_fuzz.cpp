// Any bytes as the table, through the whole program on the memory screen with the two names
// typed: no crash and no hang; every line written is an exact copy of a record, in order; a
// table that converts ends with status 0 and every record copied; one that cannot shows the one
// retry message and goes back to the table-name prompt (where the typed keys have run out).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "dialogue/MainRoutine.h"
#include "error/ExitStatus.h"
#include "host/PosixFileSystem.h"
#include "input/PromptedInput.h"
#include "keyboard/Keyboard.h"
#include "runtime/ChannelTable.h"
#include "runtime/ProgramRunner.h"
#include "runtime/TrapTable.h"
#include "screen/MemoryTerminal.h"
#include "screen/TextScreen.h"

namespace zorbel::fuzz {
namespace {

constexpr std::string_view kRetryMessage = " **  File not found, try again. ** ";
constexpr uint8_t kEndMarker = 0x1A;

// What a table must convert to: the records the copy meets from the end of the header on, up to
// the physical end or a marker where a record would start. Nothing when the copy must fail
// (a header cut short, a record cut short, or a record length no read can take).
struct Expected {
  std::string lines;  // the whole lines before the end or the failure
  bool fails = false;
};

Expected ExpectedCopy(std::string_view table) {
  Expected expected;
  if (table.size() < 12) return {"", true};
  const auto byte = [&table](std::size_t at) { return static_cast<uint8_t>(table[at]); };
  const std::size_t headerLength = byte(8) + 256u * byte(9);
  const long recordLength = static_cast<long>(byte(10) + 256u * byte(11)) - 1;
  std::size_t at = std::max<std::size_t>(12, headerLength);
  if (table.size() < at) return {"", true};
  while (at < table.size() && byte(at) != kEndMarker) {
    if (recordLength < 0 || recordLength > 32767 ||
        at + 1 + static_cast<std::size_t>(recordLength) > table.size()) {
      expected.fails = true;
      return expected;
    }
    expected.lines.append(table.substr(at + 1, static_cast<std::size_t>(recordLength)));
    expected.lines += "\r\n";
    at += 1 + static_cast<std::size_t>(recordLength);
  }
  return expected;
}

// One folder for the whole run, removed at its end; the names are typed in full, so the
// current directory (where the engine keeps its corpus) stays as it is.
class WorkFolder {
 public:
  WorkFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("zorbel-fuzz-conversion-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadAll(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RowHolds(const TextScreen& screen, int row, std::string_view text) {
  return screen.RowText(row).find(text) != std::string::npos;
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  const std::string_view table(reinterpret_cast<const char*>(data), size);
  static const WorkFolder folder;
  const std::filesystem::path tablePath = folder.path() / "t.dbf";
  const std::filesystem::path outputPath = folder.path() / "o.txt";
  {
    std::ofstream out(tablePath, std::ios::binary | std::ios::trunc);
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
  }
  std::filesystem::remove(outputPath);

  MemoryTerminal terminal;
  Keyboard keyboard;
  TextScreen screen(terminal, keyboard);
  PosixFileSystem files;
  ChannelTable channels(files);
  TrapTable traps(screen, keyboard, channels, EndSetting{false, std::chrono::milliseconds{0}});
  PromptedInput input(screen, [&traps] { traps.BreakEnd(); });
  MainRoutine program(screen, input, channels, traps);
  for (const std::string& line : {tablePath.string(), outputPath.string()}) {
    for (char c : line)
      keyboard.Deliver({static_cast<uint8_t>(c), 0, 0});
    keyboard.Deliver({13, 28, 0});
  }
  keyboard.EndInput();
  screen.OpenScreen();
  const int status = RunProgram(traps, [&program] { program.Run(); });

  const Expected expected = ExpectedCopy(table);
  Require(ReadAll(outputPath) == expected.lines, "every line written is a record, in order");
  if (!expected.fails) {
    Require(status == exit_status::kNormal, "a table that converts ends with status 0");
    Require(!RowHolds(screen, 11, kRetryMessage), "no retry message after a conversion");
    return 0;
  }
  // The failure was taken, the dialogue went back to the table name, and the typed keys ended.
  Require(status == exit_status::kFailure, "a failed table ends with the input at a prompt");
  Require(RowHolds(screen, 11, kRetryMessage), "a failure shows the one retry message");
  bool inputEndedAtAPrompt = false;
  for (int row = 1; row <= kScreenRows; ++row)
    inputEndedAtAPrompt = inputEndedAtAPrompt || RowHolds(screen, row, "Input past end of file");
  Require(inputEndedAtAPrompt, "back at the prompt, the typed keys had run out");
  return 0;
}
