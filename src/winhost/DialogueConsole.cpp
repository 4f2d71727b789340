#include "winhost/DialogueConsole.h"

#include "platform/CommandHost.h"
#include "platform/TerminalSize.h"
#include "platform/WholeWrite.h"
#include "winhost/ConsoleControl.h"
#include "winhost/WideText.h"
#include "winhost/WindowsFileSystem.h"
#include "winhost/WindowsTerminal.h"

namespace zorbel {

bool IsStandardHandleGiven(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::optional<std::string> DialogueStartRefused(HANDLE input, HANDLE output) {
  if (!IsStandardHandleGiven(input)) return "zorbel: " + std::string(kStandardInputClosed);
  if (!IsStandardHandleGiven(output)) return "zorbel: " + std::string(kStandardOutputClosed);
  if (!IsConsole(output)) return std::nullopt;
  const std::optional<TerminalSize> size = ConsoleWindowSize(output);
  if (!size || !HoldsScreen(*size)) return std::string(kTerminalTooSmallMessage);
  return std::nullopt;
}

void WriteWholeTo(HANDLE handle, std::string_view bytes) {
  if (IsConsole(handle)) {
    const std::wstring text = WideFromUtf8(bytes);
    DWORD written = 0;
    ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  WindowsFileSystem files;
  std::size_t done = 0;
  WriteAll(files, reinterpret_cast<FileSystem::Handle>(handle), FileKind::kOther, bytes, done);
}

}  // namespace zorbel
