#include "command/CommandConversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "command/LineEnd.h"
#include "command/NumberWords.h"
#include "command/Progress.h"
#include "command/TableFile.h"
#include "command/support/GatheringCommandHost.h"
#include "dialogue/support/DialogueFixture.h"
#include "support/CornerTables.h"
#include "support/DbfTable.h"
#include "support/FaultyFiles.h"
#include "support/VersionBytes.h"
#include "table/TableReader.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

// The command line in this process, over the fixture's folder: standard error is gathered.
class CommandConversionTest : public DialogueFixture {
 protected:
  // Standard error is a terminal when the test says so in host_.errorIsTerminal.
  int Convert(const ConversionRequest& request) {
    host_.errors.clear();
    const int status = ConvertOnCommandLine(request, host_);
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

  // The largest record that converts: its line holds 32,767 bytes.
  add("RecordLength32768", testing::RecordsOfLength(32768));
  for (const testing::FailingTable& failing : testing::FailingTables())
    cases.push_back({failing.name, failing.bytes});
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

  const int status = Convert({.table = "table.dbf", .output = "command.txt"});

  EXPECT_EQ(ReadFile("command.txt"), ReadFile("dialogue.txt"));
  EXPECT_EQ(status, dialogueStatus) << errors_;
  EXPECT_EQ(errors_.empty(), status == 0) << errors_;
}

INSTANTIATE_TEST_SUITE_P(Tables, SameBytesTest, ::testing::ValuesIn(SameBytesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records of 19 bytes after a header of 97.
constexpr uint64_t RecordStart(uint64_t record) {
  return 97 + 19 * (record - 1);
}

// The records whose flag lies in the first of the table's blocks: the one a refill falls in
// is read whole too.
constexpr uint64_t RecordsBegunInTheFirstBlock() {
  return (TableFile::kBlockSize - 97 + 18) / 19;
}

// The host's files; once the table has been read `after` times, the real file is cut to
// `cutTo` bytes, as another program may cut it while zorbel reads it.
class CuttingFiles : public PosixFileSystem {
 public:
  CuttingFiles(std::string path, int after, uint64_t cutTo)
      : path_(std::move(path)), after_(after), cutTo_(cutTo) {}

  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    if (reads_++ == after_) {
      const int writable = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      cut = writable >= 0 && ::ftruncate(writable, static_cast<off_t>(cutTo_)) == 0;
      if (writable >= 0) ::close(writable);
    }
    return PosixFileSystem::Read(handle, buffer, count);
  }

  bool cut = false;

 private:
  std::string path_;
  int after_;
  uint64_t cutTo_;
  int reads_ = 0;
};

// A real table cut short by another program while it is read, inside a record and not at a
// page's start: the record is reported cut short, and the output holds the genuine lines
// before it, nothing else.
TEST_F(CommandConversionTest, TableCutShortWhileReadEndsWithItsWholeLines) {
  const DbfTable table = SampleTable(150000);
  const uint64_t record = 70001;
  const uint64_t cutTo = RecordStart(record) + 7;
  ASSERT_NE(cutTo % 4096, 0u);
  WriteFile("table.dbf", table.Bytes());
  WriteFile("out.txt", "an earlier output");
  HostOver<CuttingFiles> host(folder_ + "/table.dbf", 1, cutTo);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 1);
  EXPECT_TRUE(host.standIn.cut);
  EXPECT_EQ(host.errors, "zorbel: table.dbf: record 70,001 is cut short (7 of 19 bytes); " +
                             RecordsWord(record - 1) + " written\n");
  std::string expected;
  for (uint64_t i = 0; i + 1 < record; ++i)
    expected += table.records[i] + "\r\n";
  EXPECT_EQ(ReadFile("out.txt"), expected);
}

// Cut below what was read already, the table ends where the next read finds its end: the
// records read whole stay, and the one begun is cut short.
TEST_F(CommandConversionTest, TableCutBelowTheReadPositionIsCutShort) {
  const DbfTable table = SampleTable(150000);
  WriteFile("table.dbf", table.Bytes());
  HostOver<CuttingFiles> host(folder_ + "/table.dbf", 1, 1000);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 1);
  const uint64_t record = RecordsBegunInTheFirstBlock();
  const uint64_t have = TableFile::kBlockSize - RecordStart(record);
  EXPECT_EQ(host.errors, "zorbel: table.dbf: record " + WithThousands(record) + " is cut short (" +
                             std::to_string(have) + " of 19 bytes); " + RecordsWord(record - 1) +
                             " written\n");
  EXPECT_EQ(ReadFile("out.txt").size(), (record - 1) * 20);
}

