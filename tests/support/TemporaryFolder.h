#pragma once

// A temporary folder for tests, the fixture that runs each test in one, and whole-file helpers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whether the name exists, a dangling link included.
inline bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Every test in a fresh temporary folder, which is also the current directory while it runs.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  explicit TemporaryFolderTest(std::string_view prefix) : prefix_(prefix) {}

  void SetUp() override {
    temporary_.emplace(prefix_);
    folder_ = temporary_->path();
  }
  void TearDown() override {
    if (temporary_) {
      EXPECT_TRUE(temporary_->Leave()) << "could not return to the previous current directory";
    }
    temporary_.reset();
  }

  // The complete path of a name in the folder.
  std::string PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

  std::string folder_;

 private:
  std::string prefix_;
  std::optional<TemporaryFolder> temporary_;
};

}  // namespace zorbel
