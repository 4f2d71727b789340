// Times the real zorbel against references in the same run, on tables generated in a temporary
// folder, and checks every output byte for byte:
//   batch     zorbel, standard input and output redirected   against  dd bs=512
//   terminal  zorbel on a pseudo-terminal drained as fast     against  zorbel_terminal_reference
//             as it comes                                               on a pseudo-terminal
//   command   zorbel TABLE OUTPUT (two tables)                against  cp
// Each timed pair runs several times, the two alternating, each run writing a new output file
// (an existing one is removed first, so that no run waits for an earlier one's data to reach the
// disk); a pair shorter than a second runs more often, up to 60 times. The table shows the runs
// and the medians. Reads and
// writes are system calls per record (from /proc/PID/io); terminal writes per record are the
// terminal run's writes less the batch run's and less the dialogue's own (measured on a table
// without records). Peak resident size is the largest of zorbel's runs.
//
//   zorbel_bench [--runs N] [--zorbel PATH]      PATH: another build to time, by default this one

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/DbfTable.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  long peakKiB = 0;
  long reads = 0;   // read system calls
  long writes = 0;  // write system calls
  int status = -1;
};

struct Table {
  long records;
  int recordLength;  // the record-length field: the flag byte and the data
};

// Record i: its number, then blanks.
std::string RecordData(long i, int recordLength) {
  std::string record(static_cast<std::size_t>(recordLength - 1), ' ');
  const std::string number = std::to_string(i);
  record.replace(0, std::min(number.size(), record.size()), number, 0, record.size());
  return record;
}

// Written record by record, so that the bench stays small: a forked child's peak resident size
// then is the program's own.
void WriteTable(const fs::path& path, const Table& table) {
  zorbel::testing::DbfTable header;
  header.fields = {{"DATA", 'C', static_cast<uint8_t>(std::min(table.recordLength - 1, 254))}};
  header.recordLengthField = static_cast<uint16_t>(table.recordLength);
  header.recordCountField = static_cast<uint32_t>(table.records);
  header.endMarker = false;
  std::ofstream out(path, std::ios::binary);
  out << header.Bytes();
  for (long i = 0; i < table.records; ++i)
    out << ' ' << RecordData(i, table.recordLength);
  out << '\x1A';
}

