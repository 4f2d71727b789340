#pragma once

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorbel {

// A fresh folder under $TMPDIR (or /tmp) that is the current directory while the object lives.
// At the end the previous current directory comes back and the folder goes with all it holds.
// Throws when the folder cannot be made or entered; a test fixture then fails in its set-up.
class TemporaryFolder {
 public:
  // The folder's name is prefix followed by six random characters.
  explicit TemporaryFolder(std::string_view prefix) {
    std::vector<char> current(PATH_MAX);
    if (::getcwd(current.data(), current.size()) == nullptr) Fail("reading the current directory");
    previousDirectory_ = current.data();

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                          std::string(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("making " + pattern);
    // The folder as the host names it, so that it compares with the current directory.
    path_ = std::filesystem::canonical(pattern).string();
    if (::chdir(path_.c_str()) != 0) {
      const int error = errno;
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
      Fail("entering " + path_, error);
    }
  }

  ~TemporaryFolder() { Leave(); }

  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

  // Back to the previous current directory, and the folder removed; false when the way back
  // failed. Later calls, and the destructor after one, do nothing.
  bool Leave() {
    if (path_.empty()) return true;
    const bool back = ::chdir(previousDirectory_.c_str()) == 0;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
    return back;
  }

 private:
  [[noreturn]] static void Fail(const std::string& what, int error = errno) {
    throw std::system_error(error, std::generic_category(), what);
  }

  std::string previousDirectory_;
  std::string path_;
};

}  // namespace zorbel
