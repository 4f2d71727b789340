#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/HostFiles.h"
#include "runtime/ChannelTable.h"
#include "support/RunErrorOf.h"
#include "support/TemporaryFolder.h"

namespace zorbel {

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);

// Every test in a fresh temporary folder, which is also the current directory while it runs.
class ChannelFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The complete path of a name in the folder.
  std::string PathOf(std::string_view name) const;

  std::string folder_;
  HostFiles files_;  // the host's own files, for every table a test makes

 private:
  std::optional<TemporaryFolder> temporary_;
};

}  // namespace zorbel
