#include "winhost/WindowsDialogue.h"

#include <windows.h>

#include <string_view>

#include "error/ExitStatus.h"

namespace zorbel {

int RunDialogueOnWindows() {
  constexpr std::string_view kNotYet = "zorbel: the dialogue is not built for Windows yet\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kNotYet.data(), static_cast<DWORD>(kNotYet.size()),
              &written, nullptr);
  return exit_status::kFailure;
}

}  // namespace zorbel
