#pragma once

#include "host/PosixFileSystem.h"
#include "runtime/ChannelTable.h"
#include "support/RunErrorOf.h"
#include "support/TemporaryFolder.h"

namespace zorbel {

// Channel tests in a fresh temporary folder (the current directory), over the host's files.
class ChannelFixture : public TemporaryFolderTest {
 protected:
  ChannelFixture() : TemporaryFolderTest("zorbel-channels-") {}

  PosixFileSystem files_;  // for every table a test makes
};

}  // namespace zorbel