// The host's files; each read takes at most the next of the lengths given, as a pipe hands over
// what its writer wrote, and whole reads once they are used up.
class PieceReadFiles : public PosixFileSystem {
 public:
  explicit PieceReadFiles(std::vector<std::size_t> pieces) : pieces_(std::move(pieces)) {}

  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    if (next_ < pieces_.size()) count = std::min(count, pieces_[next_++]);
    return PosixFileSystem::Read(handle, buffer, count);
  }

 private:
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
};

// A table that comes in pieces converts whole wherever the pieces end: a record that ends
// exactly where a read ends is complete, also the last one with nothing after it.
TEST_F(CommandConversionTest, RecordsEndingWhereAReadEndsAreWhole) {
  // Three records of 19 bytes after a header of 97: 154 bytes, 155 with the end marker.
  const struct {
    const char* name;
    bool endMarker;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"EachReadEndsARecord", false, {97 + 19, 19, 19}},
      {"TheLastRecordBegunInAnEarlierRead", false, {97 + 19 + 19 + 5, 14}},
      {"EveryRecordAcrossTwoReads", false, {97 + 10, 19, 19, 9}},
      {"OneByteAtATime", false, std::vector<std::size_t>(154, 1)},
      {"TheEndMarkerInAReadOfItsOwn", true, {97 + 19 + 19 + 5, 14, 1}},
  };
  for (const auto& c : cases) {
    DbfTable table = SampleTable(3);
    table.endMarker = c.endMarker;
    WriteFile("table.dbf", table.Bytes());
    HostOver<PieceReadFiles> host(c.pieces);
    EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 0)
        << c.name << ": " << host.errors;
    EXPECT_EQ(ReadFile("out.txt"), table.ExpectedText()) << c.name;
  }
}

// The host's files; the stop signal rises during the table's read numbered `stopAt`.
class StoppingFiles : public PosixFileSystem {
 public:
  StoppingFiles(std::atomic<int>& stop, int stopAt) : stop_(stop), stopAt_(stopAt) {}

  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    if (++reads_ == stopAt_) stop_ = SIGTERM;
    return PosixFileSystem::Read(handle, buffer, count);
  }

 private:
  std::atomic<int>& stop_;
  int stopAt_;
  int reads_ = 0;
};

class StoppingHost : public GatheringCommandHost {
 public:
  explicit StoppingHost(int stopAt) : stopping(stop, stopAt) {}
  FileSystem& Files() override { return stopping; }
  StoppingFiles stopping;
};

// A stop signal caught in the middle of the table ends it before the next record, though the
// following records lie whole in the bytes at hand.
TEST_F(CommandConversionTest, StopSignalMidTableEndsBeforeTheNextRecord) {
  const DbfTable table = SampleTable(100000);
  WriteFile("table.dbf", table.Bytes());
  StoppingHost host(2);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 128 + SIGTERM);
  std::string expected;
  for (uint64_t i = 0; i < RecordsBegunInTheFirstBlock(); ++i)
    expected += table.records[i] + "\r\n";
  EXPECT_EQ(ReadFile("out.txt"), expected);
  EXPECT_EQ(host.errors, "");
}

// The host's files; the size of every regular file reads 0, as for those under /proc.
class SizelessFiles : public PosixFileSystem {
 public:
  FactsResult FactsOfHandle(Handle handle) override {
    FactsResult looked = PosixFileSystem::FactsOfHandle(handle);
    looked.facts.size = 0;
    return looked;
  }
};

