// The host files of the command line, given the signal pipe: a stop that came before a read or
// write that would wait cannot leave it blocked, and a handle that is ready still goes through.
// Its messages to standard error likewise give up a wait on a stop.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "error/TerminationRequested.h"
#include "host/HostSignals.h"
#include "host/PosixFileSystem.h"
#include "support/TemporaryFolder.h"

namespace zorbel {
namespace {

// Runs `release` if the test has not finished in time, so that a call that blocks fails the
// test instead of hanging it.
class HangGuard {
 public:
  explicit HangGuard(std::function<void()> release)
      : thread_([this, release = std::move(release)] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) {
            released_ = true;
            release();
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }
  bool Released() {
    std::lock_guard lock(mutex_);
    return released_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool released_ = false;
  std::thread thread_;
};

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    readFd = fds[0];
    writeFd = fds[1];
  }
  ~Pipe() {
    close(readFd);
    close(writeFd);
  }
  // Fills the pipe to the last byte it takes.
  void Fill() const {
    const int flags = fcntl(writeFd, F_GETFL);
    fcntl(writeFd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(writeFd, block.data(), block.size()) > 0) {
    }
    while (write(writeFd, "x", 1) > 0) {
    }
    fcntl(writeFd, F_SETFL, flags);
  }
  int readFd;
  int writeFd;
};

int SignalOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const TerminationRequested& request) {
    return request.signal;
  }
  return 0;
}

class HostFilesWakingTest : public ::testing::Test {
 protected:
  HostSignals signals_{HostSignals::Use::kCommandLine};
  PosixFileSystem files_{signals_.ReadFd()};
  Pipe pipe_;
};

// The signal lands before the read begins: the read of an empty pipe ends at once.
TEST_F(HostFilesWakingTest, StopBeforeAReadThatWouldWaitEndsIt) {
  ASSERT_EQ(raise(SIGINT), 0);
  HangGuard guard([this] { EXPECT_EQ(write(pipe_.writeFd, "late", 4), 4); });
  char buffer[16];
  EXPECT_EQ(SignalOf([&] { files_.Read(pipe_.readFd, buffer, sizeof buffer); }), SIGINT);
  EXPECT_FALSE(guard.Released()) << "the read waited for data";
}

TEST_F(HostFilesWakingTest, StopBeforeAWriteThatWouldWaitEndsIt) {
  pipe_.Fill();
  ASSERT_EQ(raise(SIGHUP), 0);
  HangGuard guard([this] {
    char buffer[65536];
    EXPECT_GT(read(pipe_.readFd, buffer, sizeof buffer), 0);
  });
  EXPECT_EQ(SignalOf([&] { files_.Write(pipe_.writeFd, "more", 4, FileKind::kDevice); }), SIGHUP);
  EXPECT_FALSE(guard.Released()) << "the write waited for room";
}

// The signal lands while the read waits: the poll is interrupted and the read ends.
TEST_F(HostFilesWakingTest, StopWhileAReadWaitsEndsIt) {
  HangGuard guard([this] { EXPECT_EQ(write(pipe_.writeFd, "late", 4), 4); });
  const pthread_t reader = pthread_self();
  std::thread signaller([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(reader, SIGTERM);
  });
  char buffer[16];
  EXPECT_EQ(SignalOf([&] { files_.Read(pipe_.readFd, buffer, sizeof buffer); }), SIGTERM);
  signaller.join();
  EXPECT_FALSE(guard.Released()) << "the read waited for data";
}

// After a stop, what can move without waiting still moves: the whole lines already converted
// reach their file.
TEST_F(HostFilesWakingTest, ReadyHandlesGoThroughAfterAStop) {
  ASSERT_EQ(write(pipe_.writeFd, "data", 4), 4);
  ASSERT_EQ(raise(SIGTERM), 0);
  char buffer[16];
  const FileSystem::TransferResult read = files_.Read(pipe_.readFd, buffer, sizeof buffer);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(buffer, read.count), "data");

  const FileSystem::TransferResult written =
      files_.Write(pipe_.writeFd, "line\r\n", 6, FileKind::kDevice);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.count, 6u);
}

TEST_F(HostFilesWakingTest, OpensAfterAStopEndAtOnce) {
  TemporaryFolder folder("zorbel-waking-");
  const std::string path = (folder.path() + "/file");
  ASSERT_EQ(files_.Create(path), 0);
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(SignalOf([&] { files_.OpenForReading(path); }), SIGINT);
  EXPECT_EQ(SignalOf([&] { files_.OpenForWriting(path); }), SIGINT);
  EXPECT_EQ(SignalOf([&] { files_.Create((folder.path() + "/other")); }), SIGINT);
}