bool HoldsExpectedLines(const fs::path& path, const Table& table) {
  std::ifstream in(path, std::ios::binary);
  std::string line(static_cast<std::size_t>(table.recordLength + 1), '\0');
  for (long i = 0; i < table.records; ++i) {
    if (!in.read(line.data(), static_cast<std::streamsize>(line.size()))) return false;
    if (line != RecordData(i, table.recordLength) + "\r\n") return false;
  }
  return in.peek() == std::ifstream::traits_type::eof();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

long IoField(const std::string& io, const char* name) {
  const std::size_t at = io.find(name);
  return at == std::string::npos ? -1 : std::atol(io.c_str() + at + std::strlen(name));
}

// Waits for the child to end, reads its system call counts while it is a zombie, then reaps it.
Run Finish(pid_t child, Clock::time_point start) {
  Run run;
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string io = ReadFile("/proc/" + std::to_string(child) + "/io");
  run.reads = IoField(io, "syscr: ");
  run.writes = IoField(io, "syscw: ");
  rusage usage{};
  wait4(child, &run.status, 0, &usage);
  run.peakKiB = usage.ru_maxrss;
  return run;
}

// argv[0] is the program; standard input and output as given (-1: inherited).
Run RunRedirected(const fs::path& folder, const std::vector<std::string>& argv, const char* input,
                  const char* output) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (input != nullptr) dup2(open(input, O_RDONLY), STDIN_FILENO);
    if (output != nullptr) dup2(open(output, O_WRONLY), STDOUT_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  return Finish(child, start);
}

// On an 80 x 25 pseudo-terminal that the bench drains as fast as it comes. `answer` is typed
// once the terminal shows `prompt` (zorbel's raw mode is set by then). Everything the terminal
// received goes to `capture` when one is given.
Run RunOnTerminal(const fs::path& folder, const std::vector<std::string>& argv,
                  const std::string& prompt, const std::string& answer, const fs::path* capture) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execv(args[0], args.data());
    _exit(127);
  }
  std::FILE* captured = capture ? std::fopen(capture->c_str(), "wb") : nullptr;
  std::string shown;
  bool typed = prompt.empty();
  // zorbel asks the terminal for its device attributes at start, as a real terminal answers
  // within a moment; a silent one would make it wait out its bound on every run.
  constexpr std::size_t kOpeningBytes = 4096;
  std::string opening;
  bool answered = false;
  char buffer[65536];
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    if (poll(&watch, 1, 60000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has exited
    // The query comes first: the rest of the output is not kept, so that the bench stays small
    // (a child forked later would count a large bench as its own peak).
    if (!answered && opening.size() < kOpeningBytes) {
      opening.append(buffer, std::min(static_cast<std::size_t>(got), kOpeningBytes));
      if (opening.find("\x1b[c") != std::string::npos) {
        constexpr std::string_view kVt220 = "\x1b[?62;c";
        answered = write(master, kVt220.data(), kVt220.size()) > 0;
      }
    }
    if (captured) std::fwrite(buffer, 1, static_cast<std::size_t>(got), captured);
    if (!typed) {
      shown.append(buffer, static_cast<std::size_t>(got));
      if (shown.find(prompt) != std::string::npos) {
        typed = write(master, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      }
    }
  }
  if (captured) std::fclose(captured);
  close(master);
  return Finish(child, start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measured {
  std::vector<Run> zorbel;
  std::vector<double> reference;
};

// Alternates zorbel and the reference at least `runs` times each, and until the pairs took
// about kPairSeconds times `runs`, so that a short case is not decided by a few start-ups.
Measured Alternate(int runs, const std::function<Run()>& zorbel,
                   const std::function<Run()>& reference) {
  constexpr double kPairSeconds = 1.0;
  constexpr int kMostRuns = 60;
  Measured measured;
  double spent = 0;
  for (int i = 0; i < runs || (spent < kPairSeconds * runs && i < kMostRuns); ++i) {
    measured.zorbel.push_back(zorbel());
    measured.reference.push_back(reference().seconds);
    spent += measured.zorbel.back().seconds + measured.reference.back();
  }
  return measured;
}

// A run that writes `output` anew.
std::function<Run()> Fresh(const fs::path& output, std::function<Run()> run) {
  return [output, run = std::move(run)] {
    fs::remove(output);
    return run();
  };
}

struct Row {
  std::string name;
  std::string reference;
  Table table;
  std::size_t runs;
  double megabytes;
  double zorbelSeconds;
  double referenceSeconds;
  double readsPerRecord;
  double writesPerRecord;
  std::optional<double> terminalWritesPerRecord;
  long peakKiB;
  bool outputsMatch;
  double target;
};

Row Summarise(const std::string& name, const std::string& reference, const Table& table,
              double megabytes, const Measured& measured, bool outputsMatch, double target) {
  std::vector<double> seconds;
  long peak = 0;
  for (const Run& run : measured.zorbel) {
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakKiB);
    outputsMatch = outputsMatch && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  }
  const Run& last = measured.zorbel.back();
  const double records = static_cast<double>(table.records);
  return {name,
          reference,
          table,
          measured.zorbel.size(),
          megabytes,
          Median(seconds),
          Median(measured.reference),
          last.reads / records,
          last.writes / records,
          std::nullopt,
          peak,
          outputsMatch,
          target};
}

void PrintRows(const std::vector<Row>& rows) {
  std::printf("\n%-9s %-11s %9s %6s %4s %8s %8s %6s %6s %6s %9s %10s %7s %s\n", "case", "reference",
              "records", "MB", "runs", "zorbel s", "ref s", "ratio", "rd/rec", "wr/rec",
              "tty wr/rec", "peak KiB", "output", "target");
  for (const Row& row : rows) {
    const double ratio = row.zorbelSeconds / row.referenceSeconds;
    char terminal[16] = "-";
    if (row.terminalWritesPerRecord) {
      std::snprintf(terminal, sizeof terminal, "%.3f", *row.terminalWritesPerRecord);
    }
    const bool met = ratio <= row.target && row.peakKiB < 8 * 1024 &&
                     (!row.terminalWritesPerRecord || *row.terminalWritesPerRecord < 1.01);
    std::printf(
        "%-9s %-11s %9ld %6.1f %4zu %8.3f %8.3f %6.2f %6.3f %6.3f %10s %9ld %7s <=%.2f %s\n",
        row.name.c_str(), row.reference.c_str(), row.table.records, row.megabytes, row.runs,
        row.zorbelSeconds, row.referenceSeconds, ratio, row.readsPerRecord, row.writesPerRecord,
        terminal, row.peakKiB, row.outputsMatch ? "same" : "WRONG", row.target,
        met ? "met" : "missed");
  }
}

// zorbel converts without the dialogue once its --help names the form.
bool HasCommandLineConversion(const fs::path& folder, const std::string& zorbel) {
  const fs::path help = folder / "help.txt";
  std::ofstream(help).close();
  RunRedirected(folder, {zorbel, "--help"}, nullptr, help.c_str());
  return ReadFile(help).find("TABLE OUTPUT") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string zorbel = ZORBEL_BINARY;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (option == "--zorbel" && i + 1 < argc) {
      zorbel = argv[++i];
    } else {
      usage = true;
    }
  }
  if (usage || runs < 1) {
    std::fprintf(stderr, "usage: zorbel_bench [--runs N] [--zorbel PATH]\n");
    return 2;
  }

  char folderName[] = "/tmp/zorbel-bench-XXXXXX";
  if (mkdtemp(folderName) == nullptr) return 1;
  const fs::path folder = folderName;
  const fs::path tablePath = folder / "table.dbf";
  const fs::path out = folder / "out.txt";
  const fs::path referenceOut = folder / "reference.txt";
  std::ofstream(folder / "answers.txt") << "table.dbf\nout.txt\n";
  const std::vector<std::string> dialogue{zorbel};
  const std::vector<std::string> dd{"/bin/dd", "if=table.dbf", "of=reference.txt", "bs=512",
                                    "status=none"};
  const std::vector<std::string> loop{TERMINAL_REFERENCE, "table.dbf", "reference.txt"};
  const std::string prompt = "convert:";  // unchanged blanks are never sent: a word without one
  const std::string keys = "table.dbf\rout.txt\r";

  std::printf("zorbel %s, at least %d runs each, medians\n", zorbel.c_str(), runs);
  // The dialogue's own terminal writes, from a table without records, are not the copy's.
  WriteTable(tablePath, {0, 100});
  const long dialogueWrites = RunOnTerminal(folder, dialogue, prompt, keys, nullptr).writes -
                              RunRedirected(folder, dialogue, "answers.txt", "/dev/null").writes;
  std::vector<Row> rows;
  const Table tables[] = {{1'000'000, 100}, {20'000, 4'000}, {100, 32'767}};
  for (const Table& table : tables) {
    WriteTable(tablePath, table);
    const double megabytes = static_cast<double>(fs::file_size(tablePath)) / 1e6;
    std::printf("table: %ld records of %d bytes, %.1f MB\n", table.records, table.recordLength,
                megabytes);
    std::fflush(stdout);

    // Batch: the first run of each is the output check.
    const auto batch =
        Fresh(out, [&] { return RunRedirected(folder, dialogue, "answers.txt", "/dev/null"); });
    const auto copy =
        Fresh(referenceOut, [&] { return RunRedirected(folder, dd, nullptr, nullptr); });
    batch();
    bool match = HoldsExpectedLines(out, table);
    copy();
    match = match && fs::file_size(referenceOut) == fs::file_size(tablePath);
    const Measured batchRuns = Alternate(runs, batch, copy);
    rows.push_back(Summarise("batch", "dd bs=512", table, megabytes, batchRuns, match, 1.15));

    // Terminal: both captured once; the reference's counter bytes must appear in zorbel's
    // output exactly as they stand.
    const fs::path zorbelShown = folder / "zorbel.tty";
    const fs::path referenceShown = folder / "reference.tty";
    RunOnTerminal(folder, dialogue, prompt, keys, &zorbelShown);
    match = HoldsExpectedLines(out, table);
    RunOnTerminal(folder, loop, "", "", &referenceShown);
    match = match && HoldsExpectedLines(referenceOut, table);
    {
      const std::string shown = ReadFile(zorbelShown);
      const std::string counter = ReadFile(referenceShown);
      match = match && !counter.empty() && shown.find(counter) != std::string::npos;
    }
    fs::remove(zorbelShown);
    fs::remove(referenceShown);
    const Measured terminalRuns = Alternate(
        runs, Fresh(out, [&] { return RunOnTerminal(folder, dialogue, prompt, keys, nullptr); }),
        Fresh(referenceOut, [&] { return RunOnTerminal(folder, loop, "", "", nullptr); }));
    Row row = Summarise("terminal", "loop", table, megabytes, terminalRuns, match, 1.15);
    row.terminalWritesPerRecord =
        static_cast<double>(terminalRuns.zorbel.back().writes - batchRuns.zorbel.back().writes -
                            dialogueWrites) /
        static_cast<double>(table.records);
    rows.push_back(row);
    fs::remove(out);
    fs::remove(referenceOut);
  }

  // Command line: zorbel TABLE OUTPUT against cp, once zorbel has the form; long records and
  // short ones, where the cost per record shows.
  if (HasCommandLineConversion(folder, zorbel)) {
    for (const Table table : {Table{2'000'000, 100}, Table{5'000'000, 19}}) {
      WriteTable(tablePath, table);
      const double megabytes = static_cast<double>(fs::file_size(tablePath)) / 1e6;
      std::printf("table: %ld records of %d bytes, %.1f MB\n", table.records, table.recordLength,
                  megabytes);
      std::fflush(stdout);
      const auto convert = Fresh(out, [&] {
        return RunRedirected(folder, {zorbel, "table.dbf", "out.txt"}, nullptr, nullptr);
      });
      const auto copy = Fresh(referenceOut, [&] {
        return RunRedirected(folder, {"/bin/cp", "table.dbf", "reference.txt"}, nullptr, nullptr);
      });
      convert();
      bool match = HoldsExpectedLines(out, table);
      copy();
      match = match && fs::file_size(referenceOut) == fs::file_size(tablePath);
      rows.push_back(
          Summarise("command", "cp", table, megabytes, Alternate(runs, convert, copy), match, 1.5));
      fs::remove(out);
      fs::remove(referenceOut);
    }
  } else {
    std::printf("command: skipped, this zorbel has no command-line conversion\n");
  }
  fs::remove_all(folder);

  PrintRows(rows);
  const bool allMatch =
      std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.outputsMatch; });
  return allMatch ? 0 : 1;
}
