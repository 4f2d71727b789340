#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "winhost/WideText.h"

namespace zorbel::testing {

// A fresh folder under the user's temporary folder, removed with what it holds when the test
// ends. Paths are UTF-8, as the file seam takes them.
class WindowsFolder {
 public:
  WindowsFolder() {
    wchar_t temporary[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temporary);
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
      path_ = Utf8FromWide(temporary) + "zorbel-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(attempt);
      if (::CreateDirectoryW(WideFromUtf8(path_).c_str(), nullptr)) return;
    }
    throw std::runtime_error("no temporary folder could be made");
  }
  ~WindowsFolder() { Remove(path_); }
  WindowsFolder(const WindowsFolder&) = delete;
  WindowsFolder& operator=(const WindowsFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "\\" + name; }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string inside = folder + "\\" + Utf8FromWide(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(inside);
        } else {
          ::DeleteFileW(WideFromUtf8(inside).c_str());
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(WideFromUtf8(folder).c_str());
  }

  std::string path_;
};

// A handle on the file as another program would hold it: with the sharing it allows.
class OtherProgramsHandle {
 public:
  OtherProgramsHandle(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherProgramsHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  OtherProgramsHandle(const OtherProgramsHandle&) = delete;
  OtherProgramsHandle& operator=(const OtherProgramsHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace zorbel::testing
