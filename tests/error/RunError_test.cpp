#include "error/RunError.h"

#include <gtest/gtest.h>

#include <string>

namespace zorbel {
namespace {

TEST(RunErrorTest, CarriesItsNumberAndMessage) {
  const struct {
    int number;
    const char* message;
  } cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) {
    const RunError error(c.number);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_STREQ(error.what(), c.message) << c.number;
  }
}

TEST(RunErrorTest, NumberWithoutTextIsUnprintable) {
  for (int number : {0, 1, 50, 63, 77, 255, 1000}) {
    EXPECT_EQ(RunErrorMessage(number), "Unprintable error") << number;
  }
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