// A regular file whose size reads 0 is read as a stream, to its real end.
TEST_F(CommandConversionTest, FileWhoseSizeReadsZeroIsReadToItsEnd) {
  WriteFile("table.dbf", SampleTable(3).Bytes());
  HostOver<SizelessFiles> host;
  host.errorIsTerminal = true;
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 0)
      << host.errors;
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(3).ExpectedText());
}

// Standard input is read where it stands, not from the file's start.
TEST_F(CommandConversionTest, StandardInputIsReadFromItsPosition) {
  const std::string skipped = "not the table";
  WriteFile("table.dbf", skipped + SampleTable(3).Bytes());
  const int input = ::open((folder_ + "/table.dbf").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  ASSERT_EQ(::lseek(input, static_cast<off_t>(skipped.size()), SEEK_SET),
            static_cast<off_t>(skipped.size()));
  host_.standardInput = input;
  EXPECT_EQ(Convert({.table = "-", .output = "out.txt"}), 0) << errors_;
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(3).ExpectedText());
  ::close(input);
}

// The host's files; the first write takes a little more than half its bytes, the next finds
// the medium full.
class FillingFiles : public PosixFileSystem {
 public:
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    if (writes_++ == 0) return PosixFileSystem::Write(handle, bytes, count / 2 + 3, kind);
    return Failed<TransferResult>(ENOSPC);
  }

 private:
  int writes_ = 0;
};

// Standard output that is a regular file is cut back as a named output is, to its last whole
// line, and only down to where zorbel began writing: what the file held before stays.
TEST_F(CommandConversionTest, StandardOutputAsAFileKeepsWholeLinesAndWhatItHeld) {
  const DbfTable table = SampleTable(10);
  WriteFile("table.dbf", table.Bytes());
  for (const bool append : {true, false}) {
    WriteFile("out.txt", "held before\n");
    const int output =
        ::open((folder_ + "/out.txt").c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
    ASSERT_GE(output, 0);
    if (!append) {
      ASSERT_EQ(::lseek(output, 0, SEEK_END), 12);
    }
    HostOver<FillingFiles> host;
    host.standardOutput = output;
    EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "-"}, host), 1);
    ::close(output);
    EXPECT_EQ(host.errors, "zorbel: standard output: the medium is full; 5 records written\n");
    EXPECT_EQ(ReadFile("out.txt"), "held before\n" + SampleTable(5).ExpectedText()) << append;
  }
}

