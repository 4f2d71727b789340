#include "winhost/WindowsCommandHost.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

#include "error/TerminationRequested.h"
#include "winhost/support/StalledPipe.h"

namespace zorbel {
namespace {

using namespace std::chrono_literals;

// The stops the console's events stand for, with the statuses the man page gives them.
TEST(WindowsCommandHostTest, EachConsoleEventIsAStop) {
  const struct {
    DWORD event;
    int signal;
  } cases[] = {
      {CTRL_C_EVENT, 2},       {CTRL_BREAK_EVENT, 2},     {CTRL_CLOSE_EVENT, 1},
      {CTRL_LOGOFF_EVENT, 15}, {CTRL_SHUTDOWN_EVENT, 15},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StopSignalOfConsoleEvent(c.event), c.signal) << c.event;
}

// Both ends of an anonymous pipe, closed when the test ends.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  explicit Pipe(DWORD size = 0) { ::CreatePipe(&read, &write, nullptr, size); }
  ~Pipe() {
    if (read != nullptr) ::CloseHandle(read);
    if (write != nullptr) ::CloseHandle(write);
  }
};

// A read that waits on a pipe nobody writes, on the worker thread, ends when the stop comes:
// the console's handler cancels it and the files throw the stop.
TEST(WindowsCommandHostTest, AStopEndsAReadThatWaits) {
  WindowsCommandHost host;
  Pipe pipe;
  ASSERT_NE(pipe.read, nullptr);
  std::promise<int> ended;
  std::future<int> signal = ended.get_future();
  std::promise<void> started;
  std::thread worker = host.StartWorker([&] {
    started.set_value();
    char byte;
    try {
      host.Files().Read(reinterpret_cast<FileSystem::Handle>(pipe.read), &byte, 1);
      ended.set_value(0);
    } catch (const TerminationRequested& request) {
      ended.set_value(request.signal);
    }
  });
  started.get_future().wait();
  // Once, and perhaps before the read waits: the host goes on cancelling. Bounded: a read the
  // stop cannot end is ended by a byte, and fails the test.
  host.Stop(2);
  if (signal.wait_for(5s) != std::future_status::ready) {
    DWORD written = 0;
    ::WriteFile(pipe.write, "x", 1, &written, nullptr);
  }
  worker.join();
  EXPECT_EQ(signal.get(), 2);
  EXPECT_EQ(host.StopSignal().load(), 2);
  // The first stop is the one kept.
  host.Stop(15);
  EXPECT_EQ(host.StopSignal().load(), 2);
}

// After a stop, a message to a standard error nobody reads is dropped where it would wait, and
// so is a write of the files that begins after the stop.
TEST(WindowsCommandHostTest, AfterAStopNoWriteWaitsForAFullPipe) {
  const std::string text(1 << 20, 'x');
  testing::StalledPipe standardError(text.size());
  const HANDLE given = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, standardError.writer());
  {
    WindowsCommandHost host;
    ::SetStdHandle(STD_ERROR_HANDLE, given);
    host.Stop(2);
    ::Sleep(250);  // past the first cancel
    host.WriteStandardError(text);
    EXPECT_TRUE(standardError.WriteEnded()) << "the message waited until the pipe was read";
  }
  testing::StalledPipe output(text.size());
  WindowsCommandHost host;
  host.Stop(2);
  ::Sleep(250);
  EXPECT_THROW(host.Files().Write(reinterpret_cast<FileSystem::Handle>(output.writer()),
                                  text.data(), text.size(), FileKind::kOther),
               TerminationRequested);
  EXPECT_TRUE(output.WriteEnded()) << "the write waited until the pipe was read";
}

// A stop's cancels do not cut short the rest of a line, which waits until its own limit.
TEST(WindowsCommandHostTest, AStopLeavesAWriteWithinItsLimit) {
  const std::string text(1 << 20, 'x');
  testing::StalledPipe output(text.size());
  WindowsCommandHost host;
  host.Stop(2);
  const auto start = std::chrono::steady_clock::now();
  const FileSystem::TransferResult put = host.Files().WriteWithin(
      reinterpret_cast<FileSystem::Handle>(output.writer()), text.data(), text.size(), 700ms);
  EXPECT_EQ(put.error, ETIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
  EXPECT_TRUE(output.WriteEnded());
}

// The rest of a line after a stop waits no longer than its limit for a pipe that takes nothing.
TEST(WindowsCommandHostTest, AWriteWithinItsLimitGivesUpOnAFullPipe) {
  WindowsCommandHost host;
  Pipe pipe(1);
  ASSERT_NE(pipe.write, nullptr);
  const auto handle = reinterpret_cast<FileSystem::Handle>(pipe.write);
  // Filled until a write takes nothing more in time.
  const std::string block(4096, 'x');
  FileSystem::TransferResult put;
  for (int blocks = 0; blocks < 4096; ++blocks) {
    put = host.Files().WriteWithin(handle, block.data(), block.size(), 200ms);
    if (put.error != 0) break;
  }
  EXPECT_EQ(put.error, ETIMEDOUT);
  EXPECT_EQ(put.count, 0u);
}

}  // namespace
}  // namespace zorbel
