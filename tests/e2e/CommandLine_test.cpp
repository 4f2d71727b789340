// The real zorbel's command-line forms where the host matters: exit statuses, standard input
// and output as "-", stop signals, a closed standard output, the file size limit, the progress
// line on a terminal's standard error, and the JSON layout read by a JSON parser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommandChild.h"
#include "ZorbelSession.h"
#include "support/DbfTable.h"
#include "support/ShellOutput.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;
using testing::ShellOutput;

const std::string kTryHelp = "Try 'zorbel --help'.\n";

ZORBEL_SUITE_ON_EACH_BUILD(CommandLineUsage);
ZORBEL_SUITE_ON_EACH_BUILD(CommandLineConversion);
ZORBEL_SUITE_ON_EACH_BUILD(CommandLineLayout);
ZORBEL_SUITE_ON_EACH_BUILD(CommandLineProgress);

TEST_P(CommandLineUsage, StatusTwoTheHintAndNothingOpened) {
  const struct {
    std::vector<std::string> arguments;
    std::string what;
  } cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--versions"}, "unknown option '--versions'"},
      {{"--l", "table.dbf"}, "option '--l' is ambiguous: --line-end or --layout"},
      {{"--line-end=cr", "table.dbf", "out.txt"}, "--line-end takes crlf, lf or none, not 'cr'"},
      {{"table.dbf", "out.txt", "--bad"}, "unknown option '--bad'"},
      {{"table.dbf"}, "the output is missing after 'table.dbf'"},
      {{"table.dbf", "out.txt", "more.txt"},
       "a conversion takes a table and an output, not 3 names"},
      {{"--layout", "-q", "table.dbf"}, "--layout takes no -q"},
      {{"--json", "table.dbf", "out.txt"}, "--json goes with --layout"},
      {{"--layout", "--csv", "table.dbf", "table.dbf"}, "--csv takes one table, not 2 names"},
      // The host's iconv does not know the name.
      {{"--layout", "--code-page=NO-SUCH-CODE", "table.dbf"},
       "--code-page takes a code page number or a name iconv knows, not 'NO-SUCH-CODE'"},
      {{"--layout", "--copybook", "table.dbf", "table.dbf"},
       "--copybook takes one table, not 2 names"},
      {{"--copybook", "table.dbf", "out.txt"}, "--copybook goes with --layout"},
  };
  for (const auto& c : cases) {
    RunFolder folder;
    folder.Write("table.dbf", SampleTable(2).Bytes());
    const BatchRun run = RunWithoutTerminal(folder, "", c.arguments);
    ASSERT_TRUE(run.exit.has_value()) << c.what;
    EXPECT_EQ(run.exit->code, 2) << c.what;
    EXPECT_EQ(run.standardError, "zorbel: " + c.what + "\n" + kTryHelp);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"batch.stderr", "batch.stdin",
                                                        "batch.stdout", "table.dbf"}))
        << c.what;
  }
}

TEST_P(CommandLineConversion, DashReadsStandardInputAndWritesStandardOutput) {
  DbfTable table = SampleTable(500);
  table.records[7][3] = '\x1A';  // a marker inside a record is data
  const std::string expected = table.ExpectedText();
  {
    RunFolder folder;
    const BatchRun run = RunWithoutTerminal(folder, table.Bytes(), {"-", "-"});
    ASSERT_TRUE(run.exit.has_value());
    EXPECT_EQ(run.exit->code, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, expected);
    EXPECT_EQ(run.standardError, "");
  }
  {
    RunFolder folder;
    const BatchRun run = RunWithoutTerminal(folder, table.Bytes(), {"-", "out.txt"});
    EXPECT_EQ(run.exit->code, 0) << run.standardError;
    EXPECT_EQ(folder.Read("out.txt"), expected);
  }
  {
    RunFolder folder;
    folder.Write("t.dbf", table.Bytes());
    const BatchRun run = RunWithoutTerminal(folder, "", {"t.dbf", "-"});
    EXPECT_EQ(run.exit->code, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, expected);
  }
}

