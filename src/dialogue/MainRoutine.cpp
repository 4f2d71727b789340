#include "dialogue/MainRoutine.h"

#include "dialogue/BoxText.h"
#include "dialogue/ProgramText.h"
#include "dialogue/WriteLineAt.h"

namespace zorbel {
namespace {

constexpr std::string_view kTablePrompt = "Enter the dBASE (.DBF) file name to convert: ";
constexpr std::string_view kOutputPrompt = "Enter a name for your new fixed length file: ";
constexpr std::string_view kExtensionMessage =
    " *** Please enter a valid dBASE file name with the extension .DBF *** ";
constexpr std::string_view kRetryMessage = " **  File not found, try again. ** ";
constexpr std::string_view kTitle = " Convert a dBASE file to a Fixed Length ASCII File ";
constexpr std::size_t kTitleBoxWidth = 53;  // columns 15-67

static_assert(kExtensionMessage.size() == 70);
static_assert(kRetryMessage.size() == 35);
static_assert(kTitle.size() + 2 == kTitleBoxWidth);

}  // namespace

std::string ExtensionOf(std::string_view name) {
  std::string extension(name.substr(name.size() < 3 ? 0 : name.size() - 3));
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension;
}

MainRoutine::MainRoutine(TextScreen& screen, PromptedInput& input, ChannelTable& channels,
                         TrapTable& traps)
    : screen_(screen),
      input_(input),
      channels_(channels),
      traps_(traps),
      copy_(screen, channels, traps) {}

void MainRoutine::Run() {
  PaintStartScreen();
  traps_.RunWithResumePoint([this] { TableNamePrompt(); });
  // The dialogue only ends by ending the program.
  throw std::logic_error("the table-name dialogue returned");
}

void MainRoutine::PaintStartScreen() {
  screen_.ClearScreen();
  WriteLineAt(screen_, 1, 63, kTitleBanner);
  WriteLineAt(screen_, 3, 15, BoxTop(kTitleBoxWidth));
  WriteLineAt(screen_, 4, 15, BoxRow(kTitle, kTitleBoxWidth));
  WriteLineAt(screen_, 5, 15, BoxBottom(kTitleBoxWidth));
  WriteLineAt(screen_, 23, 1, "Press Ctrl/C to cancel");
}

void MainRoutine::TableNamePrompt() {
  for (;;) {
    traps_.PollTraps();
    traps_.ArmErrorTrap([this] { RetryHandler(); });
    screen_.MoveCursor(7, 4);
    input_.Ask(kTablePrompt, tableName_);
    extension_ = ExtensionOf(tableName_);
    if (extension_ == "DBF") break;
    screen_.Beep();
    WriteLineAt(screen_, 11, 5, kExtensionMessage);
  }
  WriteLineAt(screen_, 11, 5, std::string(kExtensionMessage.size(), ' '));
  channels_.OpenChannel(tableName_, 1, ChannelTable::kInput);
  WriteLineAt(screen_, 11, 22, std::string(kRetryMessage.size(), ' '));
  screen_.MoveCursor(9, 4);
  input_.Ask(kOutputPrompt, outputName_);
  channels_.OpenChannel(outputName_, 2, ChannelTable::kOutput);
  copy_.CopyTable();
}

void MainRoutine::RetryHandler() {
  traps_.PollTraps();
  screen_.MoveCursor(11, 22);
  screen_.Beep();
  screen_.WriteScreenLine(kRetryMessage);
  traps_.ContinueAfterError();
}

}  // namespace zorbel
