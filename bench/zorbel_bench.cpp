// Converts a generated table with the real binary, twice: with standard input and output
// redirected (the copy alone), and on a pseudo-terminal of 80 x 25 (the copy with its screen).
// Prints wall time, CPU time, peak resident size and terminal bytes per record.
//
//   zorbel_bench [records [record-length]]

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/DbfTable.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunResult {
  double seconds = 0;
  rusage usage{};
  int status = 0;
  std::size_t terminalBytes = 0;
};

// Record i of the generated table: its number, then blanks.
std::string RecordData(int i, int recordLength) {
  std::string record(static_cast<std::size_t>(recordLength - 1), ' ');
  const std::string number = std::to_string(i);
  record.replace(0, std::min(number.size(), record.size()), number, 0, record.size());
  return record;
}

// Written record by record, so that the bench holds no copy of the table: the peak resident
// size of a forked child then is the program's own.
void WriteTable(const fs::path& path, int records, int recordLength) {
  zorbel::testing::DbfTable table;
  table.fields = {{"DATA", 'C', static_cast<uint8_t>(std::min(recordLength - 1, 254))}};
  table.recordLengthField = static_cast<uint16_t>(recordLength);
  table.recordCountField = static_cast<uint32_t>(records);
  table.endMarker = false;
  std::ofstream out(path, std::ios::binary);
  out << table.Bytes();
  for (int i = 0; i < records; ++i)
    out << ' ' << RecordData(i, recordLength);
  out << '\x1A';
}

bool HoldsExpectedLines(const fs::path& path, int records, int recordLength) {
  std::ifstream in(path, std::ios::binary);
  std::string line(static_cast<std::size_t>(recordLength + 1), '\0');
  for (int i = 0; i < records; ++i) {
    if (!in.read(line.data(), static_cast<std::streamsize>(line.size()))) return false;
    if (line != RecordData(i, recordLength) + "\r\n") return false;
  }
  return in.peek() == std::ifstream::traits_type::eof();
}

RunResult Finish(pid_t child, Clock::time_point start, std::size_t terminalBytes) {
  RunResult result;
  wait4(child, &result.status, 0, &result.usage);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.terminalBytes = terminalBytes;
  return result;
}

RunResult RunRedirected(const fs::path& folder) {
  const fs::path answers = folder / "answers.txt";
  std::ofstream(answers) << "table.dbf\nout.txt\n";
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int in = open("answers.txt", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execl(ZORBEL_BINARY, "zorbel", static_cast<char*>(nullptr));
    _exit(127);
  }
  return Finish(child, start, 0);
}

RunResult RunOnTerminal(const fs::path& folder) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execl(ZORBEL_BINARY, "zorbel", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Typed only once the first prompt shows: before that the terminal is not yet in raw mode.
  // Unchanged blanks are never sent, so the search is for a word without one.
  std::string shown;
  std::size_t bytes = 0;
  bool typed = false;
  char buffer[65536];
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    if (poll(&watch, 1, 30000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has exited
    bytes += static_cast<std::size_t>(got);
    if (!typed) {
      shown.append(buffer, static_cast<std::size_t>(got));
      if (shown.find("convert:") != std::string::npos) {
        const std::string keys = "table.dbf\rout.txt\r";
        typed = write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
      }
    }
  }
  close(master);
  return Finish(child, start, bytes);
}

void Report(const char* name, const RunResult& run, int records) {
  const double cpu = run.usage.ru_utime.tv_sec + run.usage.ru_utime.tv_usec / 1e6 +
                     run.usage.ru_stime.tv_sec + run.usage.ru_stime.tv_usec / 1e6;
  std::printf("%-11s %8.3f s wall %8.3f s cpu %8.0f records/s  peak %6ld KiB", name, run.seconds,
              cpu, records / run.seconds, run.usage.ru_maxrss);
  if (run.terminalBytes > 0) {
    std::printf("  %.1f terminal bytes/record", static_cast<double>(run.terminalBytes) / records);
  }
  std::printf("  exit %d\n", WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1);
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int recordLength = argc > 2 ? std::atoi(argv[2]) : 120;
  if (records < 1 || recordLength < 2 || recordLength > 32768) {
    std::fprintf(stderr, "usage: zorbel_bench [records [record-length 2-32768]]\n");
    return 2;
  }

  char folderName[] = "/tmp/zorbel-bench-XXXXXX";
  if (mkdtemp(folderName) == nullptr) return 1;
  const fs::path folder = folderName;
  WriteTable(folder / "table.dbf", records, recordLength);
  std::printf("%d records of %d bytes (%.1f MiB)\n", records, recordLength,
              static_cast<double>(fs::file_size(folder / "table.dbf")) / (1 << 20));

  int failures = 0;
  auto check = [&](const char* name, const RunResult& run) {
    Report(name, run, records);
    if (!HoldsExpectedLines(folder / "out.txt", records, recordLength)) {
      std::printf("%s: the output file does not hold the expected lines\n", name);
      ++failures;
    }
    fs::remove(folder / "out.txt");
  };
  check("redirected", RunRedirected(folder));
  check("terminal", RunOnTerminal(folder));
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}