TEST_P(CommandLineConversion, StandardOutputThatIsTheTableIsRefusedUntouched) {
  RunFolder folder;
  const std::string bytes = SampleTable(3).Bytes();
  folder.Write("t.dbf", bytes);
  const int in = OpenIn(folder, "t.dbf", O_RDONLY);
  const int out = OpenIn(folder, "t.dbf", O_WRONLY | O_APPEND);
  const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
  for (const char* table : {"t.dbf", "-"}) {
    Child child = Child::Start(Binary(), folder, {table, "-"}, in, out, err);
    const auto exit = child.Wait();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1) << table;
  }
  close(in);
  close(out);
  close(err);
  EXPECT_EQ(folder.Read("t.dbf"), bytes);
  EXPECT_EQ(folder.Read("err.txt"),
            "zorbel: standard output: the output is the table itself\n"
            "zorbel: standard output: the output is the table itself\n");
}

// A table fed through a pipe: zorbel waits in its read when the signal comes, and ends after
// the last whole record with every converted line in the file; so does every signal that ends a
// program by default.
TEST_P(CommandLineConversion, StopSignalsEndAfterAWholeRecord) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN}) {
    RunFolder folder;
    DbfTable table = SampleTable(10);
    table.endMarker = false;
    const std::string bytes = table.Bytes();
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(Binary(), folder, {"-", "out.txt"}, pipeFds[0], err, err);
    // Ten records and half of the eleventh.
    EXPECT_TRUE(WriteAllTo(pipeFds[1], bytes + " Half of"));

    // Waits until the pipe is empty and zorbel sleeps in its read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
    int waiting = 1;
    while (std::chrono::steady_clock::now() < deadline) {
      ioctl(pipeFds[0], FIONREAD, &waiting);
      if (waiting == 0 && child.State() == 'S') break;
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    EXPECT_EQ(waiting, 0) << "zorbel did not read the table";
    kill(child.pid, signal);
    const auto exit = child.Wait(std::chrono::seconds{20});
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(err);
    ASSERT_TRUE(exit.has_value()) << signal;
    EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
    EXPECT_EQ(exit->code, 128 + signal);
    EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText()) << signal;
    EXPECT_EQ(folder.Read("err.txt"), "") << signal;
  }
}

// Everything a pipe holds until its writer has gone, or as much as comes within the limit.
std::string DrainPipe(int fd, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string taken;
  char buffer[1 << 16];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    taken.append(buffer, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(std::chrono::milliseconds{1});  // a reader slower than zorbel
  }
  return taken;
}

// Standard output is a pipe that is full when the signal comes, zorbel waiting to write. A
// reader that drains it afterwards gets whole lines only; one that stalls gets what the pipe
// took, and a message says the last line is cut short.
TEST_P(CommandLineConversion, StopSignalsEndAWriteThatWaitsAfterAWholeLine) {
  for (const bool drained : {true, false}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      RunFolder folder;
      const DbfTable table = SampleTable(20000);  // 400,000 bytes of lines, more than a pipe holds
      folder.Write("t.dbf", table.Bytes());
      int pipeFds[2];
      ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
      const int in = OpenIn(folder, "t.dbf", O_RDONLY);
      const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
      Child child = Child::Start(Binary(), folder, {"t.dbf", "-"}, in, pipeFds[1], err);
      close(pipeFds[1]);

      // Waits until the pipe is full and zorbel sleeps in its wait to write.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
      int held = 0;
      while (std::chrono::steady_clock::now() < deadline) {
        ioctl(pipeFds[0], FIONREAD, &held);
        if (held >= 65536 && child.State() == 'S') break;
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
      }
      EXPECT_GE(held, 65536) << "zorbel did not fill the pipe";
      kill(child.pid, signal);
      std::string taken;
      if (drained) taken = DrainPipe(pipeFds[0], std::chrono::seconds{20});
      const auto exit = child.Wait(std::chrono::seconds{20});
      if (!drained) taken = DrainPipe(pipeFds[0], std::chrono::seconds{2});
      close(pipeFds[0]);
      close(in);
      close(err);
      ASSERT_TRUE(exit.has_value()) << signal;
      EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
      EXPECT_EQ(exit->code, 128 + signal);
      ASSERT_GE(taken.size(), 65536u);
      EXPECT_EQ(taken, table.ExpectedText().substr(0, taken.size()));
      if (drained) {
        EXPECT_EQ(taken.size() % 20, 0u) << "a line torn by signal " << signal;
        EXPECT_EQ(folder.Read("err.txt"), "") << signal;
      } else {
        EXPECT_EQ(folder.Read("err.txt"),
                  "zorbel: standard output: the last line is cut short: nothing more was taken "
                  "within a second of the stop\n")
            << signal;
      }
    }
  }
}

