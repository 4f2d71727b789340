#include <windows.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command/CommandLine.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "platform/WholeWrite.h"
#include "winhost/WideText.h"
#include "winhost/WindowsCommandHost.h"
#include "winhost/WindowsDialogue.h"
#include "winhost/WindowsFileSystem.h"

namespace {

using namespace zorbel;

void WriteToStandardError(std::string_view text) {
  WindowsFileSystem files;
  std::size_t done = 0;
  WriteAll(files, reinterpret_cast<FileSystem::Handle>(::GetStdHandle(STD_ERROR_HANDLE)),
           FileKind::kOther, text, done);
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
    return RunDialogueOnWindows();
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  } catch (const std::exception& failure) {
    WriteToStandardError(std::string("zorbel: ") + failure.what() + "\n");
    return exit_status::kFailure;
  }
}