// A file may bear the name the other side is shown by: the failing side is known by what
// failed, so the lines gathered before the table failed still reach the output, and the count
// is told.
TEST_F(CommandConversionTest, FilesNamedAsTheStandardStreamsFailOnTheirOwnSide) {
  DbfTable cutShort = SampleTable(3000);
  cutShort.endMarker = false;
  cutShort.trailing = " Partial";
  const std::string message =
      ": record 3,001 is cut short (8 of 19 bytes); 3,000 records written\n";
  WriteFile("standard output", cutShort.Bytes());
  const int output =
      ::open((folder_ + "/lines.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(output, 0);
  host_.standardOutput = output;
  EXPECT_EQ(Convert({.table = "standard output", .output = "-"}), 1);
  ::close(output);
  EXPECT_EQ(errors_, "zorbel: standard output" + message);
  EXPECT_EQ(ReadFile("lines.txt"), SampleTable(3000).ExpectedText());

  WriteFile("table.dbf", cutShort.Bytes());
  const int input = ::open((folder_ + "/table.dbf").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  host_.standardInput = input;
  EXPECT_EQ(Convert({.table = "-", .output = "standard input"}), 1);
  ::close(input);
  EXPECT_EQ(errors_, "zorbel: standard input" + message);
  EXPECT_EQ(ReadFile("standard input"), SampleTable(3000).ExpectedText());
}

constexpr std::string_view kEarlierOutput = "an earlier output, kept when the table is none";

struct FailureCase {
  const char* name;
  std::string table;    // the table's bytes
  std::string message;  // the line on standard error
  std::string written;  // what the output holds afterwards; it held kEarlierOutput before
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<FailureCase> FailureCases() {
  const std::string kept(kEarlierOutput);
  // What the command line says for each of the tables both forms fail on.
  const std::map<std::string, std::string> said = {
      {"RecordCutShort", "record 4 is cut short (8 of 19 bytes); 3 records written"},
      {"FirstRecordCutShort", "record 1 is cut short (2 of 19 bytes)"},
      {"OneRecordWrittenBeforeTheCut", "record 2 is cut short (8 of 19 bytes); 1 record written"},
      {"RecordLengthZero", "the record length field is 0: a record holds at least its flag byte"},
      {"RecordLengthAbove32768", "the record length field is 32,770, above 32,768"},
      {"RecordLength32769", "the record length field is 32,769, above 32,768"},
      {"EndsInsideTheFigures",
       "the table ends inside its header (at byte 7 of the 12 of its figures)"},
      {"EndsInsideTheHeaderSkip", "the table ends inside its header (at byte 40 of its 97)"},
      {"EndsInsideALongHeader", "the table ends inside its header (at byte 1,500 of its 2,000)"},
  };
  std::vector<FailureCase> cases;
  for (const testing::FailingTable& failing : testing::FailingTables()) {
    // The header's failures come before the output is opened: it stays as it was.
    cases.push_back({failing.name, failing.bytes,
                     "zorbel: table.dbf: " + said.at(failing.name) + "\n",
                     failing.failsInHeader ? kept : failing.linesLeft});
  }
  // Headers of an unknown version byte that do not hold together.
  DbfTable noListEnd = SampleTable(2);
  noListEnd.version = 0x99;
  noListEnd.listEnd = ' ';
  DbfTable lengthOff = SampleTable(2);
  lengthOff.version = 0x99;
  lengthOff.recordLengthField = 20;
  DbfTable seven;
  seven.version = 0x04;
  seven.fields = {{"NAME", 'C', 10}};
  std::string sevenUnknown = seven.Bytes();
  sevenUnknown[0] = '\x44';
  std::string crLfText;
  while (crLfText.size() < 20000)
    crLfText += "root:x:0:0:root:/root:/bin/bash\r\n";
  // Files the dialogue would copy as they are, which the command line refuses.
  const FailureCase refused[] = {
      // Its figures would give a header of 12,346 bytes, which the file does not hold.
      {"TextFileIsNoTable", "root:x:0:0:root:/root:/bin/bash\nbin:x:1:1:bin:/bin:/sbin/nologin\n",
       "zorbel: table.dbf: not a dBASE table (version byte 0x72)\n", kept},
      // Long enough for the header, with a CR where a descriptor would begin, but not at its end.
      {"TextWithCrLfIsNoTable", crLfText,
       "zorbel: table.dbf: not a dBASE table (version byte 0x72)\n", kept},
      {"ShorterThanTheFiguresAndNoTable", "<html>",
       "zorbel: table.dbf: not a dBASE table (version byte 0x3C)\n", kept},
      {"UnknownVersionByteCutInsideItsHeader", noListEnd.Bytes().substr(0, 50),
       "zorbel: table.dbf: not a dBASE table (version byte 0x99)\n", kept},
      {"UnknownVersionByteWithoutAListEnd", noListEnd.Bytes(),
       "zorbel: table.dbf: not a dBASE table (version byte 0x99)\n", kept},
      {"UnknownVersionByteWithARecordLengthOffTheFields", lengthOff.Bytes(),
       "zorbel: table.dbf: not a dBASE table (version byte 0x99)\n", kept},
      {"UnknownVersionByteOverDbase7sDescriptors", sevenUnknown,
       "zorbel: table.dbf: not a dBASE table (version byte 0x44)\n", kept},
      {"EmptyFile", "", "zorbel: table.dbf: is empty\n", kept},
  };
  cases.insert(cases.end(), std::begin(refused), std::end(refused));
  return cases;
}

class CommandFailureTest : public CommandConversionTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommandFailureTest, OneLineStatusOneAndTheWholeLinesStay) {
  const FailureCase& c = GetParam();
  WriteFile("table.dbf", c.table);
  WriteFile("out.txt", kEarlierOutput);
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 1);
  EXPECT_EQ(errors_, c.message);
  EXPECT_EQ(ReadFile("out.txt"), c.written);
}

INSTANTIATE_TEST_SUITE_P(Tables, CommandFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every documented version byte is a table's, whatever its descriptors look like.
TEST_F(CommandConversionTest, EveryDocumentedVersionByteConverts) {
  for (const testing::DocumentedVersion& version : testing::kDocumentedVersions) {
    DbfTable table = SampleTable(3);
    table.version = version.byte;
    WriteFile("table.dbf", table.Bytes());
    EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 0) << version.name;
    EXPECT_EQ(ReadFile("out.txt"), table.ExpectedText()) << version.name;
    EXPECT_EQ(errors_, "") << version.name;
  }
}

struct UnknownVersionCase {
  const char* name;
  DbfTable table;
};

void PrintTo(const UnknownVersionCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<UnknownVersionCase> UnknownVersionCases() {
  std::vector<UnknownVersionCase> cases;
  DbfTable plain = SampleTable(2);
  plain.version = 0x99;
  cases.push_back({"FieldsAddUpToTheRecord", plain});
  cases.push_back({"NoFieldsAndNoRecords", testing::NoFieldsOfAnUnknownVersion()});
  DbfTable backlink = SampleTable(3);
  backlink.version = 0x3F;
  backlink.headerLengthField = 97 + 263;
  cases.push_back({"VisualFoxProsBacklink", backlink});
  // A record longer than its fields, which the file's size bears out.
  DbfTable longer = SampleTable(0);
  longer.version = 0xA5;
  longer.recordLengthField = 25;
  longer.records = {std::string(24, 'a'), std::string(24, 'b')};
  cases.push_back({"RecordsFillTheFile", longer});
  return cases;
}

class UnknownVersionTest : public CommandConversionTest,
                           public ::testing::WithParamInterface<UnknownVersionCase> {};

// A version byte of no known format on a header that holds together: converted as the dialogue
// converts it, with a warning that -q leaves out.
TEST_P(UnknownVersionTest, ConvertsWithAWarning) {
  const DbfTable& table = GetParam().table;
  WriteFile("table.dbf", table.Bytes());
  TypeLine("table.dbf");
  TypeLine("dialogue.txt");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile("dialogue.txt"), table.ExpectedText());

  WriteFile("out.txt", kEarlierOutput);
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 0);
  EXPECT_EQ(ReadFile("out.txt"), table.ExpectedText());
  EXPECT_EQ(errors_, "zorbel: table.dbf: warning: version byte " + HexByte(table.version) +
                         " is not one of the known formats; read as dBASE III\n");
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "quiet.txt", .quiet = true}), 0);
  EXPECT_EQ(ReadFile("quiet.txt"), table.ExpectedText());
  EXPECT_EQ(errors_, "");
}

