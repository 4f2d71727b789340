#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "runtime/ChannelTable.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/ChannelReads.h"

namespace zorbel {
namespace {

constexpr int kIn = ChannelTable::kInput;
constexpr int kOut = ChannelTable::kOutput;

// Files the program holds itself: a pipe of its own (as the signal and wake pipes are) and a
// regular file standing in for standard output.
class ChannelHeldFilesTest : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
    WriteWholeFile(PathOf("screen.txt"), "the screen so far");
    screen_ = ::open(PathOf("screen.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(screen_, 0);
    WriteWholeFile(PathOf("table.dbf"), "table");
  }
  void TearDown() override {
    for (const int fd : {pipe_[0], pipe_[1], screen_}) {
      if (fd >= 0) ::close(fd);
    }
    ChannelFixture::TearDown();
  }

  FileIdentity IdentityOf(int fd) {
    const FileSystem::FactsResult file = files_.FactsOfHandle(fd);
    EXPECT_EQ(file.error, 0);
    return file.facts.identity;
  }
  HeldFiles Held() { return {{IdentityOf(pipe_[0]), IdentityOf(pipe_[1])}, {IdentityOf(screen_)}}; }
  int Waiting() {
    int waiting = -1;
    EXPECT_EQ(::ioctl(pipe_[0], FIONREAD, &waiting), 0);
    return waiting;
  }

  int pipe_[2] = {-1, -1};
  int screen_ = -1;
};

TEST_F(ChannelHeldFilesTest, TheProgramsOwnPipesAreRefusedInEitherMode) {
  ChannelTable table(files_);
  table.RefuseHeldFiles(Held());
  for (const int fd : pipe_) {
    for (const std::string& prefix : {std::string("/proc/self/fd/"), std::string("/dev/fd/")}) {
      const std::string name = prefix + std::to_string(fd);
      EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 1, kIn); }), 55) << name;
      EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 55) << name;
    }
  }
  // Nothing went through the pipe, and both numbers stayed free.
  EXPECT_EQ(Waiting(), 0);
  table.OpenChannel("table.dbf", 1, kIn);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, "x");
  table.CloseAllChannels();
  EXPECT_EQ(Waiting(), 0);
  EXPECT_EQ(ReadWholeFile(PathOf("out.txt")), "x\r\n");
}

TEST_F(ChannelHeldFilesTest, TheFileOfTheFinalScreenIsRefusedForOutputOnly) {
  ChannelTable table(files_);
  table.RefuseHeldFiles(Held());
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(screen_);
  for (const std::string& name : {byDescriptor, std::string("screen.txt"), PathOf("screen.txt")}) {
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 55) << name;
  }
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(PathOf("screen.txt")), "the screen so far");
  // Reading it harms nothing.
  table.OpenChannel(byDescriptor, 1, kIn);
  EXPECT_EQ(ReadBytes(table, 10, 1), "the screen");
}

TEST_F(ChannelHeldFilesTest, NothingIsRefusedBeforeTheTableLearnsOfIt) {
  // The same names, once the held files are forgotten: they open (and the pipe takes the line).
  ChannelTable table(files_);
  table.OpenChannel("/proc/self/fd/" + std::to_string(pipe_[1]), 2, kOut);
  table.WriteChannelLine(2, "in");
  EXPECT_EQ(Waiting(), 4);
  table.RefuseHeldFiles({});
  table.OpenChannel("screen.txt", 3, kOut);
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(PathOf("screen.txt")), "");
}

}  // namespace
}  // namespace zorbel
