#include "runtime/support/ChannelFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zorbel {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

void ChannelFixture::SetUp() {
  std::vector<char> current(PATH_MAX);
  ASSERT_NE(::getcwd(current.data(), current.size()), nullptr);
  previousDirectory_ = current.data();

  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zorbel-channels-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // The folder as the host names it, so that it compares with the current directory.
  folder_ = std::filesystem::canonical(pattern).string();
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
}

void ChannelFixture::TearDown() {
  if (!previousDirectory_.empty()) {
    EXPECT_EQ(::chdir(previousDirectory_.c_str()), 0);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string ChannelFixture::PathOf(std::string_view name) const {
  return folder_ + "/" + std::string(name);
}

}  // namespace zorbel
