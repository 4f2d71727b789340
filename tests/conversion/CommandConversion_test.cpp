#include "conversion/CommandConversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "conversion/TableFile.h"
#include "conversion/TableReader.h"
#include "conversion/support/ConversionFixture.h"
#include "conversion/support/ConversionTables.h"
#include "conversion/support/GatheringCommandHost.h"
#include "host/HostMappings.h"
#include "support/DbfTable.h"
#include "support/StandInHostFiles.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

// The command line in this process, over the fixture's folder: standard error is gathered.
class CommandConversionTest : public ConversionFixture {
 protected:
  int Convert(const std::string& table, const std::string& output, bool skipDeleted = false,
              bool errorIsTerminal = false, bool quiet = false,
              std::size_t window = TableFile::kWindowSize) {
    host_.errors.clear();
    host_.errorIsTerminal = errorIsTerminal;
    const int status = ConvertOnCommandLine({.table = table,
                                             .output = output,
                                             .quiet = quiet,
                                             .skipDeleted = skipDeleted,
                                             .window = window},
                                            host_);
    errors_ = host_.errors;
    return status;
  }

  GatheringCommandHost host_;
  std::string errors_;
};

struct SameBytesCase {
  const char* name;
  std::string table;
};

void PrintTo(const SameBytesCase& c, std::ostream* out) {
  *out << c.name;
}

// Two records of the given length, each of its own byte.
DbfTable RecordsOfLength(uint16_t length) {
  DbfTable table;
  table.fields = {{"DATA", 'C', static_cast<uint16_t>(length - 1)}};
  table.records = {std::string(length - 1u, 'a'), std::string(length - 1u, 'b')};
  return table;
}

std::vector<SameBytesCase> SameBytesCases() {
  std::vector<SameBytesCase> cases;
  auto add = [&cases](const char* name, const DbfTable& table) {
    cases.push_back({name, table.Bytes()});
  };
  add("ThreeRecords", SampleTable(3));
  DbfTable deleted = SampleTable(4);
  deleted.deleted = {true, false, true, true};
  add("DeletedRecordsAreCopied", deleted);
  DbfTable flagOnly;
  flagOnly.recordLengthField = 1;
  flagOnly.records = {"", "", ""};
  add("RecordLengthOne", flagOnly);
  add("HeaderLengthBelow12", testing::ShortHeaderLengthTable());
  DbfTable wideCount = SampleTable(2);
  wideCount.recordCountField = 0xFFFFFFFF;
  add("CountDoesNotLimitTheCopy", wideCount);
  DbfTable markerThenMore = SampleTable(2);
  markerThenMore.trailing = " Trailing  bytes    " + std::string(40, 'x');
  add("NothingAfterTheMarker", markerThenMore);
  DbfTable noMarker = SampleTable(3);
  noMarker.endMarker = false;
  add("PhysicalEndWithoutMarker", noMarker);
  add("Byte26InHeaderAndRecords", testing::Byte26Table());
  add("Count282HoldsByte26", testing::Count282Table());
  add("NoRecords", SampleTable(0));
  // More than one of the command line's blocks, so that records straddle its refills.
  add("SeveralBlocks", SampleTable(60000));

  DbfTable cutShort = SampleTable(3);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";
  add("RecordCutShort", cutShort);
  DbfTable zeroLength = SampleTable(2);
  zeroLength.recordLengthField = 0;
  add("RecordLengthZero", zeroLength);
  DbfTable tooLong = SampleTable(1);
  tooLong.recordLengthField = 32770;
  add("RecordLengthAbove32768", tooLong);
  // The largest record that converts: its line holds 32,767 bytes. One more byte fails.
  add("RecordLength32768", RecordsOfLength(32768));
  add("RecordLength32769", RecordsOfLength(32769));
  const std::string header = SampleTable(2).HeaderBytes();
  cases.push_back({"EndsInsideTheFigures", header.substr(0, 7)});
  cases.push_back({"EndsInsideTheHeaderSkip", header.substr(0, 40)});
  return cases;
}

class SameBytesTest : public CommandConversionTest,
                      public ::testing::WithParamInterface<SameBytesCase> {};

