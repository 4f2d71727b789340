/*
 * File helpers that keep bytes exactly as they are, and a fixture that holds a temporary folder
 * from SetUp to TearDown.
 */
#include "runtime/support/ChannelFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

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
  // Uses lstat, so a symbolic link counts as existing even when its target is missing.
  return ::lstat(path.c_str(), &status) == 0;
}

void ChannelFixture::SetUp() {
  temporary_.emplace("zorbel-channels-");
  folder_ = temporary_->path();
}

void ChannelFixture::TearDown() {
  if (temporary_) {
    // Leaves the folder before the reset below gives it up.
    EXPECT_TRUE(temporary_->Leave()) << "could not return to the previous current directory";
  }
  temporary_.reset();
}

std::string ChannelFixture::PathOf(std::string_view name) const {
  return folder_ + "/" + std::string(name);
}

}  // namespace zorbel
