#include "error/RunError.h"

#include <gtest/gtest.h>

#include <string>

namespace zorbel {
namespace {

// A few of the message table's rows, by the names the program raises them with: the lowest and
// the highest number, and the texts with punctuation.
TEST(RunErrorTest, CarriesItsNumberAndMessage) {
  const struct {
    int number;
    const char* message;
  } cases[] = {
      {error::kIllegalFunctionCall, "Illegal function call"},
      {error::kFileNotFound, "File not found"},
      {error::kDeviceIoError, "Device I/O error"},
      {error::kDiskMediaError, "Disk-media error"},
      {error::kPathFileAccessError, "Path/File access error"},
      {error::kPathNotFound, "Path not found"},
  };
  for (const auto& c : cases) {
    const RunError error(c.number);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_STREQ(error.what(), c.message) << c.number;
    EXPECT_EQ(RunErrorMessage(c.number), c.message) << c.number;
  }
}

TEST(RunErrorTest, NumberWithoutTextIsUnprintable) {
  for (int number : {0, 1, 50, 56, 63, 77, 255, 1000, -1}) {
    EXPECT_EQ(RunErrorMessage(number), "Unprintable error") << number;
  }
  EXPECT_STREQ(RunError(1000).what(), "Unprintable error");
}

RunError RaiseAtOnePlace() {
  return RunError(53);
}

TEST(RunErrorTest, PlaceIdentifiesTheRaisingStatement) {
  const RunError first = RaiseAtOnePlace();
  const RunError again = RaiseAtOnePlace();
  const RunError elsewhere(53);
  EXPECT_EQ(first.segment(), again.segment());
  EXPECT_EQ(first.offset(), again.offset());
  EXPECT_TRUE(first.segment() != elsewhere.segment() || first.offset() != elsewhere.offset());
}

}  // namespace
}  // namespace zorbel
