#include <windows.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "error/ExitStatus.h"
#include "winhost/WideText.h"
#include "winhost/WindowsDialogue.h"

namespace {

using namespace zorbel;

void WriteToStandardError(std::string_view text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

}  // namespace

// The arguments as UTF-16, so that a name in any script reaches the file system whole.
int wmain(int argc, wchar_t** argv) {
  try {
    if (argc > 1) {
      std::vector<std::string> arguments;
      for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8FromWide(argv[i]));
      WriteToStandardError("zorbel: the command line is not built for Windows yet\n");
      return exit_status::kFailure;
    }
    return RunDialogueOnWindows();
  } catch (const std::exception& failure) {
    WriteToStandardError(std::string("zorbel: ") + failure.what() + "\n");
    return exit_status::kFailure;
  }
}
