// The real zorbel in batch use, asked to write into a descriptor it holds itself: its standard
// output (a file that receives the final screen), its standard input (the pipe of typed names)
// or one of its own pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;

// Records of 0x0F and 0x14 bytes: written into the signal pipe they would read as SIGTERM and
// SIGTSTP.
DbfTable SignalBytesTable() {
  DbfTable table;
  table.fields = {{"BYTES", 'C', 40}};
  for (int i = 0; i < 30; ++i)
    table.records.push_back(std::string(20, '\x0F') + std::string(20, '\x14'));
  return table;
}

// Whether the descriptor was opened non-blocking and close-on-exec, as zorbel opens its own
// pipes (HostSignals, PosixKeySource). The sanitizers' short-lived pipes, which also show in
// /proc, come from a plain pipe() with neither flag.
bool OpenedAsItsOwnPipe(const std::filesystem::path& fdinfo) {
  std::ifstream in(fdinfo);
  std::string word;
  while (in >> word) {
    if (word != "flags:") continue;
    std::string octal;
    in >> octal;
    const long flags = std::stol(octal, nullptr, 8);
    return (flags & O_NONBLOCK) != 0 && (flags & O_CLOEXEC) != 0;
  }
  return false;  // gone meanwhile
}

// zorbel with its names from a pipe and its standard output a file in the folder. The pipe
// stays open until Type, so that the program's own descriptors can be looked at first. An
// existing screen file may be kept: the screen is then appended after its bytes.
class BatchOnPipe {
 public:
  explicit BatchOnPipe(const RunFolder& folder, std::string screenName = "screen.txt",
                       bool keepScreenFile = false)
      : folder_(folder),
        screenName_(std::move(screenName)),
        kept_(keepScreenFile ? folder.Read(screenName_).size() : 0) {
    int names[2];
    if (pipe2(names, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int out =
        open(folder.PathOf(screenName_).c_str(),
             O_WRONLY | O_CREAT | O_CLOEXEC | (keepScreenFile ? O_APPEND : O_TRUNC), 0644);
    const int err =
        open(folder.PathOf("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) throw std::runtime_error("opening the streams failed");
    const std::string directory = folder.path().string();
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      setsid();
      dup2(names[0], STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      // Only the three streams are inherited: every pipe above them is the program's own.
      close_range(3, ~0U, 0);
      if (chdir(directory.c_str()) != 0) _exit(126);
      char* argv[] = {const_cast<char*>(ZORBEL_BINARY), nullptr};
      execve(argv[0], argv, environ);
      _exit(127);
    }
    close(names[0]);
    close(out);
    close(err);
    names_ = names[1];
  }
  ~BatchOnPipe() {
    if (names_ >= 0) close(names_);
    if (!exit_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  BatchOnPipe(const BatchOnPipe&) = delete;
  BatchOnPipe& operator=(const BatchOnPipe&) = delete;

  // The program's descriptors above 2 that are pipes it opened itself, once there are at least
  // `count` of them; fewer when the guard runs out.
  std::vector<int> OwnPipes(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{10};
    const std::filesystem::path process = "/proc/" + std::to_string(child_);
    const std::filesystem::path fds = process / "fd";
    std::vector<int> pipes;
    while (std::chrono::steady_clock::now() < deadline) {
      pipes.clear();
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const int fd = std::stoi(entry.path().filename().string());
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (fd > 2 && target.rfind("pipe:", 0) == 0 &&
            OpenedAsItsOwnPipe(process / "fdinfo" / entry.path().filename())) {
          pipes.push_back(fd);
        }
      }
      if (pipes.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    return pipes;
  }

  // Writes the lines and ends the input, then waits (bounded) for the end.
  std::optional<ExitSeen> TypeAndWait(const std::string& lines) {
    const ssize_t written = write(names_, lines.data(), lines.size());
    EXPECT_EQ(written, static_cast<ssize_t>(lines.size()));
    close(names_);
    names_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        exit_ = ExitSeenFromStatus(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    return exit_;
  }

  // What the run wrote to its standard output, after the bytes the file kept.
  std::string Screen() const { return folder_.Read(screenName_).substr(kept_); }

 private:
  const RunFolder& folder_;
  std::string screenName_;
  std::size_t kept_;
  pid_t child_ = -1;
  int names_ = -1;
  std::optional<ExitSeen> exit_;
};

// The refusal is the retry message; the input then ends at the table prompt (status 1), and the
// screen reaches standard output whole, its first line the banner.
void ExpectRefusedAndScreenIntact(BatchOnPipe& run, const std::string& outputName) {
  const auto exit = run.TypeAndWait("table.dbf\n" + outputName + "\n");
  ASSERT_TRUE(exit.has_value()) << outputName << ": the run did not end";
  EXPECT_TRUE(exit->exited) << outputName << ": ended by signal " << exit->signal;
  EXPECT_EQ(exit->code, 1) << outputName;
  const std::vector<std::string> lines = LinesOf(run.Screen());
  ASSERT_GE(lines.size(), 11u) << outputName << "\n" << run.Screen();
  EXPECT_EQ(lines[0], std::string(62, ' ') + "ZORBEL 1.0 2026") << outputName;
  EXPECT_EQ(lines[8], "   " + std::string(kOutputPrompt) + outputName);
  EXPECT_EQ(lines[10], Trimmed(std::string(21, ' ') + std::string(kRetryMessage))) << outputName;
  EXPECT_EQ(lines.back(), "Press Ctrl/C to cancel") << outputName;
  EXPECT_EQ(run.Screen().find('\x0F'), std::string::npos)
      << outputName << ": records in the screen";
}

TEST(OwnDescriptors, StandardOutputAsAFileIsNoOutputChannel) {
  RunFolder folder;
  folder.Write("table.dbf", SignalBytesTable().Bytes());
  for (const std::string name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    BatchOnPipe run(folder);
    ExpectRefusedAndScreenIntact(run, name);
  }
}

// A standard output that is a regular file is held for output only: typed as the table it is
// read, typed as the output it is refused and keeps its bytes. It holds a table here, and
// the screen is appended after it.
TEST(OwnDescriptors, StandardOutputAsAFileMayBeTheTableButNotTheOutput) {
  RunFolder folder;
  const DbfTable table = SignalBytesTable();
  folder.Write("table.dbf", table.Bytes());
  {
    folder.Write("screen.dbf", table.Bytes());
    BatchOnPipe run(folder, "screen.dbf", true);
    const auto exit = run.TypeAndWait("screen.dbf\nout.txt\n");
    ASSERT_TRUE(exit.has_value()) << "the run did not end";
    EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal;
    EXPECT_EQ(exit->code, 0) << run.Screen();
    EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText());
  }
  folder.Write("screen.dbf", table.Bytes());
  BatchOnPipe run(folder, "screen.dbf", true);
  ExpectRefusedAndScreenIntact(run, "screen.dbf");
  EXPECT_EQ(folder.Read("screen.dbf").substr(0, table.Bytes().size()), table.Bytes());
}

// The names arrive through that pipe: records written into it would be typed as keys.
TEST(OwnDescriptors, StandardInputAsAPipeIsNoChannel) {
  RunFolder folder;
  folder.Write("table.dbf", SignalBytesTable().Bytes());
  for (const std::string name : {"/dev/stdin", "/proc/self/fd/0", "/dev/fd/0"}) {
    BatchOnPipe run(folder);
    ExpectRefusedAndScreenIntact(run, name);
  }
}

TEST(OwnDescriptors, ItsOwnPipesAreNoOutputChannel) {
  RunFolder folder;
  folder.Write("table.dbf", SignalBytesTable().Bytes());
  // The signal pipe and the keyboard thread's wake pipe, both ends of each.
  const std::vector<int> pipes = BatchOnPipe(folder).OwnPipes(4);
  ASSERT_GE(pipes.size(), 4u);
  for (const int fd : pipes) {
    BatchOnPipe run(folder);
    ASSERT_EQ(run.OwnPipes(4), pipes);
    ExpectRefusedAndScreenIntact(run, "/proc/self/fd/" + std::to_string(fd));
  }
  BatchOnPipe run(folder);
  ExpectRefusedAndScreenIntact(run, "/dev/fd/" + std::to_string(pipes.front()));
}

}  // namespace
}  // namespace zorbel::e2e