INSTANTIATE_TEST_SUITE_P(Tables, UnknownVersionTest, ::testing::ValuesIn(UnknownVersionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandConversionTest, MissingTableOpensNoOutput) {
  EXPECT_EQ(Convert({.table = "missing.dbf", .output = "out.txt"}), 1);
  EXPECT_EQ(errors_, "zorbel: missing.dbf: no such file\n");
  EXPECT_FALSE(Exists("out.txt"));
}

TEST_F(CommandConversionTest, DirectoryAsTableOrOutput) {
  std::filesystem::create_directory(folder_ + "/folder");
  WriteFile("table.dbf", SampleTable(1).Bytes());
  EXPECT_EQ(Convert({.table = "folder", .output = "out.txt"}), 1);
  EXPECT_EQ(errors_, "zorbel: folder: a directory\n");
  EXPECT_FALSE(Exists("out.txt"));
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "folder"}), 1);
  EXPECT_EQ(errors_, "zorbel: folder: a directory\n");
}

TEST_F(CommandConversionTest, MissingFolderOfTheOutput) {
  WriteFile("table.dbf", SampleTable(1).Bytes());
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "nowhere/out.txt"}), 1);
  EXPECT_EQ(errors_, "zorbel: nowhere/out.txt: no such file\n");
}

