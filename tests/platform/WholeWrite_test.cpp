#include "platform/WholeWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/support/MemoryFiles.h"

namespace zorbel {
namespace {

using Result = FileSystem::TransferResult;

// A host write that gives what it is scripted to, in turn, and then takes everything: what it
// took, and every count it was handed, are kept.
struct ScriptedWrite {
  std::deque<Result> script;
  std::string taken;
  std::vector<std::size_t> asked;

  Result operator()(const char* bytes, std::size_t count) {
    asked.push_back(count);
    Result result{count, 0};
    if (!script.empty()) {
      result = script.front();
      script.pop_front();
    }
    if (result.error == 0) taken.append(bytes, std::min(result.count, count));
    return result;
  }
};

Result Took(std::size_t count) {
  return {count, 0};
}
Result Refused(int error) {
  return {0, error};
}

TEST(WriteAllTest, EachWriteEndsAsTheCallerAndTheHostSay) {
  const struct {
    const char* what;
    std::size_t from;  // where `done` stands on the call
    std::deque<Result> script;
    bool tryAgain;
    ShortWrite shortWrite;
    WriteEnd::Reason reason;
    int error;
    std::size_t done;
    std::vector<std::size_t> asked;
    std::vector<int> triedAgain;
  } cases[] = {
      {"one write takes all",
       0,
       {},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {10},
       {}},
      {"short writes: the rest goes in the next ones",
       0,
       {Took(3), Took(4)},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {10, 7, 3},
       {}},
      {"a write begun further on hands the rest only",
       6,
       {},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {4},
       {}},
      {"done already: nothing is asked of the host",
       10,
       {},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {},
       {}},
      {"an interrupted write tried again",
       0,
       {Took(2), Refused(EINTR)},
       true,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {10, 8, 8},
       {EINTR}},
      {"an interrupted write not tried again",
       0,
       {Took(2), Refused(EINTR)},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kFailed,
       EINTR,
       2,
       {10, 8},
       {EINTR}},
      {"a write that would wait tried again",
       0,
       {Refused(EAGAIN), Refused(EWOULDBLOCK)},
       true,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {10, 10, 10},
       {EAGAIN, EWOULDBLOCK}},
      {"any other failure ends it untried",
       0,
       {Took(4), Refused(EIO)},
       true,
       ShortWrite::kWriteTheRest,
       WriteEnd::kFailed,
       EIO,
       4,
       {10, 6},
       {}},
      {"a full medium ends it untried",
       0,
       {Refused(ENOSPC)},
       true,
       ShortWrite::kWriteTheRest,
       WriteEnd::kFailed,
       ENOSPC,
       0,
       {10},
       {}},
      {"a write that takes nothing and says nothing",
       0,
       {Took(5), Took(0)},
       true,
       ShortWrite::kWriteTheRest,
       WriteEnd::kTookNothing,
       0,
       5,
       {10, 5},
       {}},
      {"a short write that the caller ends at",
       0,
       {Took(9)},
       false,
       ShortWrite::kEnd,
       WriteEnd::kTookFewer,
       0,
       9,
       {10},
       {}},
      {"a whole write that the caller would end at if short",
       0,
       {},
       false,
       ShortWrite::kEnd,
       WriteEnd::kWhole,
       0,
       10,
       {10},
       {}},
      {"a host that claims more than it was handed",
       0,
       {Took(4), Took(99)},
       false,
       ShortWrite::kWriteTheRest,
       WriteEnd::kWhole,
       0,
       10,
       {10, 6},
       {}},
  };
  const std::string bytes = "0123456789";
  for (const auto& c : cases) {
    ScriptedWrite write{c.script, {}, {}};
    std::vector<int> triedAgain;
    std::size_t done = c.from;
    const WriteEnd end = WriteAll(
        bytes, done, write,
        [&](int error) {
          triedAgain.push_back(error);
          return c.tryAgain;
        },
        c.shortWrite);
    EXPECT_EQ(end.reason, c.reason) << c.what;
    EXPECT_EQ(end.error, c.error) << c.what;
    EXPECT_EQ(end.whole(), c.reason == WriteEnd::kWhole) << c.what;
    EXPECT_EQ(done, c.done) << c.what;
    EXPECT_EQ(write.asked, c.asked) << c.what;
    EXPECT_EQ(triedAgain, c.triedAgain) << c.what;
    // The bytes reach the host once each, in order, from where the write began.
    EXPECT_EQ(write.taken, bytes.substr(c.from, c.done - c.from)) << c.what;
  }
}

TEST(WriteAllTest, WithoutACallerToAskNoFailureIsTriedAgain) {
  for (const int error : {EINTR, EAGAIN}) {
    ScriptedWrite write{{Refused(error)}, {}, {}};
    std::size_t done = 0;
    const WriteEnd end = WriteAll("bytes", done, write);
    EXPECT_EQ(end.reason, WriteEnd::kFailed) << error;
    EXPECT_EQ(end.error, error);
    EXPECT_EQ(write.asked.size(), 1u);
  }
}

// A stop thrown from inside a write that waits leaves `done` at what the earlier writes took, so
// that the caller knows how much went out.
TEST(WriteAllTest, AWriteThatThrowsLeavesDoneAtWhatWentOut) {
  std::size_t done = 0;
  int calls = 0;
  const auto write = [&](const char*, std::size_t count) -> Result {
    if (++calls == 3) throw std::runtime_error("stopped");
    return Took(count > 4 ? 4 : count);
  };
  EXPECT_THROW(WriteAll("0123456789", done, write), std::runtime_error);
  EXPECT_EQ(done, 8u);
}

class WriteAllToFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.contents["out"] = "";
    handle_ = files_.OpenForWriting("out").handle;
  }

