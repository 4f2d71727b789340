#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/ChannelTable.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/ChannelReads.h"
#include "support/FaultyFiles.h"

namespace zorbel {
namespace {

constexpr int kIn = ChannelTable::kInput;
constexpr int kOut = ChannelTable::kOutput;

// Bytes 0-250 over and over: every value, 0x1A included, at shifting places.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class ChannelReadTest : public ChannelFixture {
 protected:
  // The bytes as a file on channel 1.
  ChannelTable& OpenInput(const std::string& bytes) {
    WriteWholeFile(PathOf("in.dbf"), bytes);
    table_ = std::make_unique<ChannelTable>(host_);
    table_->OpenChannel("in.dbf", 1, kIn);
    return *table_;
  }

  int ReadError(int count) {
    return RunErrorOf([&] { ReadBytes(*table_, count, 1); });
  }

  FaultyFiles host_;
  std::unique_ptr<ChannelTable> table_;
};

TEST_F(ChannelReadTest, AnEmptyFileIsAtItsEndAtOnce) {
  ChannelTable& table = OpenInput("");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
  EXPECT_EQ(ReadBytes(table, 0, 1), "");
}

TEST_F(ChannelReadTest, WithoutAMarkerTheDataEndAtThePhysicalEnd) {
  ChannelTable& table = OpenInput("ABC");
  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  EXPECT_EQ(ReadBytes(table, 3, 1), "ABC");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
}

TEST_F(ChannelReadTest, ReadsDeliverTheMarkerAsData) {
  const std::string bytes = std::string("\x1A\x01\x1A\x00\x1A", 5) + "AB\x1A\r\n";
  ChannelTable& table = OpenInput(bytes);
  EXPECT_EQ(ReadBytes(table, 1, 1), "\x1A");
  EXPECT_EQ(ReadBytes(table, 4, 1), std::string("\x01\x1A\x00\x1A", 4));
  EXPECT_EQ(ReadBytes(table, 5, 1), "AB\x1A\r\n");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
}

TEST_F(ChannelReadTest, TheEndTestMeetingTheMarkerEndsTheDataForGood) {
  ChannelTable& table = OpenInput("AB\x1AXYZ");
  EXPECT_EQ(ReadBytes(table, 2, 1), "AB");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
  EXPECT_EQ(ReadError(3), 62);
  EXPECT_EQ(ReadBytes(table, 0, 1), "");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
}

TEST_F(ChannelReadTest, NothingBehindTheMarkerIsFetchedFromTheHost) {
  // The marker is the last byte of the first block; more blocks follow it.
  ChannelTable& table = OpenInput(std::string(511, 'a') + "\x1A" + std::string(1000, 'b'));
  EXPECT_EQ(ReadBytes(table, 511, 1), std::string(511, 'a'));
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(host_.reads.size(), 1u);
}

TEST_F(ChannelReadTest, TheEndIsForGoodEvenWhenTheFileGrows) {
  ChannelTable& table = OpenInput("AB");
  EXPECT_EQ(ReadBytes(table, 2, 1), "AB");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  std::ofstream(PathOf("in.dbf"), std::ios::binary | std::ios::app) << "CD";
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
}

TEST_F(ChannelReadTest, AShortReadConsumesWhatRemains) {
  ChannelTable& table = OpenInput("12345678");
  EXPECT_EQ(ReadBytes(table, 5, 1), "12345");
  EXPECT_EQ(ReadError(5), 62);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(ReadError(1), 62);
  EXPECT_EQ(ReadBytes(table, 0, 1), "");
}

TEST_F(ChannelReadTest, AnEndTestIsFollowedByTheByteItLookedAt) {
  std::string bytes = std::string(512, 'x') + "YZ";
  ChannelTable& table = OpenInput(bytes);
  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  EXPECT_EQ(ReadBytes(table, 1, 1), "x");
  EXPECT_EQ(ReadBytes(table, 511, 1), std::string(511, 'x'));
  // The buffer is exhausted: the test fetches the next block, the read takes from it.
  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  EXPECT_EQ(host_.reads.size(), 2u);
  EXPECT_EQ(ReadBytes(table, 1, 1), "Y");
  EXPECT_EQ(table.ChannelAtEnd(1), 0);
  EXPECT_EQ(ReadBytes(table, 1, 1), "Z");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
}

TEST_F(ChannelReadTest, BlocksAreReadBackExactlyWhateverTheCount) {
  const std::string bytes = Pattern(1500);
  for (const int count : {1, 7, 26, 511, 512, 513, 1500}) {
    ChannelTable& table = OpenInput(bytes);
    std::string back;
    while (back.size() + static_cast<size_t>(count) <= bytes.size()) {
      back += ReadBytes(table, count, 1);
    }
    const int rest = static_cast<int>(bytes.size() - back.size());
    back += ReadBytes(table, rest, 1);
    EXPECT_EQ(back, bytes) << count;
    EXPECT_EQ(table.ChannelAtEnd(1), -1) << count;
  }
}

TEST_F(ChannelReadTest, EachRefillIsOneReadOfUpTo512Bytes) {
  ChannelTable& table = OpenInput(std::string(1500, 'r'));
  for (int i = 0; i < 512; ++i)
    ReadBytes(table, 1, 1);
  EXPECT_EQ(host_.reads.size(), 1u);
  ReadBytes(table, 1, 1);
  EXPECT_EQ(host_.reads.size(), 2u);
  ReadBytes(table, 987, 1);
  EXPECT_EQ(host_.reads.size(), 3u);
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(host_.reads, (std::vector<size_t>{512, 512, 512, 512}));
}

// Within the buffer, or at the start of a refill, the bytes are a view of it and the spill is
// not touched; across a refill they come through the spill, whose room is reused.
TEST_F(ChannelReadTest, AViewCopiesOnlyTheBytesThatCrossARefill) {
  const std::string bytes = Pattern(1500);
  ChannelTable& table = OpenInput(bytes);
  std::string spill = "left over from before";
  spill.reserve(200);
  const char* const room = spill.data();
  int throughSpill = 0;
  for (size_t at = 0; at + 100 <= 1500; at += 100) {
    const std::string_view record = table.ReadChannelBytes(100, 1, spill);
    EXPECT_EQ(record, bytes.substr(at, 100)) << at;
    const bool crosses = at % 512 != 0 && at / 512 != (at + 99) / 512;
    EXPECT_EQ(record.data() == spill.data(), crosses) << at;
    if (crosses) ++throughSpill;
    if (throughSpill == 0) {
      EXPECT_EQ(spill, "left over from before") << at;
    }
    EXPECT_EQ(spill.data(), room) << at;
  }
  EXPECT_EQ(throughSpill, 2);  // records at 500 and 1000
  EXPECT_EQ(table.ReadChannelBytes(0, 1, spill), "");
}

TEST_F(ChannelReadTest, AViewReadFollowsTheRulesOfTheCopyingOne) {
  ChannelTable& table = OpenInput("12345678");
  std::string spill;
  EXPECT_EQ(table.ReadChannelBytes(5, 1, spill), "12345");
  // 5 asked, 3 left: 62, those 3 are gone, and the spill holds nothing.
  spill = "stale";
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelBytes(5, 1, spill); }), 62);
  EXPECT_EQ(spill, "");
  EXPECT_EQ(table.ChannelAtEnd(1), -1);
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelBytes(-1, 1, spill); }), 5);
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelBytes(1, 9, spill); }), 52);
}

