#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "error/RunError.h"
#include "runtime/ChannelTable.h"
#include "runtime/support/ChannelFixture.h"
#include "support/FaultyFiles.h"

namespace zorbel {
namespace {

constexpr int kIn = ChannelTable::kInput;
constexpr int kOut = ChannelTable::kOutput;

off_t SizeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Runs the call in a child process whose files may grow to at most limit bytes, with SIGXFSZ
// ignored so that the host reports the limit as a short or refused write. The child's exit
// status is what the call returns.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& call) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(200);
    ::_exit(call());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class ChannelWriteTest : public ChannelFixture {
 protected:
  std::string Out() const { return PathOf("out.txt"); }
};

TEST_F(ChannelWriteTest, TheFileReceivesBlocksOf512WhenThe513thByteArrives) {
  const std::string first(510, 'a');  // with CR LF: 512 bytes, still in the buffer
  const std::string second(86, 'b');  // with CR LF: bytes 513 to 600
  ChannelTable table(files_);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, first);
  EXPECT_EQ(SizeOf(Out()), 0);
  table.WriteChannelLine(2, second);
  const std::string all = first + "\r\n" + second + "\r\n";
  EXPECT_EQ(ReadWholeFile(Out()), all.substr(0, 512));
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(Out()), all);
  EXPECT_EQ(all.size(), 600u);
}

TEST_F(ChannelWriteTest, AnExistingFileKeepsItsContentUntilTheFirstBlock) {
  const std::string old(2000, 'o');
  WriteWholeFile(Out(), old);
  ChannelTable table(files_);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, std::string(300, 'n'));
  EXPECT_EQ(ReadWholeFile(Out()), old);
  table.WriteChannelLine(2, std::string(300, 'n'));
  // Cut at the first block write: the old bytes behind the block are gone.
  EXPECT_EQ(ReadWholeFile(Out()), std::string(300, 'n') + "\r\n" + std::string(210, 'n'));
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(Out()), std::string(300, 'n') + "\r\n" + std::string(300, 'n') + "\r\n");
}

TEST_F(ChannelWriteTest, AnExistingFileIsCutAtTheClose) {
  WriteWholeFile(Out(), "old content that is longer");
  {
    ChannelTable table(files_);
    table.OpenChannel("out.txt", 2, kOut);
    table.WriteChannelLine(2, "new");
    EXPECT_EQ(ReadWholeFile(Out()), "old content that is longer");
    table.CloseAllChannels();
  }
  EXPECT_EQ(ReadWholeFile(Out()), "new\r\n");
  {
    ChannelTable table(files_);
    table.OpenChannel("out.txt", 2, kOut);
    EXPECT_EQ(ReadWholeFile(Out()), "new\r\n");
    table.CloseAllChannels();
  }
  EXPECT_EQ(SizeOf(Out()), 0);
}

// A cut of an empty file changes nothing but costs a flush of the whole file at its close on
// ext4; only a file with bytes to lose is cut.
TEST_F(ChannelWriteTest, OnlyAFileWithContentIsCut) {
  const struct {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    int cuts;
  } cases[] = {{"absent", std::nullopt, 0}, {"empty", "", 0}, {"with content", "old", 1}};
  for (const auto& c : cases) {
    std::remove(Out().c_str());
    if (c.before) WriteWholeFile(Out(), *c.before);
    FaultyFiles host;
    ChannelTable table(host);
    table.OpenChannel("out.txt", 2, kOut);
    table.WriteChannelLine(2, std::string(600, 'n'));
    table.CloseAllChannels();
    EXPECT_EQ(host.cuts, c.cuts) << c.name;
    EXPECT_EQ(ReadWholeFile(Out()), std::string(600, 'n') + "\r\n") << c.name;
  }
}

TEST_F(ChannelWriteTest, LinesAreWrittenUnchangedAndEndedByCrLf) {
  const std::string texts[] = {
      "",
      std::string(300, 'x'),
      std::string("\r\n\x1A\x00\xFF\x7F", 6),
      std::string(1100, '\x1A'),
      "plain",
  };
  std::string expected;
  ChannelTable table(files_);
  table.OpenChannel("out.txt", 2, kOut);
  for (const std::string& text : texts) {
    table.WriteChannelLine(2, text);
    expected += text + "\r\n";
  }
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(Out()), expected);
}