  MemoryFiles files_;
  FileSystem::Handle handle_ = -1;
};

TEST_F(WriteAllToFilesTest, ShortWritesAreFollowedByTheRestWithTheKindGiven) {
  files_.writes = {Took(2), Took(5)};
  std::size_t done = 0;
  const WriteEnd end = WriteAll(files_, handle_, FileKind::kDevice, "line one\r\n", done);
  EXPECT_TRUE(end.whole());
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(files_.Held(handle_), "line one\r\n");
  EXPECT_EQ(files_.writeKinds, std::vector<FileKind>(3, FileKind::kDevice));
}

// The files take an interrupted write again themselves; one they report is a failure.
TEST_F(WriteAllToFilesTest, EveryFailureTheFilesReportEndsTheWrite) {
  for (const int error : {EINTR, EAGAIN, ENOSPC, EIO}) {
    files_.writes = {Took(3), Refused(error)};
    std::size_t done = 0;
    const WriteEnd end = WriteAll(files_, handle_, FileKind::kRegular, "0123456789", done);
    EXPECT_EQ(end.reason, WriteEnd::kFailed) << error;
    EXPECT_EQ(end.error, error);
    EXPECT_EQ(done, 3u) << error;
    EXPECT_TRUE(files_.writes.empty()) << error;
  }
}

TEST_F(WriteAllToFilesTest, ACallerThatEndsAtAShortWriteHandsOverOnce) {
  files_.writes = {Took(300)};
  const std::string block(512, 'x');
  std::size_t done = 0;
  const WriteEnd end = WriteAll(files_, handle_, FileKind::kRegular, block, done, ShortWrite::kEnd);
  EXPECT_EQ(end.reason, WriteEnd::kTookFewer);
  EXPECT_EQ(done, 300u);
  EXPECT_EQ(files_.Held(handle_), block.substr(0, 300));
  EXPECT_EQ(files_.writeKinds.size(), 1u);
}

TEST_F(WriteAllToFilesTest, AWriteThatTakesNothingIsToldApartFromAFailure) {
  files_.writes = {Took(0)};
  std::size_t done = 0;
  const WriteEnd end = WriteAll(files_, handle_, FileKind::kRegular, "abc", done);
  EXPECT_EQ(end.reason, WriteEnd::kTookNothing);
  EXPECT_EQ(end.error, 0);
  EXPECT_EQ(done, 0u);
}

}  // namespace
}  // namespace zorbel