// The host refuses the table or the output, as it does a file without the permission.
TEST_F(CommandConversionTest, PermissionDenied) {
  WriteFile("table.dbf", SampleTable(1).Bytes());
  for (const std::string denied : {"table.dbf", "out.txt"}) {
    WriteFile("out.txt", "kept");
    FaultyFiles files;
    files.openError = EACCES;
    files.onlyPath = denied;
    host_.UseFiles(files);
    EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 1);
    EXPECT_EQ(errors_, "zorbel: " + denied + ": permission denied\n");
    EXPECT_EQ(ReadFile("out.txt"), "kept") << denied;
    host_.UseFiles(host_.files);
  }
}

TEST_F(CommandConversionTest, FullMediumIsNamed) {
  WriteFile("table.dbf", SampleTable(3).Bytes());
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "/dev/full"}), 1);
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
    EXPECT_EQ(Convert({.table = "table.dbf", .output = output}), 1) << output;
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
    FaultyFiles files;
    files.RelinkBeforeOpening("out.txt", folder_ + "/table.dbf");
    host_.UseFiles(files);
    EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 1) << outputExists;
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
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 0);
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(2).ExpectedText());
}

TEST_F(CommandConversionTest, NamesAreHostPathsAsGiven) {
  // No extension needed, no character checks: a comma, a space, a leading dash.
  WriteFile("a table, of 3", SampleTable(3).Bytes());
  EXPECT_EQ(Convert({.table = "a table, of 3", .output = "-out"}), 0) << errors_;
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
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt", .skipDeleted = true}), 0);
  const auto& r = table.records;
  EXPECT_EQ(ReadFile("out.txt"), r[1] + "\r\n" + r[3] + "\r\n" + r[4] + "\r\n");
}

// With the flag each line begins with its record's flag byte as stored, any byte, and is one
// byte longer; --skip-deleted still leaves out the records marked deleted. The tables fill
// several blocks, so that lines lie at every block's end: one of flags alone, whose 3-byte
// lines leave 2 bytes at a block's end, one more than a flagless line of no byte would need.
TEST_F(CommandConversionTest, WithFlagEachLineBeginsWithItsRecordsFlagByte) {
  DbfTable sample = SampleTable(60000);
  DbfTable flagsAlone;
  flagsAlone.recordLengthField = 1;
  flagsAlone.records.assign(200000, "");
  for (DbfTable* table : {&sample, &flagsAlone}) {
    table->deleted.assign(table->records.size(), false);
    for (std::size_t i = 0; i < table->records.size(); i += 7)
      table->deleted[i] = true;
    std::string bytes = table->Bytes();
    // Flag bytes other than a blank and an asterisk are copied too, and are no deleted mark.
    for (const auto& [record, flag] : {std::pair{3u, '#'}, {4u, '\0'}, {5u, '\r'}})
      bytes[table->HeaderLength() + record * table->RecordLength()] = flag;
    WriteFile("table.dbf", bytes);
    for (const LineEndName& end : kLineEnds) {
      for (const bool skip : {false, true}) {
        const std::string label = std::to_string(table->RecordLength()) + " " +
                                  std::string(end.option) + (skip ? " skip" : "");
        ASSERT_EQ(Convert({.table = "table.dbf",
                           .output = "out.txt",
                           .skipDeleted = skip,
                           .withFlag = true,
                           .lineEnd = end.end}),
                  0)
            << label << ": " << errors_;
        std::string expected;
        for (std::size_t i = 0; i < table->records.size(); ++i) {
          const char flag = bytes[table->HeaderLength() + i * table->RecordLength()];
          if (skip && flag == '*') continue;
          expected += flag + table->records[i] + std::string(end.bytes);
        }
        EXPECT_TRUE(ReadFile("out.txt") == expected) << label;
      }
    }
  }
}

TEST_F(CommandConversionTest, SummaryOnlyOnATerminalAndNotWhenQuiet) {
  DbfTable table = SampleTable(3);
  table.deleted = {false, true, false};
  WriteFile("table.dbf", table.Bytes());
  const ConversionRequest skipping{.table = "table.dbf", .output = "out.txt", .skipDeleted = true};
  ConversionRequest quiet = skipping;
  quiet.quiet = true;
  host_.errorIsTerminal = true;
  EXPECT_EQ(Convert(skipping), 0);
  EXPECT_EQ(errors_, "\r2 records written, 1 marked deleted skipped; line 18 bytes + CR LF\n");
  EXPECT_EQ(Convert(quiet), 0);
  EXPECT_EQ(errors_, "");
  host_.errorIsTerminal = false;
  EXPECT_EQ(Convert(skipping), 0);
  EXPECT_EQ(errors_, "");
}

