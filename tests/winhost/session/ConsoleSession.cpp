// console_session SCREEN STATUS PROGRAM [ARGUMENT...]
// For `make test-windows-keys`: runs PROGRAM on this console (wineconsole's window) and, while
// it runs, writes the console window's top-left 80 x 25 cells as UTF-8 lines to SCREEN every
// 50 ms (each time whole, through a file renamed into place), then its exit status to STATUS.
// The console's control events are the program's: this one ignores them.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), needed,
                        nullptr, nullptr);
  return out;
}

void WriteFileWhole(const std::wstring& path, const std::string& bytes) {
  const std::wstring partial = path + L".partial";
  const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Screen(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return {};
  std::vector<CHAR_INFO> cells(80 * 25);
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + 79),
                    static_cast<SHORT>(info.srWindow.Top + 24)};
  if (!::ReadConsoleOutputW(console, cells.data(), COORD{80, 25}, COORD{0, 0}, &region)) return {};
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::wstring line;
    for (int column = 0; column < 80; ++column)
      line += cells[static_cast<std::size_t>(row * 80 + column)].Char.UnicodeChar;
    line.erase(line.find_last_not_of(L' ') + 1);
    text += Utf8(line) + "\n";
  }
  return text;
}

BOOL WINAPI IgnoreControl(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  ::SetConsoleCtrlHandler(IgnoreControl, TRUE);
  std::wstring command;
  for (int i = 3; i < argc; ++i)
    command += (i > 3 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  // The console's own handles, whatever this program's standard handles are (wine hands a
  // background job's /dev/null on as standard input).
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const auto open = [&inherited](const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherited, OPEN_EXISTING, 0, nullptr);
  };
  const HANDLE input = open(L"CONIN$");
  const HANDLE console = open(L"CONOUT$");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = console;
  startup.hStdError = console;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 3;
  }
  while (::WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT)
    WriteFileWhole(argv[1], Screen(console));
  WriteFileWhole(argv[1], Screen(console));
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  WriteFileWhole(argv[2], std::to_string(status) + "\n");
  return 0;
}