// A dBASE table whose header and records hold byte 26 wherever a figure allows it.
std::string TableWithByte26(int records) {
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = 126;  // last update: 2026-01-26
  header[2] = 1;
  header[3] = 26;
  header[4] = static_cast<char>(records);
  header[8] = 33;   // header length
  header[10] = 26;  // record length
  header += '\x0D';
  std::string table = header;
  for (int r = 0; r < records; ++r) {
    std::string record = " " + std::string(25, static_cast<char>('A' + r % 26));
    record[1 + r % 25] = 0x1A;
    table += record;
  }
  return table + "\x1A" + "JUNK BEHIND THE MARKER";
}

TEST_F(ChannelReadTest, ATableHoldingByte26IsReadWhole) {
  const int records = 26;
  const std::string bytes = TableWithByte26(records);
  ChannelTable& table = OpenInput(bytes);
  std::string header;
  for (int i = 0; i < 12; ++i)
    header += ReadBytes(table, 1, 1);
  EXPECT_EQ(header, bytes.substr(0, 12));
  for (int i = 12; i < 33; ++i)
    ReadBytes(table, 1, 1);

  int copied = 0;
  while (table.ChannelAtEnd(1) == 0) {
    const size_t at = 33 + static_cast<size_t>(copied) * 26;
    EXPECT_EQ(ReadBytes(table, 1, 1), " ");
    EXPECT_EQ(ReadBytes(table, 25, 1), bytes.substr(at + 1, 25)) << copied;
    ++copied;
  }
  EXPECT_EQ(copied, records);
  EXPECT_EQ(ReadError(1), 62);
}