TEST_P(CommandLineConversion, ClosedStandardOutputEndsQuietly) {
  RunFolder folder;
  folder.Write("t.dbf", SampleTable(3000).Bytes());
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  close(pipeFds[0]);  // the reader has gone before anything is written
  const int in = OpenIn(folder, "t.dbf", O_RDONLY);
  const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
  Child child = Child::Start(Binary(), folder, {"t.dbf", "-"}, in, pipeFds[1], err);
  const auto exit = child.Wait();
  close(pipeFds[1]);
  close(in);
  close(err);
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->code, 128 + SIGPIPE);
  EXPECT_EQ(folder.Read("err.txt"), "");
}

// A count as zorbel's messages write it: a comma every three digits.
std::string Grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

// A named FIFO whose reader goes away after reading a little: zorbel ends as a filter does,
// with SIGPIPE's status, and says so with the lines the FIFO took, since nothing else would
// tell the user who named it.
TEST_P(CommandLineConversion, AFifoWhoseReaderGoesAwayIsTold) {
  RunFolder folder;
  folder.Write("t.dbf", SampleTable(20000).Bytes());  // 400,000 bytes, more than a pipe holds
  const std::string fifo = folder.PathOf("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Not waiting for a writer, so that zorbel's open finds its reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int in = OpenIn(folder, "t.dbf", O_RDONLY);
  const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
  Child child = Child::Start(Binary(), folder, {"t.dbf", "out.fifo"}, in, err, err);

  // A little read, then until zorbel sleeps on the pipe that holds the rest of what it took.
  std::size_t taken = 0;
  char little[1000];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
  while (taken < sizeof little && std::chrono::steady_clock::now() < deadline) {
    const ssize_t got = read(reader, little + taken, sizeof little - taken);
    if (got > 0) taken += static_cast<std::size_t>(got);
    std::this_thread::sleep_for(std::chrono::milliseconds{1});
  }
  int held = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    int now = 0;
    ioctl(reader, FIONREAD, &now);
    if (now > 0 && now == held && child.State() == 'S') break;
    held = now;
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
  }
  ASSERT_EQ(taken, sizeof little) << "zorbel wrote nothing to the FIFO";
  ASSERT_GT(held, 0) << "zorbel never waited on the FIFO";
  close(reader);
  const auto exit = child.Wait();
  close(in);
  close(err);
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited) << "killed by " << exit->signal;
  EXPECT_EQ(exit->code, 128 + SIGPIPE);
  const std::size_t lines = (taken + static_cast<std::size_t>(held)) / 20;
  EXPECT_EQ(folder.Read("err.txt"),
            "zorbel: out.fifo: the reader went away; " + Grouped(lines) + " records written\n");
}