// Whatever the table, the command line writes the file the dialogue writes, and fails where
// the dialogue fails.
TEST_P(SameBytesTest, WritesTheDialoguesFile) {
  WriteFile("table.dbf", GetParam().table);
  TypeLine("table.dbf");
  TypeLine("dialogue.txt");
  const int dialogueStatus = Run();  // 1 when it failed and the typed input then ran out

  const int status = Convert("table.dbf", "command.txt");

  EXPECT_EQ(ReadFile("command.txt"), ReadFile("dialogue.txt"));
  EXPECT_EQ(status, dialogueStatus) << errors_;
  EXPECT_EQ(errors_.empty(), status == 0) << errors_;
}

INSTANTIATE_TEST_SUITE_P(Tables, SameBytesTest, ::testing::ValuesIn(SameBytesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Small windows, so that records cross their edges (1 and 64 bytes), and one of a record's
// length (19 bytes), so that each window begins at a flag and the marker at an edge; a table of
// many records in windows of a few pages.
std::vector<std::tuple<SameBytesCase, std::size_t>> WindowedCases() {
  std::vector<std::tuple<SameBytesCase, std::size_t>> cases;
  for (const SameBytesCase& table : SameBytesCases()) {
    if (std::string_view(table.name) == "SeveralBlocks") {
      cases.emplace_back(table, 3 * 4096 + 5);
      continue;
    }
    for (const std::size_t window : {1, 19, 64})
      cases.emplace_back(table, window);
  }
  return cases;
}

class WindowedTest : public CommandConversionTest,
                     public ::testing::WithParamInterface<std::tuple<SameBytesCase, std::size_t>> {
};

// Mapped in windows of any size, the table gives the lines, the failure and the status that
// reading it in blocks gives.
TEST_P(WindowedTest, SameAsReadInBlocks) {
  const auto& [table, window] = GetParam();
  WriteFile("table.dbf", table.table);
  for (const bool skipDeleted : {false, true}) {
    const int readStatus = Convert("table.dbf", "read.txt", skipDeleted, false, false, 0);
    const std::string readErrors = errors_;
    EXPECT_EQ(Convert("table.dbf", "mapped.txt", skipDeleted, false, false, window), readStatus);
    EXPECT_EQ(errors_, readErrors);
    EXPECT_EQ(ReadFile("mapped.txt"), ReadFile("read.txt")) << "skip deleted " << skipDeleted;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, WindowedTest, ::testing::ValuesIn(WindowedCases()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_Window" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The same edges with the expected bytes spelt out, and the table read through mappings all
// the way.
TEST_F(CommandConversionTest, WindowEdgesMeetRecordsMarkerAndCutShortRecord) {
  DbfTable marked = SampleTable(5);
  marked.trailing = std::string(30, 'x');
  DbfTable cutShort = SampleTable(3);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";
  for (const std::size_t window : {std::size_t{1}, std::size_t{19}, std::size_t{64}}) {
    WriteFile("table.dbf", marked.Bytes());
    EXPECT_EQ(Convert("table.dbf", "out.txt", false, false, false, window), 0) << errors_;
    EXPECT_EQ(ReadFile("out.txt"), marked.ExpectedText()) << window;

    TableFile file = OpenTableFile(folder_ + "/table.dbf", host_, window);
    TableReader reader(file);
    const TableHeader header = reader.ReadHeader();
    file.Know(header);
    reader.SkipToHeaderLength(header);
    std::vector<std::string> records;
    reader.ReadRecords([&](uint8_t, std::string_view data) { records.emplace_back(data); });
    EXPECT_EQ(records, marked.records) << window;
    EXPECT_TRUE(file.mapped()) << window;
    EXPECT_EQ(file.bytesTaken(), marked.Bytes().size() - marked.trailing.size() - 1) << window;

    WriteFile("table.dbf", cutShort.Bytes());
    EXPECT_EQ(Convert("table.dbf", "out.txt", false, false, false, window), 1);
    EXPECT_EQ(errors_,
              "zorbel: table.dbf: record 4 is cut short (8 of 19 bytes); 3 records written\n");
    EXPECT_EQ(ReadFile("out.txt"), SampleTable(3).ExpectedText()) << window;
  }
}

// The host's files, but the table's mapping loses its tail from `lossAt` on once a window
// reaches it: the flag rises, the bytes read as zeros, and the table's size is `lossAt` from
// then on, as a table cut short by another process under the mapping would be.
class LosingFiles : public HostFiles {
 public:
  LosingFiles(std::string table, uint64_t lossAt) : bytes_(std::move(table)), lossAt_(lossAt) {}

  Window Map(Handle handle, std::uint64_t offset, std::size_t count) override {
    if (offset + count > lossAt_ && !lost.load()) {
      std::fill(bytes_.begin() + static_cast<long>(lossAt_), bytes_.end(), '\0');
      lost.store(true);
    }
    mapped_ = handle;
    Window window;
    window.bytes = bytes_.data() + offset;
    window.count = count;
    window.cutShort = &lost;
    return window;
  }
  void Unmap(const Window&) override {}
  Looked FactsOfHandle(Handle handle) override {
    Looked looked = HostFiles::FactsOfHandle(handle);
    if (lost.load() && handle == mapped_) looked.facts.size = lossAt_;
    return looked;
  }

  std::atomic<bool> lost{false};

 private:
  std::string bytes_;
  uint64_t lossAt_;
  Handle mapped_ = -1;
};

class LosingHost : public GatheringCommandHost {
 public:
  LosingHost(std::string table, uint64_t lossAt) : losing(std::move(table), lossAt) {}
  FileSystem& Files() override { return losing; }
  LosingFiles losing;
};

struct LossCase {
  const char* name;
  uint64_t lossAt;
  int status;
  std::string message;
};

void PrintTo(const LossCase& c, std::ostream* out) {
  *out << c.name;
}

class TableLostUnderItsMappingTest : public CommandConversionTest,
                                     public ::testing::WithParamInterface<LossCase> {};

// Records of 19 bytes after a header of 97; windows of a byte, so that each window holds just
// the flag or the data asked for next, and the first to reach the loss is the one that finds it.
constexpr uint64_t RecordStart(uint64_t record) {
  return 97 + 19 * (record - 1);
}

// The loss found under the mapping ends the conversion as reading what is left of the table
// ends it: the same message, status and whole lines.
TEST_P(TableLostUnderItsMappingTest, EndsAsTheReadOfWhatIsLeft) {
  const LossCase& c = GetParam();
  const std::string table = SampleTable(5).Bytes();
  WriteFile("table.dbf", table.substr(0, c.lossAt));
  const int readStatus = Convert("table.dbf", "read.txt", false, false, false, 0);
  const std::string readErrors = errors_;

  WriteFile("table.dbf", table);
  LosingHost host(table, c.lossAt);
  const int status =
      ConvertOnCommandLine({.table = "table.dbf", .output = "mapped.txt", .window = 1}, host);

  EXPECT_TRUE(host.losing.lost.load());
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(host.errors, c.message);
  EXPECT_EQ(status, readStatus);
  EXPECT_EQ(host.errors, readErrors);
  EXPECT_EQ(ReadFile("mapped.txt"), ReadFile("read.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Losses, TableLostUnderItsMappingTest,
    ::testing::Values(
        LossCase{"AtARecordsStart", RecordStart(4), 0, ""},
        LossCase{"InsideARecord", RecordStart(4) + 5, 1,
                 "zorbel: table.dbf: record 4 is cut short (5 of 19 bytes); 3 records written\n"},
        LossCase{"InsideTheFirstRecord", RecordStart(1) + 1, 1,
                 "zorbel: table.dbf: record 1 is cut short (1 of 19 bytes)\n"},
        LossCase{"InsideTheHeaderSkip", 40, 1,
                 "zorbel: table.dbf: the table ends inside its header (at byte 40 of its 97)\n"},
        LossCase{"InsideTheFigures", 7, 1,
                 "zorbel: table.dbf: the table ends inside its header (at byte 7 of the 12 of "
                 "its figures)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host's files; right after the window numbered `cutAfter` is mapped, the real file is cut
// to `cutTo` bytes, so that the pages past it are lost under that window.
class CuttingFiles : public HostFiles {
 public:
  CuttingFiles(std::string path, int cutAfter, uint64_t cutTo)
      : path_(std::move(path)), cutAfter_(cutAfter), cutTo_(cutTo) {}

  Window Map(Handle handle, std::uint64_t offset, std::size_t count) override {
    const Window window = HostFiles::Map(handle, offset, count);
    if (++maps == cutAfter_) {
      const int writable = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      cut = writable >= 0 && ::ftruncate(writable, static_cast<off_t>(cutTo_)) == 0;
      if (writable >= 0) ::close(writable);
    }
    return window;
  }

  int maps = 0;
  bool cut = false;

 private:
  std::string path_;
  int cutAfter_;
  uint64_t cutTo_;
};

class CuttingHost : public GatheringCommandHost {
 public:
  CuttingHost(std::string path, int cutAfter, uint64_t cutTo)
      : cutting(std::move(path), cutAfter, cutTo) {}
  FileSystem& Files() override { return cutting; }
  CuttingFiles cutting;
};

// A real table cut at a page's start while its second window of two pages is mapped: the page
// touched past the cut would raise SIGBUS; the record it falls in is reported cut short, the
// records before it are the output's whole lines, as a read of the cut table gives them.
TEST_F(CommandConversionTest, RealTableCutBetweenTwoWindowsEndsAsItsRead) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const DbfTable table = SampleTable(static_cast<int>(5 * page / 19));
  const uint64_t cutTo = 3 * page;
  const uint64_t record = (cutTo - 97) / 19 + 1;
  const std::string expected = "zorbel: table.dbf: record " + WithThousands(record) +
                               " is cut short (" + std::to_string(cutTo - RecordStart(record)) +
                               " of 19 bytes); " + RecordsWord(record - 1) + " written\n";
  WriteFile("table.dbf", table.Bytes().substr(0, cutTo));
  EXPECT_EQ(Convert("table.dbf", "read.txt", false, false, false, 0), 1);
  EXPECT_EQ(errors_, expected);

  WriteFile("table.dbf", table.Bytes());
  MappingGuard guard;
  CuttingHost host(folder_ + "/table.dbf", 2, cutTo);
  const int status = ConvertOnCommandLine(
      {.table = "table.dbf", .output = "mapped.txt", .window = 2 * page}, host);
  EXPECT_TRUE(host.cutting.cut);
  EXPECT_EQ(host.cutting.maps, 2);
  EXPECT_TRUE(CutShortFlag().load());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.errors, expected);
  EXPECT_EQ(ReadFile("mapped.txt"), ReadFile("read.txt"));
  EXPECT_EQ(ReadFile("mapped.txt").size(), (record - 1) * 20);
}

// The host's files; the stop signal rises while the window numbered `stopAt` is mapped.
class StoppingFiles : public HostFiles {
 public:
  StoppingFiles(std::atomic<int>& stop, int stopAt) : stop_(stop), stopAt_(stopAt) {}

  Window Map(Handle handle, std::uint64_t offset, std::size_t count) override {
    if (++maps_ == stopAt_) stop_ = SIGTERM;
    return HostFiles::Map(handle, offset, count);
  }

 private:
  std::atomic<int>& stop_;
  int stopAt_;
  int maps_ = 0;
};

class StoppingHost : public GatheringCommandHost {
 public:
  explicit StoppingHost(int stopAt) : stopping(stop, stopAt) {}
  FileSystem& Files() override { return stopping; }
  StoppingFiles stopping;
};

// A stop signal caught in the middle of the table ends it before the next record, also where
// the following records lie whole in the bytes at hand. The first window of 200 bytes holds
// the header (97) and five records; the sixth, begun there, maps the second window, which
// raises the signal: six lines.
TEST_F(CommandConversionTest, StopSignalMidTableEndsBeforeTheNextRecord) {
  const DbfTable table = SampleTable(30);
  WriteFile("table.dbf", table.Bytes());
  StoppingHost host(2);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt", .window = 200}, host),
            128 + SIGTERM);
  std::string expected;
  for (int i = 0; i < 6; ++i)
    expected += table.records[static_cast<std::size_t>(i)] + "\r\n";
  EXPECT_EQ(ReadFile("out.txt"), expected);
  EXPECT_EQ(host.errors, "");
}

// Standard input is read where it stands, not mapped from the file's start.
TEST_F(CommandConversionTest, StandardInputIsReadFromItsPosition) {
  const std::string skipped = "not the table";
  WriteFile("table.dbf", skipped + SampleTable(3).Bytes());
  const int input = ::open((folder_ + "/table.dbf").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  ASSERT_EQ(::lseek(input, static_cast<off_t>(skipped.size()), SEEK_SET),
            static_cast<off_t>(skipped.size()));
  host_.standardInput = input;
  EXPECT_EQ(Convert("-", "out.txt"), 0) << errors_;
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(3).ExpectedText());
  ::close(input);
}

struct FailureCase {
  const char* name;
  std::string table;    // the table's bytes
  std::string message;  // the line on standard error
  std::string written;  // what the output holds afterwards
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<FailureCase> FailureCases() {
  DbfTable cutShort = SampleTable(3);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";  // a flag and seven of eighteen data bytes
  DbfTable zeroLength = SampleTable(2);
  zeroLength.recordLengthField = 0;
  DbfTable tooLong = SampleTable(1);
  tooLong.recordLengthField = 32770;
  DbfTable firstCut = SampleTable(0);
  firstCut.endMarker = false;
  firstCut.trailing = " x";
  const std::string header = SampleTable(2).HeaderBytes();
  return {
      {"RecordCutShort", cutShort.Bytes(),
       "zorbel: table.dbf: record 4 is cut short (8 of 19 bytes); 3 records written\n",
       SampleTable(3).ExpectedText()},
      {"FirstRecordCutShort", firstCut.Bytes(),
       "zorbel: table.dbf: record 1 is cut short (2 of 19 bytes)\n", ""},
      {"RecordLengthZero", zeroLength.Bytes(),
       "zorbel: table.dbf: the record length field is 0: a record holds at least its flag byte\n",
       ""},
      {"RecordLengthAbove32768", tooLong.Bytes(),
       "zorbel: table.dbf: the record length field is 32,770, above 32,768\n", ""},
      {"RecordLength32769", RecordsOfLength(32769).Bytes(),
       "zorbel: table.dbf: the record length field is 32,769, above 32,768\n", ""},
      {"EndsInsideTheFigures", header.substr(0, 7),
       "zorbel: table.dbf: the table ends inside its header (at byte 7 of the 12 of its "
       "figures)\n",
       ""},
      {"EndsInsideTheHeaderSkip", header.substr(0, 40),
       "zorbel: table.dbf: the table ends inside its header (at byte 40 of its 97)\n", ""},
  };
}

class CommandFailureTest : public CommandConversionTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommandFailureTest, OneLineStatusOneAndTheWholeLinesStay) {
  const FailureCase& c = GetParam();
  WriteFile("table.dbf", c.table);
  EXPECT_EQ(Convert("table.dbf", "out.txt"), 1);
  EXPECT_EQ(errors_, c.message);
  EXPECT_EQ(ReadFile("out.txt"), c.written);
}

INSTANTIATE_TEST_SUITE_P(Tables, CommandFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandConversionTest, MissingTableOpensNoOutput) {
  EXPECT_EQ(Convert("missing.dbf", "out.txt"), 1);
  EXPECT_EQ(errors_, "zorbel: missing.dbf: no such file\n");
  EXPECT_FALSE(Exists("out.txt"));
}

TEST_F(CommandConversionTest, DirectoryAsTableOrOutput) {
  std::filesystem::create_directory(folder_ + "/folder");
  WriteFile("table.dbf", SampleTable(1).Bytes());
  EXPECT_EQ(Convert("folder", "out.txt"), 1);
  EXPECT_EQ(errors_, "zorbel: folder: a directory\n");
  EXPECT_FALSE(Exists("out.txt"));
  EXPECT_EQ(Convert("table.dbf", "folder"), 1);
  EXPECT_EQ(errors_, "zorbel: folder: a directory\n");
}

TEST_F(CommandConversionTest, MissingFolderOfTheOutput) {
  WriteFile("table.dbf", SampleTable(1).Bytes());
  EXPECT_EQ(Convert("table.dbf", "nowhere/out.txt"), 1);
  EXPECT_EQ(errors_, "zorbel: nowhere/out.txt: no such file\n");
}

// The host refuses the table or the output, as it does a file without the permission.
TEST_F(CommandConversionTest, PermissionDenied) {
  WriteFile("table.dbf", SampleTable(1).Bytes());
  for (const std::string denied : {"table.dbf", "out.txt"}) {
    WriteFile("out.txt", "kept");
    testing::DenyingFiles files(denied);
    host_.UseFiles(files);
    EXPECT_EQ(Convert("table.dbf", "out.txt"), 1);
    EXPECT_EQ(errors_, "zorbel: " + denied + ": permission denied\n");
    EXPECT_EQ(ReadFile("out.txt"), "kept") << denied;
    host_.UseFiles(host_.files);
  }
}

TEST_F(CommandConversionTest, FullMediumIsNamed) {
  WriteFile("table.dbf", SampleTable(3).Bytes());
  EXPECT_EQ(Convert("table.dbf", "/dev/full"), 1);
  EXPECT_EQ(errors_, "zorbel: /dev/full: the medium is full\n");
}

// However the output names the table, the table is refused as output and left as it was.
TEST_F(CommandConversionTest, TheTableAsOutputIsRefusedUntouched) {
  const std::string table = SampleTable(3).Bytes();
  WriteFile("table.dbf", table);
  std::filesystem::create_directory(folder_ + "/sub");
  std::filesystem::create_symlink(folder_ + "/table.dbf", folder_ + "/link.txt");
  std::filesystem::create_hard_link(folder_ + "/table.dbf", folder_ + "/hard.txt");
  for (const std::string& output :
       std::vector<std::string>{"table.dbf", "./table.dbf", "sub/../table.dbf",
                                folder_ + "/table.dbf", "link.txt", "hard.txt"}) {
    EXPECT_EQ(Convert("table.dbf", output), 1) << output;
    EXPECT_EQ(errors_, "zorbel: " + output + ": the output is the table itself\n");
    EXPECT_EQ(ReadFile("table.dbf"), table) << output;
  }
}

// The output's name is made a link to the table after it was looked up, before its open: the
// open file is the table, refused untouched.
TEST_F(CommandConversionTest, TheTableIsRefusedWhenTheOutputsNameChangesHandsBeforeItsOpen) {
  const std::string table = SampleTable(3).Bytes();
  WriteFile("table.dbf", table);
  for (const bool outputExists : {false, true}) {
    if (outputExists) WriteFile("out.txt", "another file");
    testing::RelinkingFiles files("out.txt", folder_ + "/table.dbf");
    host_.UseFiles(files);
    EXPECT_EQ(Convert("table.dbf", "out.txt"), 1) << outputExists;
    EXPECT_TRUE(files.relinked) << outputExists;
    EXPECT_EQ(errors_, "zorbel: out.txt: the output is the table itself\n");
    EXPECT_EQ(ReadFile("table.dbf"), table) << outputExists;
    host_.UseFiles(host_.files);
    std::filesystem::remove(folder_ + "/out.txt");
  }
}

TEST_F(CommandConversionTest, ExistingOutputIsReplaced) {
  WriteFile("table.dbf", SampleTable(2).Bytes());
  WriteFile("out.txt", std::string(3000, 'o'));
  EXPECT_EQ(Convert("table.dbf", "out.txt"), 0);
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(2).ExpectedText());
}

TEST_F(CommandConversionTest, NamesAreHostPathsAsGiven) {
  // No extension needed, no character checks: a comma, a space, a leading dash.
  WriteFile("a table, of 3", SampleTable(3).Bytes());
  EXPECT_EQ(Convert("a table, of 3", "-out"), 0) << errors_;
  EXPECT_EQ(ReadFile("-out"), SampleTable(3).ExpectedText());
}

// Only `*` marks a deleted record: any other flag byte is kept like a space.
TEST_F(CommandConversionTest, SkipDeletedLeavesOutMarkedRecords) {
  DbfTable table = SampleTable(5);
  table.deleted = {true, false, true, false, false};
  std::string bytes = table.Bytes();
  bytes[table.HeaderLength() + 3u * table.RecordLength()] = '#';
  bytes[table.HeaderLength() + 4u * table.RecordLength()] = '\0';
  WriteFile("table.dbf", bytes);
  EXPECT_EQ(Convert("table.dbf", "out.txt", true), 0);
  const auto& r = table.records;
  EXPECT_EQ(ReadFile("out.txt"), r[1] + "\r\n" + r[3] + "\r\n" + r[4] + "\r\n");
}

TEST_F(CommandConversionTest, SummaryOnlyOnATerminalAndNotWhenQuiet) {
  DbfTable table = SampleTable(3);
  table.deleted = {false, true, false};
  WriteFile("table.dbf", table.Bytes());
  EXPECT_EQ(Convert("table.dbf", "out.txt", true, true), 0);
  EXPECT_EQ(errors_, "\r2 records written, 1 skipped as deleted, record 19 bytes, to out.txt\n");
  EXPECT_EQ(Convert("table.dbf", "out.txt", true, true, true), 0);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(Convert("table.dbf", "out.txt", true, false), 0);
  EXPECT_EQ(errors_, "");
}

TEST_F(CommandConversionTest, CaughtStopSignalEndsBeforeTheNextRecord) {
  WriteFile("table.dbf", SampleTable(3).Bytes());
  host_.stop = SIGTERM;
  EXPECT_EQ(Convert("table.dbf", "out.txt"), 128 + SIGTERM);
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(errors_, "");
}

}  // namespace
}  // namespace zorbel