TEST_F(CommandConversionTest, CaughtStopSignalEndsBeforeTheNextRecord) {
  WriteFile("table.dbf", SampleTable(3).Bytes());
  host_.stop = SIGTERM;
  EXPECT_EQ(Convert({.table = "table.dbf", .output = "out.txt"}), 128 + SIGTERM);
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(errors_, "");
}

// The first write takes a little more than half its bytes, the next fails with `error`.
class FailingSecondWriteFiles : public PosixFileSystem {
 public:
  explicit FailingSecondWriteFiles(int error) : error_(error) {}
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    if (writes_++ == 0) return PosixFileSystem::Write(handle, bytes, count / 2 + 3, kind);
    return Failed<TransferResult>(error_);
  }

 private:
  int error_;
  int writes_ = 0;
};

// Every line a conversion may end with, exactly: what is wrong, and the counts in one style.
TEST_F(CommandConversionTest, MessagesSayWhatHappened) {
  const std::string summaryLengths = "; line 18 bytes + CR LF\n";
  DbfTable withDeleted = SampleTable(3);
  withDeleted.deleted = {false, true, false};
  DbfTable one = SampleTable(1);
  DbfTable twoBytes = testing::RecordsOfLength(2);
  DbfTable flagOnly;
  flagOnly.recordLengthField = 1;
  flagOnly.records = {""};
  const struct {
    const char* name;
    std::string table;
    ConversionRequest request;
    bool terminal;
    std::string errors;
  } cases[] = {
      {"EmptyTableName",
       "",
       {.table = "", .output = "out.txt"},
       false,
       "zorbel: '': no such file\n"},
      {"EmptyOutputName",
       withDeleted.Bytes(),
       {.table = "table.dbf", .output = ""},
       false,
       "zorbel: '': no such file\n"},
      {"DeletedKept",
       withDeleted.Bytes(),
       {.table = "table.dbf", .output = "out.txt"},
       true,
       "\r3 records written, 1 marked deleted kept" + summaryLengths},
      {"DeletedSkipped",
       withDeleted.Bytes(),
       {.table = "table.dbf", .output = "out.txt", .skipDeleted = true},
       true,
       "\r2 records written, 1 marked deleted skipped" + summaryLengths},
      {"OneRecord",
       one.Bytes(),
       {.table = "table.dbf", .output = "out.txt"},
       true,
       "\r1 record written, 0 marked deleted kept" + summaryLengths},
      {"LineOfOneByte",
       twoBytes.Bytes(),
       {.table = "table.dbf", .output = "out.txt", .lineEnd = LineEnd::kLf},
       true,
       "\r2 records written, 0 marked deleted kept; line 1 byte + LF\n"},
      {"RecordOfOneByte",
       flagOnly.Bytes(),
       {.table = "table.dbf", .output = "out.txt", .lineEnd = LineEnd::kNone},
       true,
       "\r1 record written, 0 marked deleted kept; line 0 bytes, no line end\n"},
      {"LineWithTheFlag",
       withDeleted.Bytes(),
       {.table = "table.dbf", .output = "out.txt", .skipDeleted = true, .withFlag = true},
       true,
       "\r2 records written, 1 marked deleted skipped; line 19 bytes + CR LF\n"},
      {"RecordOfOneByteWithTheFlag",
       flagOnly.Bytes(),
       {.table = "table.dbf", .output = "out.txt", .withFlag = true, .lineEnd = LineEnd::kNone},
       true,
       "\r1 record written, 0 marked deleted kept; line 1 byte, no line end\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder_ + "/table.dbf");
    if (!c.table.empty()) WriteFile("table.dbf", c.table);
    host_.errors.clear();
    host_.errorIsTerminal = c.terminal;
    const int status = ConvertOnCommandLine(c.request, host_);
    EXPECT_EQ(status, c.errors.starts_with("zorbel: ") ? 1 : 0) << c.name;
    EXPECT_EQ(host_.errors, c.errors) << c.name;
  }
}

// A file that stopped growing at the host's size limit is no full medium.
TEST_F(CommandConversionTest, SizeLimitIsFileTooLarge) {
  WriteFile("table.dbf", SampleTable(10).Bytes());
  HostOver<FailingSecondWriteFiles> host(EFBIG);
  host.standardOutput =
      ::open((folder_ + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(host.standardOutput, 0);
  EXPECT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "-"}, host), 1);
  ::close(host.standardOutput);
  EXPECT_EQ(host.errors, "zorbel: standard output: file too large; 5 records written\n");
}