// A byte at a time without a string: every byte as data (0x1A and 0 among them), a refill every
// 512 bytes, then 62 at the end, and the same checks of the channel as a read of one byte.
TEST_F(ChannelReadTest, OneByteReadsGiveTheDataAndTheErrorsOfOneByteStrings) {
  const std::string bytes = Pattern(1100);  // holds 0 and 26
  ChannelTable& table = OpenInput(bytes);
  table.OpenChannel("out.txt", 2, kOut);
  std::string back;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    back += static_cast<char>(table.ReadChannelByte(1));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(host_.reads.size(), 3u);
  for (const int number : {1, 2, 3, 0, 256}) {
    EXPECT_EQ(RunErrorOf([&] { table.ReadChannelByte(number); }),
              RunErrorOf([&] { ReadBytes(table, 1, number); }))
        << number;
  }
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelByte(1); }), 62);
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelByte(2); }), 62);
  EXPECT_EQ(RunErrorOf([&] { table.ReadChannelByte(3); }), 52);
}

TEST_F(ChannelReadTest, ReadingOperationsCheckTheChannelFirst) {
  ChannelTable& table = OpenInput("data");
  table.OpenChannel("out.txt", 2, kOut);
  const struct {
    int number;
    int count;
    int readError;
    int endError;
  } cases[] = {
      {3, 1, 52, 52}, {0, 1, 52, 52}, {256, 1, 52, 52}, {-1, 1, 52, 52}, {3, -1, 52, 52},
      {2, 1, 62, 54}, {2, 0, 62, 54}, {2, -1, 62, 54},  {1, -1, 5, 0},   {1, -32768, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunErrorOf([&] { ReadBytes(table, c.count, c.number); }), c.readError)
        << c.number << " " << c.count;
    EXPECT_EQ(RunErrorOf([&] { table.ChannelAtEnd(c.number); }), c.endError) << c.number;
  }
  EXPECT_EQ(ReadBytes(table, 4, 1), "data");
}

// The mapping is ChannelErrorsTest's; a read of a disk file hands the host's error over as a disk
// transfer's (EACCES: 75, where a device gives 57).
TEST_F(ChannelReadTest, AHostReadFailureIsADiskTransfersAndLeavesTheChannelOpen) {
  ChannelTable& table = OpenInput("data");
  host_.readError = EACCES;
  EXPECT_EQ(ReadError(1), 75);
  EXPECT_EQ(RunErrorOf([&] { table.ChannelAtEnd(1); }), 75);
  // The channel stays open and its data intact.
  host_.readError = 0;
  EXPECT_EQ(ReadBytes(table, 4, 1), "data");
}

}  // namespace
}  // namespace zorbel