// The file size limit fills the medium in the middle of a line: the file is cut back to its
// last whole line, and the message counts the lines. Standard output that is a file is cut
// back as a named output is.
// The file size limit stops the file as a full medium would; it is told as what it is.
TEST_P(CommandLineConversion, SizeLimitKeepsTheWholeLinesAndCountsThem) {
  for (const std::string output : {"out.txt", "-"}) {
    RunFolder folder;
    const DbfTable table = SampleTable(10000);  // lines of 20 bytes
    folder.Write("t.dbf", table.Bytes());
    const int in = OpenIn(folder, "t.dbf", O_RDONLY);
    const int out = OpenIn(folder, "out.txt", O_WRONLY | O_CREAT | O_TRUNC);
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(Binary(), folder, {"t.dbf", output}, in, out, err, 100010);
    const auto exit = child.Wait();
    close(in);
    close(out);
    close(err);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1);
    const std::string shown = output == "-" ? "standard output" : output;
    EXPECT_EQ(folder.Read("err.txt"),
              "zorbel: " + shown + ": file too large; 5,000 records written\n");
    EXPECT_EQ(folder.Read("out.txt"), table.ExpectedText().substr(0, 100000)) << output;
  }
}

// Standard output is an existing file, positioned inside it, and the size limit stops the
// lines: the file keeps its length where zorbel's lines stayed inside it, and only what
// zorbel wrote past its former end is cut back to the last whole line.
TEST_P(CommandLineConversion, SizeLimitNeverCutsAFileBelowItsFormerLength) {
  const DbfTable table = SampleTable(10000);  // lines of 20 bytes
  const std::string lines = table.ExpectedText();
  constexpr rlim_t kLimit = 2048;      // ulimit -f 2
  constexpr std::size_t kFrom = 1000;  // 52 whole lines and 8 bytes fit below the limit
  const struct {
    std::size_t formerLength;
    std::size_t lengthAfter;
  } cases[] = {
      {3000, 3000},  // the limit stops it well inside the file
      {2045, 2045},  // inside, past the last whole line
      {1500, 2040},  // past the former end: back to the last whole line
      {2040, 2040},
  };
  for (const auto& c : cases) {
    RunFolder folder;
    folder.Write("t.dbf", table.Bytes());
    std::string former;
    for (std::size_t i = 0; i < c.formerLength; ++i)
      former += static_cast<char>('a' + i % 26);
    folder.Write("out.txt", former);
    const int in = OpenIn(folder, "t.dbf", O_RDONLY);
    const int out = OpenIn(folder, "out.txt", O_WRONLY);
    ASSERT_EQ(lseek(out, kFrom, SEEK_SET), static_cast<off_t>(kFrom));
    const int err = OpenIn(folder, "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Child child = Child::Start(Binary(), folder, {"t.dbf", "-"}, in, out, err, kLimit);
    const auto exit = child.Wait();
    close(in);
    close(out);
    close(err);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1) << c.formerLength;
    EXPECT_EQ(folder.Read("err.txt"),
              "zorbel: standard output: file too large; 52 records written\n")
        << c.formerLength;
    // What zorbel wrote lies from 1,000 up to the limit; before and after it what was there.
    std::string expected = former.substr(0, kFrom) + lines.substr(0, kLimit - kFrom);
    if (former.size() > kLimit) expected += former.substr(kLimit);
    expected.resize(c.lengthAfter);
    EXPECT_EQ(folder.Read("out.txt"), expected) << c.formerLength;
  }
}