TEST_F(ChannelWriteTest, EveryBlockIsOneWriteOf512Bytes) {
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  for (int i = 0; i < 3; ++i)
    table.WriteChannelLine(2, std::string(498, 'w'));  // 1500 bytes
  EXPECT_EQ(host.writes, (std::vector<size_t>{512, 512}));
  table.CloseAllChannels();
  EXPECT_EQ(host.writes, (std::vector<size_t>{512, 512, 476}));
  EXPECT_EQ(SizeOf(Out()), 1500);
}

// Lines of every length from 0 to 600 in turn: the block end falls at every place in a line and
// between its CR and LF, and every block is still 512 bytes of the lines in order.
TEST_F(ChannelWriteTest, BlockEndsFallAnywhereInALineOrItsEnd) {
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  std::string expected;
  for (std::size_t length = 0; length <= 600; ++length) {
    const std::string text(length, static_cast<char>('a' + length % 26));
    table.WriteChannelLine(2, text);
    expected += text + "\r\n";
  }
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(Out()), expected);
  ASSERT_FALSE(host.writes.empty());
  EXPECT_EQ(host.writes.size(), (expected.size() + 511) / 512);
  EXPECT_TRUE(std::all_of(host.writes.begin(), host.writes.end() - 1,
                          [](std::size_t count) { return count == 512; }));
}

TEST_F(ChannelWriteTest, WritingChecksTheChannelFirst) {
  WriteWholeFile(PathOf("in.dbf"), "in");
  ChannelTable table(files_);
  table.OpenChannel("in.dbf", 1, kIn);
  const struct {
    int number;
    int error;
  } cases[] = {{2, 52}, {0, 52}, {256, 52}, {-5, 52}, {1, 54}};
  for (const auto& c : cases) {
    EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(c.number, "x"); }), c.error) << c.number;
  }
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(PathOf("in.dbf")), "in");
}

// The child's verdict: 0 when every expectation held, else the number of the one that failed.
int FillTheMedium(const std::string& path, int lines, bool closeAfter) {
  PosixFileSystem files;
  ChannelTable table(files);
  try {
    table.OpenChannel(path, 2, kOut);
  } catch (const RunError&) {
    return 101;
  }
  int error = 0;
  try {
    for (int i = 0; i < lines; ++i)
      table.WriteChannelLine(2, std::string(498, 'f'));
    if (closeAfter) table.CloseAllChannels();
  } catch (const RunError& e) {
    error = e.number();
  }
  if (error != 61) return 102;
  // The channel was released: its number is free again.
  try {
    table.WriteChannelLine(2, "x");
    return 103;
  } catch (const RunError& e) {
    if (e.number() != 52) return 104;
  }
  return 0;
}

TEST_F(ChannelWriteTest, AWriteAcceptedInPartIsDiskFull) {
  const std::string out = Out();
  // 1500 bytes against a limit of 1000: the second block is accepted in part.
  EXPECT_EQ(RunWithFileSizeLimit(1000, [&] { return FillTheMedium(out, 3, false); }), 0);
  const std::string line = std::string(498, 'f') + "\r\n";
  EXPECT_EQ(ReadWholeFile(out), line + line);  // 512 bytes, then 488 of the next block
}

TEST_F(ChannelWriteTest, AWriteRefusedWholeIsDiskFull) {
  const std::string out = Out();
  // A limit of exactly one block: the second block gets no byte in (EFBIG).
  EXPECT_EQ(RunWithFileSizeLimit(512, [&] { return FillTheMedium(out, 3, false); }), 0);
  EXPECT_EQ(SizeOf(out), 512);
}

TEST_F(ChannelWriteTest, AFullMediumAtTheCloseIsDiskFull) {
  const std::string out = Out();
  EXPECT_EQ(RunWithFileSizeLimit(100, [&] { return FillTheMedium(out, 1, true); }), 0);
  EXPECT_EQ(ReadWholeFile(out), std::string(100, 'f'));
}

TEST_F(ChannelWriteTest, RefusalsForWantOfRoomAreDiskFull) {
  WriteWholeFile(Out(), "");
  for (const int hostError : {ENOSPC, EFBIG}) {
    FaultyFiles host;
    ChannelTable table(host);
    table.OpenChannel("out.txt", 2, kOut);
    table.WriteChannelLine(2, std::string(510, 'a'));
    host.writeError = hostError;
    EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "b"); }), 61) << hostError;
    EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "b"); }), 52) << hostError;
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(SizeOf(Out()), 0) << hostError;  // cut, then nothing accepted
  }
}

