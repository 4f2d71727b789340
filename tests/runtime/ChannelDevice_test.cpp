#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "runtime/ChannelTable.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/ChannelReads.h"
#include "support/FaultyFiles.h"

namespace zorbel {
namespace {

constexpr int kIn = ChannelTable::kInput;
constexpr int kOut = ChannelTable::kOutput;

class ChannelDeviceTest : public ChannelFixture {
 protected:
  void SetUp() override {
    // A guard against a hang only: opening a pipe waits for its other end.
    ::alarm(60);
    ChannelFixture::SetUp();
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0666), 0);
  }
  void TearDown() override {
    for (const int handle : handles_)
      ::close(handle);
    ChannelFixture::TearDown();
    ::alarm(0);
  }
  // The test's own end of the pipe, opened so that the channel's open does not wait for it.
  int OpenPipe(int flags) {
    const int handle = ::open(PathOf("pipe").c_str(), flags | O_CLOEXEC);
    if (handle >= 0) handles_.push_back(handle);
    return handle;
  }
  void ClosePipe(int handle) {
    std::erase(handles_, handle);
    ::close(handle);
  }

  FaultyFiles host_;

 private:
  std::vector<int> handles_;
};

TEST_F(ChannelDeviceTest, APipeIsReadOneByteAtATimeWithoutAnEndMarker) {
  const int writer = OpenPipe(O_RDWR);  // a reader and a writer at once: never waits
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer,
                    "A\x1A"
                    "B",
                    3),
            3);
  ChannelTable table(host_);
  table.OpenChannel("pipe", 1, kIn);

  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  int waiting = 0;
  ASSERT_EQ(::ioctl(writer, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 2);  // the end test took one byte from the pipe, no more
  EXPECT_EQ(ReadBytes(table, 1, 1), "A");
  EXPECT_EQ(table.ChannelAtEnd(1), 0);  // 0x1A is no marker on a device
  EXPECT_EQ(ReadBytes(table, 2, 1),
            "\x1A"
            "B");

  ClosePipe(writer);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(host_.reads, (std::vector<size_t>{1, 1, 1, 1}));
}

TEST_F(ChannelDeviceTest, APipeIsHandedEveryLineAtOnceAndNeverCut) {
  const int reader = OpenPipe(O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  host_.cutError = EINVAL;  // a pipe cannot be cut; trying would fail
  ChannelTable table(host_);
  table.OpenChannel("pipe", 2, kOut);

  table.WriteChannelLine(2, "ab\x1A");
  char received[2048];
  EXPECT_EQ(::read(reader, received, sizeof received), 5);
  EXPECT_EQ(std::string(received, 5), "ab\x1A\r\n");

  table.WriteChannelLine(2, std::string(600, 'p'));
  EXPECT_EQ(::read(reader, received, sizeof received), 602);
  EXPECT_EQ(std::string(received, 602), std::string(600, 'p') + "\r\n");
  table.CloseAllChannels();
  EXPECT_EQ(host_.writes, (std::vector<size_t>{5, 512, 90}));
}

TEST_F(ChannelDeviceTest, CharacterDevicesAreDevices) {
  ChannelTable table(host_);
  table.OpenChannel("/dev/null", 1, kIn);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(RunErrorOf([&] { ReadBytes(table, 1, 1); }), 62);

  table.OpenChannel("/dev/zero", 2, kIn);
  EXPECT_EQ(ReadBytes(table, 3, 2), std::string(3, '\0'));

  table.CloseAllChannels();  // /dev/null cannot be open for input and output at once
  host_.cutError = EINVAL;
  table.OpenChannel("C:\\dev\\null", 3, kOut);
  table.WriteChannelLine(3, "gone");
  table.CloseAllChannels();
  EXPECT_EQ(host_.writes, (std::vector<size_t>{6}));
}

TEST_F(ChannelDeviceTest, TheSameDeviceCannotBeOpenedTwiceForOutput) {
  ChannelTable table(files_);
  table.OpenChannel("/dev/null", 1, kIn);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("/dev/../dev/null", 2, kOut); }), 55);
  ASSERT_EQ(::symlink("/dev/null", PathOf("null").c_str()), 0);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("null", 2, kOut); }), 55);
}

TEST_F(ChannelDeviceTest, AFullDeviceIsDiskFullAtTheLine) {
  ChannelTable table(files_);
  table.OpenChannel("/dev/full", 2, kOut);
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 61);
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 52);
}

// The mapping is ChannelErrorsTest's; a transfer on a device hands the host's error over as a
// device transfer's (EACCES: 57, where a disk file gives 75).
TEST_F(ChannelDeviceTest, AHostFailureOnADeviceIsADeviceTransfers) {
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("/dev/zero", 1, kIn);
  table.OpenChannel("/dev/null", 2, kOut);
  host.readError = EACCES;
  host.writeError = EACCES;
  EXPECT_EQ(RunErrorOf([&] { table.ChannelAtEnd(1); }), 57);
  EXPECT_EQ(RunErrorOf([&] { ReadBytes(table, 1, 1); }), 57);
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 57);
  host.readError = 0;
  host.writeError = 0;
  EXPECT_EQ(ReadBytes(table, 2, 1), std::string(2, '\0'));
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 0);
}

}  // namespace
}  // namespace zorbel
