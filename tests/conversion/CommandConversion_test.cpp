#include "conversion/CommandConversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/support/ConversionFixture.h"
#include "conversion/support/ConversionTables.h"
#include "conversion/support/GatheringCommandHost.h"
#include "support/DbfTable.h"

namespace zorbel {
namespace {

using testing::DbfTable;
using testing::SampleTable;

// The command line in this process, over the fixture's folder: standard error is gathered.
class CommandConversionTest : public ConversionFixture {
 protected:
  int Convert(const std::string& table, const std::string& output, bool skipDeleted = false,
              bool errorIsTerminal = false, bool quiet = false) {
    host_.errors.clear();
    host_.errorIsTerminal = errorIsTerminal;
    const int status = ConvertOnCommandLine(
        {.table = table, .output = output, .quiet = quiet, .skipDeleted = skipDeleted}, host_);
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

TEST_F(CommandConversionTest, PermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read and write every file";
  WriteFile("table.dbf", SampleTable(1).Bytes());
  std::filesystem::permissions(folder_ + "/table.dbf", std::filesystem::perms::none);
  EXPECT_EQ(Convert("table.dbf", "out.txt"), 1);
  EXPECT_EQ(errors_, "zorbel: table.dbf: permission denied\n");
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

TEST_F(CommandConversionTest, SkipDeletedLeavesOutMarkedRecords) {
  DbfTable table = SampleTable(5);
  table.deleted = {true, false, true, false, false};
  WriteFile("table.dbf", table.Bytes());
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