// A ready pipe takes PIPE_BUF bytes without waiting; a larger write is cut to that, so that it
// cannot wait where no signal wakes it. A regular file, as the caller found it, takes the whole
// write.
TEST_F(HostFilesWakingTest, WritesToAPipeAreCutToWhatItTakesWithoutWaiting) {
  const std::string bytes(3 * PIPE_BUF, 'b');
  const FileSystem::TransferResult toPipe =
      files_.Write(pipe_.writeFd, bytes.data(), bytes.size(), FileKind::kDevice);
  EXPECT_EQ(toPipe.error, 0);
  EXPECT_EQ(toPipe.count, static_cast<std::size_t>(PIPE_BUF));

  TemporaryFolder folder("zorbel-waking-");
  ASSERT_EQ(files_.Create((folder.path() + "/file")), 0);
  const FileSystem::OpenResult file = files_.OpenForWriting((folder.path() + "/file"));
  ASSERT_EQ(file.error, 0);
  const FileSystem::TransferResult toFile =
      files_.Write(file.handle, bytes.data(), bytes.size(), FileKind::kRegular);
  EXPECT_EQ(toFile.count, bytes.size());
  EXPECT_EQ(files_.FactsOfHandle(file.handle).facts.size, bytes.size());
  EXPECT_EQ(files_.CutTo(file.handle, 5), 0);
  EXPECT_EQ(files_.FactsOfPath((folder.path() + "/file")).facts.size, 5u);
  EXPECT_EQ(files_.Close(file.handle), 0);
}

// The state letter of a thread of this process: S while it waits.
char ThreadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// A message for a standard error that nobody reads: the stop that comes while it waits ends the
// wait, and a signal that ends nothing does not.
TEST_F(HostFilesWakingTest, AStopEndsAMessageWaitingForRoom) {
  pipe_.Fill();
  HangGuard guard([this] {
    char buffer[65536];
    EXPECT_GT(read(pipe_.readFd, buffer, sizeof buffer), 0);
  });
  const pthread_t writer = pthread_self();
  const auto writerId = static_cast<pid_t>(syscall(SYS_gettid));
  std::thread signaller([writer, writerId] {
    // Once the writer sleeps in its wait: a stop before the call would not be this case.
    for (int tries = 0; tries < 10000 && ThreadState(writerId) != 'S'; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pthread_kill(writer, SIGTERM);
  });
  EXPECT_EQ(SignalOf([&] { WriteUnlessStopped(files_, pipe_.writeFd, "message\n"); }), SIGTERM);
  signaller.join();
  EXPECT_FALSE(guard.Released()) << "the message waited for room";
}

// After a stop a message goes out where it takes no wait, and is dropped where it would.
TEST_F(HostFilesWakingTest, AfterAStopAMessageIsWrittenOrDroppedWithoutWaiting) {
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(SignalOf([&] { WriteUnlessStopped(files_, pipe_.writeFd, "told\n"); }), 0);
  char buffer[16];
  EXPECT_EQ(read(pipe_.readFd, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "told\n");

  pipe_.Fill();
  HangGuard guard([this] {
    char drained[65536];
    EXPECT_GT(read(pipe_.readFd, drained, sizeof drained), 0);
  });
  EXPECT_EQ(SignalOf([&] { WriteUnlessStopped(files_, pipe_.writeFd, "lost\n"); }), 0);
  EXPECT_FALSE(guard.Released()) << "the message waited for room after the stop";
}

// Without a stop every byte arrives, also a message longer than a pipe takes at once.
TEST_F(HostFilesWakingTest, AMessageArrivesWholeThroughAPipeThatIsRead) {
  std::string message;
  for (int i = 0; message.size() < 5 * PIPE_BUF; ++i)
    message += "line " + std::to_string(i) + "\n";
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n;
         received.size() < message.size() && (n = read(pipe_.readFd, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  WriteUnlessStopped(files_, pipe_.writeFd, message);
  reader.join();
  EXPECT_EQ(received, message);
}

// Without the signal pipe (the dialogue's files) nothing of this applies: a write is whole.
TEST(HostFilesTest, WithoutTheSignalPipeWritesAreWhole) {
  PosixFileSystem files;
  Pipe pipe;
  const std::string bytes(3 * PIPE_BUF, 'b');
  const FileSystem::TransferResult toPipe =
      files.Write(pipe.writeFd, bytes.data(), bytes.size(), FileKind::kDevice);
  EXPECT_EQ(toPipe.count, bytes.size());
}

// After a stop, the rest of a line still goes to a pipe that takes it, and a pipe that stays
// full gives up once the wait is over.
TEST_F(HostFilesWakingTest, WriteWithinGoesOnAfterAStopAndGivesUpInTime) {
  ASSERT_EQ(raise(SIGTERM), 0);
  const FileSystem::TransferResult taken =
      files_.WriteWithin(pipe_.writeFd, "rest\r\n", 6, std::chrono::milliseconds{500});
  EXPECT_EQ(taken.error, 0);
  EXPECT_EQ(taken.count, 6u);
  pipe_.Fill();
  const FileSystem::TransferResult stalled =
      files_.WriteWithin(pipe_.writeFd, "x", 1, std::chrono::milliseconds{50});
  EXPECT_EQ(stalled.error, ETIMEDOUT);
  EXPECT_EQ(stalled.count, 0u);
}

}  // namespace
}  // namespace zorbel