// A stop with the progress shown is told as a failure is, with the lines in the file; without
// it nothing is said (the status tells).
TEST_F(CommandConversionTest, StopWithProgressShownSaysInterrupted) {
  const DbfTable table = SampleTable(100000);
  WriteFile("table.dbf", table.Bytes());
  for (const bool quiet : {false, true}) {
    StoppingHost host(2);
    host.errorIsTerminal = true;
    EXPECT_EQ(
        ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt", .quiet = quiet}, host),
        128 + SIGTERM);
    EXPECT_EQ(host.errors, quiet ? ""
                                 : "zorbel: interrupted; " +
                                       RecordsWord(RecordsBegunInTheFirstBlock()) +
                                       " written to out.txt\n");
    EXPECT_EQ(ReadFile("out.txt").size(), RecordsBegunInTheFirstBlock() * 20);
  }
}

// Every record's data and the end asked for; CR and LF bytes inside a record are data. Enough
// records to fill several blocks, so that a line lies at every block's end.
TEST_F(CommandConversionTest, LineEndsAsAsked) {
  DbfTable table = SampleTable(60000);
  table.records[5] = "A\r\nB\nC\rD         X";
  table.records[5].resize(18, ' ');
  WriteFile("table.dbf", table.Bytes());
  for (const LineEndName& end : kLineEnds) {
    const std::string output = std::string(end.option) + ".txt";
    EXPECT_EQ(
        ConvertOnCommandLine({.table = "table.dbf", .output = output, .lineEnd = end.end}, host_),
        0)
        << host_.errors;
    std::string expected;
    for (const std::string& record : table.records)
      expected += record + std::string(end.bytes);
    EXPECT_TRUE(ReadFile(output) == expected) << end.option;
  }
}

// The host's files; the second read of the table waits a little, so that the progress line
// comes up on the records after it.
class SlowSecondReadFiles : public PosixFileSystem {
 public:
  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    if (++reads_ == 2) std::this_thread::sleep_for(2 * Progress::kInterval);
    return PosixFileSystem::Read(handle, buffer, count);
  }

 private:
  int reads_ = 0;
};

// On a narrow window each progress line is cut a column short of its width, so it never
// wraps; the summary that ends the line is whole.
TEST_F(CommandConversionTest, ProgressIsCutToTheWindow) {
  WriteFile("table.dbf", SampleTable(100000).Bytes());
  for (const int columns : {40, 20}) {
    HostOver<SlowSecondReadFiles> host;
    host.errorIsTerminal = true;
    host.errorColumns = columns;
    ASSERT_EQ(ConvertOnCommandLine({.table = "table.dbf", .output = "out.txt"}, host), 0);
    std::vector<std::string> shown;
    std::size_t at = 0;
    while ((at = host.errors.find('\r', at)) != std::string::npos) {
      const std::size_t next = host.errors.find('\r', at + 1);
      shown.push_back(host.errors.substr(at + 1, next == std::string::npos ? next : next - at - 1));
      at += 1;
    }
    ASSERT_GE(shown.size(), 2u) << host.errors;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
      EXPECT_EQ(shown[i].size(), static_cast<std::size_t>(columns - 1)) << shown[i];
      EXPECT_NE(shown[i].find(" of 1"), std::string::npos) << shown[i];
    }
    EXPECT_EQ(shown.back(),
              "100,000 records written, 0 marked deleted kept; line 18 bytes + CR LF\n");
  }
}

}  // namespace
}  // namespace zorbel
