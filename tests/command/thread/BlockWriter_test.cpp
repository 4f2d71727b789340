#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "command/CommandConversion.h"
#include "command/LineWriter.h"
#include "command/NumberWords.h"
#include "command/TableFile.h"
#include "command/support/GatheringCommandHost.h"
#include "dialogue/support/DialogueFixture.h"
#include "host/PosixCommandHost.h"
#include "support/DbfTable.h"

// The command line's output to a regular file: full blocks are written on a thread of their
// own while the next ones fill. These tests also run under ThreadSanitizer.

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

class BlockWriterTest : public DialogueFixture {
 protected:
  int Convert(const std::string& table, const std::string& output, bool skipDeleted) {
    host_.errors.clear();
    return ConvertOnCommandLine({.table = table, .output = output, .skipDeleted = skipDeleted},
                                host_);
  }

  GatheringCommandHost host_;
};

// A table whose lines fill nine output blocks and part of a tenth: full blocks are written on
// the writer's thread while the next fill, and each block is filled again after its write.
constexpr int kRecordsOfNineBlocks = static_cast<int>(9 * kLineBlockSize / 20) + 7;

TEST_F(BlockWriterTest, LinesOfManyBlocksAreWrittenInOrder) {
  DbfTable table = SampleTable(kRecordsOfNineBlocks);
  table.deleted.assign(table.records.size(), false);
  for (std::size_t i = 0; i < table.deleted.size(); i += 3)
    table.deleted[i] = true;
  WriteFile("table.dbf", table.Bytes());
  for (const bool skipDeleted : {false, true}) {
    EXPECT_EQ(Convert("table.dbf", "out.txt", skipDeleted), 0) << host_.errors;
    std::string expected;
    for (std::size_t i = 0; i < table.records.size(); ++i)
      if (!(skipDeleted && table.deleted[i])) expected += table.records[i] + "\r\n";
    EXPECT_EQ(ReadFile("out.txt"), expected) << skipDeleted;
  }
}

// The host's files, but every write first waits a little: the conversion fills the ring's
// blocks faster than they are written, and must wait for each before filling it again.
class SlowFiles : public PosixFileSystem {
 public:
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    std::this_thread::sleep_for(std::chrono::milliseconds{3});
    return PosixFileSystem::Write(handle, bytes, count, kind);
  }
};

// Long records, so that a block fills in far less time than its write takes, also under the
// sanitizers: ten blocks of 32 lines, each line its own.
TEST_F(BlockWriterTest, ASlowWriterGetsEveryBlockWhole) {
  constexpr std::size_t kDataLength = 16000;
  DbfTable table;
  table.fields = {{"DATA", 'C', kDataLength}};
  for (std::size_t i = 0; i < 10 * kLineBlockSize / (kDataLength + 2); ++i) {
    std::string record = std::to_string(i);
    record.resize(kDataLength, static_cast<char>('a' + i % 26));
    table.records.push_back(record);
  }
  WriteFile("table.dbf", table.Bytes());
  SlowFiles files;
  host_.UseFiles(files);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host_), 0)
      << host_.errors;
  // Compared here rather than by EXPECT_EQ, whose report would diff megabytes of lines.
  const std::string written = ReadFile("out.txt");
  const std::string expected = table.ExpectedText();
  const auto differ =
      std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
  EXPECT_TRUE(written == expected)
      << "first difference at byte " << (differ.first - written.begin()) << " of " << written.size()
      << ", " << expected.size() << " expected";
}

// The host's files; the output's first write takes half its bytes, every later one fails.
class FailingFiles : public PosixFileSystem {
 public:
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    if (writes_++ == 0) return PosixFileSystem::Write(handle, bytes, count / 2, kind);
    return Failed<TransferResult>(EIO);
  }

 private:
  int writes_ = 0;
};

// A block that fails on the writer's thread is told once the next block is full or the table
// ends, also when the table then ends in a record cut short: the output failed first. The file
// keeps the whole lines written before the failure.
TEST_F(BlockWriterTest, FailedWriteOnTheThreadIsToldAndCutToWholeLines) {
  DbfTable table = SampleTable(kRecordsOfNineBlocks);
  DbfTable cutShort = SampleTable(static_cast<int>(kLineBlockSize / 20) + 9);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";
  const uint64_t whole = kLineBlockSize / 20 * 20 / 2 / 20;
  const std::string expected = "zorbel: out.txt: an input or output error of the device; " +
                               RecordsWord(whole) + " written\n";
  for (const DbfTable& t : {table, cutShort}) {
    WriteFile("table.dbf", t.Bytes());
    HostOver<FailingFiles> host;
    EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 1);
    EXPECT_EQ(host.errors, expected);
    std::string lines;
    for (uint64_t i = 0; i < whole; ++i)
      lines += t.records[i] + "\r\n";
    EXPECT_EQ(ReadFile("out.txt"), lines);
  }
}

// The real host of the command line, its files waking on its own signal pipe: the writer's
// thread writes the output while this one reads the table, fails on its record cut short and
// closes it. Nothing the two threads use is shared but the hand-over (ThreadSanitizer).
// The table fails just after the first block was handed over, while the thread writes it.
TEST_F(BlockWriterTest, RealHostWritesOnItsThreadWhileTheTableFails) {
  constexpr int kRecords = static_cast<int>(kLineBlockSize / 20) + 9;
  DbfTable table = SampleTable(kRecords);
  table.endMarker = false;
  table.trailing = " Partial";
  WriteFile("table.dbf", table.Bytes());
  PosixCommandHost host;
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 1);
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(kRecords).ExpectedText());
}

}  // namespace
}  // namespace zorbel
