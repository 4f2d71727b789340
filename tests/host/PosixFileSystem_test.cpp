#include "host/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "error/RunError.h"
#include "runtime/ChannelErrors.h"

namespace zorbel {
namespace {

// A full quota reaches the layers as the full medium they know: 61 on a write, 67 on a create.
TEST(PosixFileSystemTest, AFullQuotaIsAFullMedium) {
  const int seen = SeamErrorNumber(EDQUOT);
  EXPECT_EQ(seen, ENOSPC);
  EXPECT_TRUE(IsMediumFull(seen));
  EXPECT_EQ(RunErrorForHostError(seen, HostStep::kCreate), error::kTooManyFiles);
}

TEST(PosixFileSystemTest, OtherErrorNumbersPassUnchanged) {
  for (const int posixError : {0, ENOENT, EACCES, ENOSPC, EFBIG, EIO, EAGAIN, ENAMETOOLONG}) {
    EXPECT_EQ(SeamErrorNumber(posixError), posixError);
  }
}

}  // namespace
}  // namespace zorbel
