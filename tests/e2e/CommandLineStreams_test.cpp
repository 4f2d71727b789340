// The real zorbel's command line where the shell hands it odd standard streams and signals:
// stop signals it was started with ignored, standard error or output that nobody reads when a
// stop comes, closed standard streams, its own signal pipe named as a file, a full medium under
// --help.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CommandChild.h"
#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

constexpr std::chrono::seconds kLimit{20};

// Until the child sleeps in a wait, or the limit passes.
bool WaitUntilAsleep(const Child& child) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (child.State() == 'S') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  return false;
}

ZORBEL_SUITE_ON_EACH_BUILD(CommandLineSignals);

// Started as nohup or a background job starts it, zorbel keeps SIGHUP and SIGINT ignored: both
// come while it waits in the middle of the table, and the copy still ends whole.
TEST_P(CommandLineSignals, StopSignalsIgnoredAtTheStartStayIgnored) {
  RunFolder folder;
  const std::string fifo = folder.PathOf("table.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  DbfTable table = SampleTable(200);
  const std::string bytes = table.Bytes();
  // Reading and writing, so that neither open waits; closing it ends the table.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
  Child child = Child::Start(Binary(), folder, {"table.fifo", "out.txt"}, err, err, err,
                             RLIM_INFINITY, {SIGHUP, SIGINT});
  const std::size_t half = bytes.size() / 2;
  WriteAllTo(writer, std::string_view(bytes).substr(0, half));
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  int waiting = 1;
  while (std::chrono::steady_clock::now() < deadline) {
    ioctl(writer, FIONREAD, &waiting);
    if (waiting == 0 && child.State() == 'S') break;
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  EXPECT_EQ(waiting, 0) << "zorbel did not read the first half";
  kill(child.pid, SIGHUP);
  kill(child.pid, SIGINT);
  WriteAllTo(writer, std::string_view(bytes).substr(half));
  close(writer);
  const auto exit = child.Wait(kLimit);
  close(err);
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
}

// A message waits for a standard error that nobody reads; SIGTERM ends the wait, whichever
// message it is.
TEST_P(CommandLineSignals, AStopEndsAWaitForStandardError) {
  const std::vector<std::vector<std::string>> cases = {
      {"missing.dbf", "out.txt"},   // the failure's line
      {"--layout", "missing.dbf"},  // the layout's
      {"--bad"},                    // a usage error's
  };
  for (const auto& arguments : cases) {
    RunFolder folder;
    FullPipe error;
    const int out = OpenIn(folder, "out.log", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(Binary(), folder, arguments, out, out, error.fds[1]);
    EXPECT_TRUE(WaitUntilAsleep(child)) << arguments[0];
    kill(child.pid, SIGTERM);
    const auto exit = child.Wait(kLimit);
    close(out);
    ASSERT_TRUE(exit.has_value()) << arguments[0] << ": still waiting after SIGTERM";
    EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
    EXPECT_EQ(exit->code, 128 + SIGTERM) << arguments[0];
  }
}

// --help and --version wait for a standard output nobody reads: a stop ends them with its
// status, not with an abort.
TEST_P(CommandLineSignals, AStopEndsHelpWaitingToBeRead) {
  for (const char* form : {"--help", "--version"}) {
    RunFolder folder;
    FullPipe output;
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(Binary(), folder, {form}, err, output.fds[1], err);
    EXPECT_TRUE(WaitUntilAsleep(child)) << form;
    kill(child.pid, SIGTERM);
    const auto exit = child.Wait(kLimit);
    close(err);
    ASSERT_TRUE(exit.has_value()) << form;
    EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
    EXPECT_EQ(exit->code, 128 + SIGTERM) << form;
    EXPECT_EQ(folder.Read("err.txt"), "") << form;
  }
}

// A standard stream the shell closed is told when a form uses it, and nothing is written; the
// dialogue cannot start without its input or its screen.
TEST(CommandLineStreams, AClosedStandardStreamIsToldWhereItIsUsed) {
  const std::string outputClosed = "zorbel: standard output is closed\n";
  const std::string inputClosed = "zorbel: standard input is closed\n";
  const struct {
    std::vector<std::string> arguments;
    bool inputClosed;
    bool outputClosed;
    std::string error;
  } cases[] = {
      {{"t.dbf", "-"}, false, true, outputClosed},
      {{"-", "-"}, false, true, outputClosed},
      {{"--layout", "t.dbf"}, false, true, outputClosed},
      {{"--help"}, false, true, outputClosed},
      {{"--version"}, false, true, outputClosed},
      {{"-", "out.txt"}, true, false, inputClosed},
      {{"--layout", "-"}, true, false, inputClosed},
      {{}, true, false, inputClosed},
      {{}, false, true, outputClosed},
  };
  for (const auto& c : cases) {
    RunFolder folder;
    folder.Write("t.dbf", SampleTable(3).Bytes());
    folder.Write("keys.txt", "t.dbf\nout.txt\n");
    const int keys = OpenIn(folder, "keys.txt", O_RDONLY);
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    const std::string label = c.arguments.empty() ? "(dialogue)" : c.arguments[0];
    Child child = Child::Start(folder, c.arguments, c.inputClosed ? -1 : keys,
                               c.outputClosed ? -1 : err, err);
    const auto exit = child.Wait(kLimit);
    close(keys);
    close(err);
    ASSERT_TRUE(exit.has_value()) << label;
    EXPECT_EQ(exit->code, 1) << label;
    EXPECT_EQ(folder.Read("err.txt"), c.error) << label;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"err.txt", "keys.txt", "t.dbf"})) << label;
  }
}