// With the flag each line begins with its record's flag byte, deleted records skipped or not,
// whatever ends the lines; the layout of the same options says where: read by its columns and
// its length, the lines give back every record's flag and fields.
TEST_P(CommandLineConversion, WithFlagTheLinesBeginWhereTheLayoutSays) {
  DbfTable table = SampleTable(6);
  table.deleted = {true, false, false, true, false, true};
  const struct {
    std::string option;
    std::string bytes;
  } ends[] = {{"crlf", "\r\n"}, {"lf", "\n"}, {"none", ""}};
  for (const auto& end : ends) {
    for (const bool skip : {false, true}) {
      const std::string label = end.option + (skip ? " --skip-deleted" : "");
      RunFolder folder;
      folder.Write("t.dbf", table.Bytes());
      std::vector<std::string> options = {"--with-flag", "--line-end=" + end.option};
      std::vector<std::string> conversion = options;
      if (skip) conversion.push_back("--skip-deleted");
      conversion.insert(conversion.end(), {"t.dbf", "out.txt"});
      ASSERT_TRUE(EndedWithStatus(RunWithoutTerminal(folder, "", conversion), 0)) << label;
      std::string expected;
      std::vector<std::size_t> kept;
      for (std::size_t i = 0; i < table.records.size(); ++i) {
        if (skip && table.deleted[i]) continue;
        kept.push_back(i);
        expected += (table.deleted[i] ? "*" : " ") + table.records[i] + end.bytes;
      }
      const std::string lines = folder.Read("out.txt");
      EXPECT_EQ(lines, expected) << label;

      std::vector<std::string> layout = {"--layout", "--csv"};
      layout.insert(layout.end(), options.begin(), options.end());
      layout.push_back("t.dbf");
      const BatchRun schema = RunWithoutTerminal(folder, "", layout);
      ASSERT_TRUE(EndedWithStatus(schema, 0)) << label;
      struct Column {
        std::string name;
        std::size_t start, length;
      };
      std::vector<Column> columns;
      std::size_t lineLength = end.bytes.size();
      for (const std::string& row : LinesOf(schema.standardOutput)) {
        std::vector<std::string> cells;
        std::istringstream in(row);
        for (std::string cell; std::getline(in, cell, ',');)
          cells.push_back(cell);
        ASSERT_EQ(cells.size(), 5u) << row;
        if (cells[0] == "column") continue;
        columns.push_back({cells[0], std::stoul(cells[1]), std::stoul(cells[2])});
        lineLength += columns.back().length;
      }
      ASSERT_EQ(columns.size(), 3u) << schema.standardOutput;
      EXPECT_EQ(columns[0].name, "_DELETED");
      ASSERT_EQ(lines.size(), kept.size() * lineLength) << label;
      for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::string line = lines.substr(k * lineLength, lineLength);
        const std::string& record = table.records[kept[k]];
        const std::string fields[] = {table.deleted[kept[k]] ? "*" : " ", record.substr(0, 10),
                                      record.substr(10, 8)};
        for (std::size_t f = 0; f < 3; ++f) {
          EXPECT_EQ(line.substr(columns[f].start - 1, columns[f].length), fields[f])
              << label << ": line " << k << ", " << columns[f].name;
        }
      }
    }
  }
}

TEST_P(CommandLineLayout, JsonReadsBackThroughAJsonParser) {
  RunFolder folder;
  DbfTable table;
  table.languageDriver = 0x57;
  table.fields = {{"QUOTE\"\\", 'C', 3}, {"CAF\xC9", 'N', 5, 2}};
  table.recordLengthField = 10;  // one byte more than the fields: a warning
  const std::string name = "odd \"name\"\\\x01\xFF.dbf";
  folder.Write(name, table.Bytes());
  const BatchRun run = RunWithoutTerminal(folder, "", {"--layout", "--json", name});
  ASSERT_TRUE(run.exit.has_value());
  EXPECT_EQ(run.exit->code, 0);
  const std::string warning =
      "the field lengths add up to 8, but a record holds 9 bytes after its flag";
  EXPECT_EQ(run.standardError, "zorbel: " + name + ": warning: " + warning + "\n");

  folder.Write("layout.json", run.standardOutput);
  const std::string command =
      "python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin), "
      "sort_keys=True))' < " +
      folder.PathOf("layout.json");
  FILE* parser = popen(command.c_str(), "r");
  ASSERT_NE(parser, nullptr);
  std::string parsed;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, parser)) > 0;)
    parsed.append(chunk, n);
  EXPECT_EQ(pclose(parser), 0) << run.standardOutput;
  EXPECT_EQ(parsed,
            "{\"codePage\": 1252, \"codePageFrom\": \"language-driver\", \"encoding\": "
            "\"CP1252\", \"fields\": ["
            "{\"decimals\": 0, \"first\": 1, \"hidden\": false, \"last\": 3, \"length\": 3, "
            "\"name\": \"QUOTE\\\"\\\\\", \"note\": null, \"type\": \"C\"}, "
            "{\"decimals\": 2, \"first\": 4, \"hidden\": false, \"last\": 8, \"length\": 5, "
            "\"name\": \"CAF\\u00c9\", \"note\": null, \"type\": \"N\"}], "
            "\"headerLength\": 97, \"lastUpdate\": \"2026-12-22\", \"lineEnd\": \"crlf\", "
            "\"lineLength\": 9, \"memoFile\": null, \"recordLength\": 10, "
            "\"records\": 0, \"table\": \"odd \\\"name\\\"\\\\\\u0001\\ufffd.dbf\", "
            "\"version\": \"dBASE III\", \"versionByte\": 3, \"warnings\": [\"" +
                warning + "\"]}\n");
}

