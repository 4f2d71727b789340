#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/CommandLine.h"
#include "dialogue/Dialogue.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "platform/TerminalSize.h"
#include "runtime/ChannelTable.h"
#include "screen/MemoryTerminal.h"
#include "winhost/ConsoleControl.h"
#include "winhost/ConsoleModes.h"
#include "winhost/DialogueConsole.h"
#include "winhost/WideText.h"
#include "winhost/WindowsCommandHost.h"
#include "winhost/WindowsFileSystem.h"
#include "winhost/WindowsKeySource.h"
#include "winhost/WindowsTerminal.h"

namespace {

using namespace zorbel;

void WriteToStandardError(std::string_view text) {
  WriteWholeTo(::GetStdHandle(STD_ERROR_HANDLE), text);
}

FileSystem::Handle SeamHandle(HANDLE handle) {
  return reinterpret_cast<FileSystem::Handle>(handle);
}

// The same objects as the POSIX host's, on the console: its cells for the screen, its key events
// for the keys.
int RunDialogue() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (const auto refused = DialogueStartRefused(input, output)) {
    WriteToStandardError(*refused + "\n");
    return exit_status::kFailure;
  }
  const bool inputIsConsole = IsConsole(input);
  const bool outputIsConsole = IsConsole(output);

  // Declared in the order they are needed; destroyed in reverse, so the console is handed back
  // on every way out.
  ConsoleModes modes(input);
  if (const auto notice = RedirectedScreenNotice(inputIsConsole, outputIsConsole))
    WriteToStandardError(*notice);
  std::unique_ptr<WindowsTerminal> console;
  LastScreenTerminal lastScreen;
  if (outputIsConsole) console = std::make_unique<WindowsTerminal>(output);
  Terminal& terminal = console ? static_cast<Terminal&>(*console) : lastScreen;

  // Set by the key source's termination requests, so that a call they cancel ends the program
  // instead of failing.
  std::atomic<int> stop{0};
  WindowsFileSystem files(&stop);
  Dialogue dialogue(terminal, files, inputIsConsole && outputIsConsole);

  WindowsKeySource reader(
      dialogue.keyboard(), input,
      [&console, output] {
        if (!console) return;  // the screen goes to a file: no window to fit
        // A size the console cannot tell is taken as fitting: it was large enough at the start.
        const std::optional<TerminalSize> size = ConsoleWindowSize(output);
        console->Repaint(!size || HoldsScreen(*size));
      },
      &stop);
  dialogue.channels().RefuseHeldFiles(
      FilesHeldByTheDialogue(files, {}, SeamHandle(input), inputIsConsole, SeamHandle(output)));

  const int status = dialogue.Run();

  // Handed back while the source still answers Ctrl+C, and so are the last writes: a stop then
  // ends a wait for a standard output nobody reads.
  if (console) console->Restore();
  reader.Stop();
  modes.Restore();
  if (!outputIsConsole) WriteWholeTo(output, lastScreen.RenderText());
  if (console) WriteWholeTo(output, console->ScreenHeldFromASmallWindow().value_or(""));
  // A stop after the program's own end ends it all the same: the last writes gave up for it.
  if (const int signal = stop.load(); signal != 0 && status < exit_status::kSignalBase)
    return exit_status::kSignalBase + signal;
  return status;
}

}  // namespace

// The arguments as UTF-16, so that a name in any script reaches the file system whole.
int wmain(int argc, wchar_t** argv) {
  try {
    // Any argument is a command-line form, answered without the screen.
    if (argc > 1) {
      std::vector<std::string> arguments;
      for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8FromWide(argv[i]));
      const std::vector<std::string_view> views(arguments.begin(), arguments.end());
      WindowsCommandHost host;
      return RunCommandLine(views, host);
    }
    return RunDialogue();
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  } catch (const std::exception& failure) {
    WriteToStandardError(std::string("zorbel: ") + failure.what() + "\n");
    return exit_status::kFailure;
  }
}