// Without standard error the conversion still runs; its messages are dropped.
TEST(CommandLineStreams, AClosedStandardErrorDropsTheMessagesOnly) {
  RunFolder folder;
  const DbfTable table = SampleTable(3);
  folder.Write("t.dbf", table.Bytes());
  const int in = OpenIn(folder, "t.dbf", O_RDONLY);
  Child good = Child::Start(folder, {"t.dbf", "out.txt"}, in, in, -1);
  const auto converted = good.Wait(kLimit);
  Child failing = Child::Start(folder, {"missing.dbf", "other.txt"}, in, in, -1);
  const auto failed = failing.Wait(kLimit);
  close(in);
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(converted->code, 0);
  EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->code, 1);
}

// The two ends of zorbel's signal pipe, read from /proc while it waits to open a FIFO; its
// standard streams are files, so these are its only pipes. SIGTERM then ends the open.
std::vector<int> SignalPipeFds(const RunFolder& folder, int in, int err) {
  const std::string fifo = folder.PathOf("wait.fifo");
  if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  Child child = Child::Start(folder, {"wait.fifo", "wait.txt"}, in, err, err);
  std::vector<int> fds;
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (fds.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
    if (child.State() != 'S') continue;
    fds.clear();
    const std::filesystem::path own = "/proc/" + std::to_string(child.pid) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(own, error)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (target.starts_with("pipe:")) fds.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  kill(child.pid, SIGTERM);
  const auto exit = child.Wait(kLimit);
  EXPECT_TRUE(exit.has_value() && exit->code == 128 + SIGTERM) << "the open was not ended";
  std::filesystem::remove(fifo);
  std::sort(fds.begin(), fds.end());
  return fds;
}

// Named as the table or the output, either end of its own signal pipe is refused before anything
// is opened, also with standard input closed (where the pipe once took descriptor 0).
TEST(CommandLineStreams, ItsOwnSignalPipeIsNoTableAndNoOutput) {
  const struct {
    std::string prefix;
    std::size_t end;            // 0 the reading end, 1 the writing end
    std::size_t tableOrOutput;  // which argument names it
    bool layout;
    bool inputClosed;
  } cases[] = {
      {"/proc/self/fd/", 0, 0, false, false}, {"/dev/fd/", 1, 0, false, false},
      {"/proc/self/fd/", 1, 1, false, false}, {"/dev/fd/", 0, 1, false, false},
      {"/proc/self/fd/", 0, 0, true, false},  {"/proc/self/fd/", 0, 0, false, true},
  };
  for (const auto& c : cases) {
    RunFolder folder;
    folder.Write("t.dbf", SampleTable(3).Bytes());
    folder.Write("out.txt", "kept\n");
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    const int in = c.inputClosed ? -1 : err;
    const std::vector<int> pipe = SignalPipeFds(folder, in, err);
    ASSERT_EQ(pipe.size(), 2u);
    ASSERT_EQ(ftruncate(err, 0), 0);
    const std::string named = c.prefix + std::to_string(pipe[c.end]);
    std::vector<std::string> arguments = {"t.dbf", "out.txt"};
    arguments[c.tableOrOutput] = named;
    if (c.layout) arguments = {"--layout", named};
    Child child = Child::Start(folder, arguments, in, err, err);
    const auto exit = child.Wait(kLimit);
    close(err);
    ASSERT_TRUE(exit.has_value()) << named << ": a hang";
    EXPECT_EQ(exit->code, 1) << named;
    EXPECT_EQ(folder.Read("err.txt"), "zorbel: " + named + ": a pipe of zorbel's own\n");
    EXPECT_EQ(folder.Read("out.txt"), "kept\n") << named;
  }
}

// A medium that takes nothing under --help or --version is told as other tools tell it.
TEST(CommandLineStreams, HelpToAFullMediumSaysSo) {
  for (const char* form : {"--help", "--version"}) {
    RunFolder folder;
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(folder, {form}, err, full, err);
    const auto exit = child.Wait(kLimit);
    close(full);
    close(err);
    ASSERT_TRUE(exit.has_value()) << form;
    EXPECT_EQ(exit->code, 1) << form;
    EXPECT_EQ(folder.Read("err.txt"), "zorbel: write error: No space left on device\n") << form;
  }
}

}  // namespace
}  // namespace zorbel::e2e