// The receiver's round trip: the converted file through iconv, from the encoding the JSON names,
// and csvkit's in2csv with the CSV schema as it is.
TEST_P(CommandLineLayout, CsvkitLoadsTheConvertedFileWithTheSchema) {
  ASSERT_EQ(ShellOutput("command -v in2csv").second, 0)
      << "in2csv is not installed: it is in the Debian package csvkit, which make test installs "
         "(scripts/install-test-deps)";
  RunFolder folder;
  DbfTable table;
  table.languageDriver = 0x03;
  table.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 8}, {"PRICE", 'N', 7, 2}, {"A,\"B\"", 'C', 3}};
  table.records = {"Alice     Paris      3.50abc", "Bob       K\xF6ln      12.00  d",
                   "Carol, Jr.Rome       0.75   "};
  folder.Write("t.dbf", table.Bytes());
  const BatchRun conversion = RunWithoutTerminal(folder, "", {"t.dbf", "out.txt"});
  ASSERT_TRUE(conversion.exit.has_value());
  ASSERT_EQ(conversion.exit->code, 0) << conversion.standardError;
  for (const auto& [form, file] :
       {std::pair<std::string, std::string>{"--csv", "schema.csv"}, {"--json", "layout.json"}}) {
    const BatchRun layout = RunWithoutTerminal(folder, "", {"--layout", form, "t.dbf"});
    ASSERT_TRUE(layout.exit.has_value());
    ASSERT_EQ(layout.exit->code, 0) << layout.standardError;
    folder.Write(file, layout.standardOutput);
  }
  const std::string in = "cd '" + folder.PathOf("") + "' && ";
  const auto [loaded, status] = ShellOutput(
      in +
      "iconv -f \"$(python3 -c 'import json,sys; print(json.load(sys.stdin)[\"encoding\"])' "
      "< layout.json)\" -t UTF-8 out.txt > out.utf8.txt && "
      "in2csv -I -f fixed -s schema.csv out.utf8.txt");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(loaded,
            "NAME,CITY,PRICE,\"A,\"\"B\"\"\"\n"
            "Alice,Paris,3.50,abc\n"
            "Bob,Köln,12.00,d\n"
            "\"Carol, Jr.\",Rome,0.75,\n");
}

TEST_P(CommandLineLayout, FailureAndStatus) {
  RunFolder folder;
  folder.Write("short.dbf", SampleTable(1).HeaderBytes().substr(0, 20));
  const BatchRun run = RunWithoutTerminal(folder, "", {"--layout", "short.dbf"});
  ASSERT_TRUE(run.exit.has_value());
  EXPECT_EQ(run.exit->code, 1);
  EXPECT_EQ(run.standardError,
            "zorbel: short.dbf: the table ends inside its header (at byte 20 of its 97)\n");
  EXPECT_EQ(run.standardOutput, "");
}