TEST_F(ChannelWriteTest, APartialWriteKeepsTheAcceptedBytes) {
  FaultyFiles host;
  host.writeAccepts = 100;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, std::string(510, 'a'));
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "b"); }), 61);
  EXPECT_EQ(ReadWholeFile(Out()), std::string(100, 'a'));
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("out.txt", 2, kOut); }), 0);
}

// The mapping is ChannelErrorsTest's; a write to a disk file hands the host's error over as a
// disk transfer's (EACCES: 75, where a device gives 57).
TEST_F(ChannelWriteTest, AnotherWriteFailureIsADiskTransfersAndLeavesTheChannelOpen) {
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, std::string(510, 'a'));
  host.writeError = EACCES;
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "b"); }), 75);
  host.writeError = 0;
  table.WriteChannelLine(2, "c");
  table.CloseAllChannels();
  // The refused block is dropped, and so is the rest of the line that met the failure.
  EXPECT_EQ(ReadWholeFile(Out()), "c\r\n");
}

TEST_F(ChannelWriteTest, AFailedCutIsReportedOnceAndLeavesTheChannelOpen) {
  WriteWholeFile(Out(), "old");
  FaultyFiles host;
  host.cutError = EPERM;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, std::string(600, 'a')); }), 75);
  EXPECT_EQ(ReadWholeFile(Out()), "old");
  EXPECT_TRUE(host.writes.empty());
  // The full buffer goes out with the next line, over the old bytes; no second cut.
  table.WriteChannelLine(2, "x");
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(Out()), std::string(512, 'a') + "x\r\n");
}

TEST_F(ChannelWriteTest, ClosingWithNothingOpenDoesNothing) {
  FaultyFiles host;
  ChannelTable table(host);
  table.CloseAllChannels();
  table.CloseAllChannels();
  EXPECT_EQ(host.closes, 0);
  EXPECT_TRUE(host.writes.empty());
}

TEST_F(ChannelWriteTest, AFailingCloseReleasesThatChannelAndLeavesTheRestOpen) {
  WriteWholeFile(PathOf("in.dbf"), "in");
  WriteWholeFile(Out(), "");
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("in.dbf", 1, kIn);
  table.OpenChannel("out.txt", 2, kOut);
  table.WriteChannelLine(2, "kept");
  host.closeErrors = {EIO};
  EXPECT_EQ(RunErrorOf([&] { table.CloseAllChannels(); }), 57);
  // Channel 1 is free, channel 2 was not reached: still open, its line still buffered.
  EXPECT_EQ(RunErrorOf([&] { table.ChannelAtEnd(1); }), 52);
  EXPECT_EQ(SizeOf(Out()), 0);
  table.WriteChannelLine(2, "more");
  host.closeErrors = {ENOSPC};
  EXPECT_EQ(RunErrorOf([&] { table.CloseAllChannels(); }), 61);
  EXPECT_EQ(ReadWholeFile(Out()), "kept\r\nmore\r\n");
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 52);
  EXPECT_EQ(host.closes, 2);
}

TEST_F(ChannelWriteTest, AFailingBufferWriteAtTheCloseReleasesThatChannel) {
  FaultyFiles host;
  ChannelTable table(host);
  table.OpenChannel("out.txt", 2, kOut);
  table.OpenChannel("later.txt", 3, kOut);
  table.WriteChannelLine(2, "lost");
  table.WriteChannelLine(3, "later");
  host.writeError = EIO;
  EXPECT_EQ(RunErrorOf([&] { table.CloseAllChannels(); }), 57);
  EXPECT_EQ(RunErrorOf([&] { table.WriteChannelLine(2, "x"); }), 52);
  host.writeError = 0;
  table.CloseAllChannels();
  EXPECT_EQ(ReadWholeFile(PathOf("later.txt")), "later\r\n");
}

TEST_F(ChannelWriteTest, TheDestructorWritesWhatIsPendingAndReportsNothing) {
  {
    ChannelTable table(files_);
    table.OpenChannel("out.txt", 2, kOut);
    table.WriteChannelLine(2, "pending");
  }
  EXPECT_EQ(ReadWholeFile(Out()), "pending\r\n");

  WriteWholeFile(PathOf("other.txt"), "");
  FaultyFiles host;
  {
    ChannelTable table(host);
    table.OpenChannel("out.txt", 2, kOut);
    table.OpenChannel("other.txt", 3, kOut);
    table.WriteChannelLine(2, "refused");
    table.WriteChannelLine(3, "refused");
    host.writeError = EIO;
  }
  EXPECT_EQ(host.closes, 2);
}

}  // namespace
}  // namespace zorbel