// Whatever fails, --json prints one JSON value a parser reads: the object of a single table
// read, otherwise the array of the objects of the tables read, empty when none was.
TEST_P(CommandLineLayout, JsonIsOneValueWhicheverTablesFail) {
  const struct {
    std::vector<std::string> tables;
    int status;
    std::string parsed;  // the value's type and its table or length
  } cases[] = {
      {{"good.dbf"}, 0, "dict good.dbf"},       {{"short.dbf"}, 1, "list 0"},
      {{"missing.dbf"}, 1, "list 0"},           {{"short.dbf", "missing.dbf"}, 1, "list 0"},
      {{"short.dbf", "good.dbf"}, 1, "list 1"}, {{"good.dbf", "good.dbf"}, 0, "list 2"},
  };
  for (const auto& c : cases) {
    RunFolder folder;
    folder.Write("good.dbf", SampleTable(1).Bytes());
    folder.Write("short.dbf", SampleTable(1).HeaderBytes().substr(0, 20));
    std::vector<std::string> arguments = {"--layout", "--json"};
    arguments.insert(arguments.end(), c.tables.begin(), c.tables.end());
    const BatchRun run = RunWithoutTerminal(folder, "", arguments);
    ASSERT_TRUE(run.exit.has_value()) << c.parsed;
    EXPECT_EQ(run.exit->code, c.status) << c.parsed;
    folder.Write("layout.json", run.standardOutput);
    const auto [parsed, status] = ShellOutput(
        "python3 -c 'import json,sys; v=json.load(sys.stdin); "
        "print(type(v).__name__, v[\"table\"] if isinstance(v, dict) else len(v))' < " +
        folder.PathOf("layout.json"));
    EXPECT_EQ(status, 0) << c.tables[0] << ": " << run.standardOutput;
    EXPECT_EQ(parsed, c.parsed + "\n") << c.tables[0];
  }
}

// On a terminal's standard error the progress line comes and goes, and the summary stays.
TEST_P(CommandLineProgress, ShownOnATerminalThenReplacedByTheSummary) {
  for (const bool quiet : {false, true}) {
    RunFolder folder;
    const std::string fifo = folder.PathOf("table.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    DbfTable table = SampleTable(5000);
    table.deleted = std::vector<bool>(5000, false);
    table.deleted[3] = true;
    const std::string bytes = table.Bytes();

    // Opened for reading and writing, so that the harness's open of the reading end does not
    // wait for a writer; closing it ends the table.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    PtyLaunch launch = ZorbelIn(folder);
    launch.arguments = quiet ? std::vector<std::string>{"-q", "--skip-deleted", "-", "out.txt"}
                             : std::vector<std::string>{"--skip-deleted", "-", "out.txt"};
    launch.standardInputFile = fifo;
    PtyScreen screen(launch);
    // Half the table, a pause longer than the tenth of a second between rewrites, the rest.
    const std::size_t half = bytes.size() / 2;
    EXPECT_TRUE(WriteAllTo(writer, std::string_view(bytes).substr(0, half)));
    std::this_thread::sleep_for(std::chrono::milliseconds{300});
    EXPECT_TRUE(WriteAllTo(writer, std::string_view(bytes).substr(half)));
    close(writer);

    const auto exit = screen.WaitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(folder.Read("out.txt").size(), 4999u * 20);
    if (quiet) {
      EXPECT_EQ(screen.Output(), "");
      continue;
    }
    EXPECT_NE(screen.Output().find(" of 5,000 records, "), std::string::npos) << screen.Output();
    EXPECT_EQ(Row(screen, 1),
              "4,999 records written, 1 marked deleted skipped; line 18 bytes + CR LF");
    EXPECT_EQ(Row(screen, 2), "");
  }
}

}  // namespace
}  // namespace zorbel::e2e
