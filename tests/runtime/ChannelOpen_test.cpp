#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/ChannelTable.h"
#include "runtime/support/ChannelFixture.h"
#include "runtime/support/ChannelReads.h"
#include "support/FaultyFiles.h"

namespace zorbel {
namespace {

constexpr int kIn = ChannelTable::kInput;
constexpr int kOut = ChannelTable::kOutput;
const std::string kTableBytes = "table bytes\x1A\r\n";

class ChannelOpenTest : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    WriteWholeFile(PathOf("table.dbf"), kTableBytes);
    WriteWholeFile(PathOf("plain"), "plain");
    ASSERT_EQ(::mkdir(PathOf("dir").c_str(), 0777), 0);
  }
};

TEST_F(ChannelOpenTest, FailuresComeInTheOrderOfTheSteps) {
  const struct {
    const char* name;
    int number;
    int mode;
    bool tableOnChannel1;
    int error;
  } cases[] = {
      // 1: the empty name
      {"", 1, kIn, true, 52},
      {"", 0, kIn, false, 52},
      {"", 1, kOut, false, 52},
      // 3: forming the path comes before the channel number
      {"a<b", 1, kIn, true, 64},
      {"a<b", 0, kOut, false, 64},
      {"*.dbf", 300, kIn, false, 64},
      {"/..", 1, kIn, true, 64},
      // 4: the channel number, before the device and before the file is looked up
      {"table.dbf", 0, kIn, false, 52},
      {"table.dbf", 256, kIn, false, 52},
      {"table.dbf", -1, kOut, false, 52},
      {"missing.dbf", 1, kIn, true, 55},
      {"missing.dbf", 1, kOut, true, 55},
      {"nodir/x.dbf", 1, kIn, true, 55},
      {"KYBD:", 1, kIn, true, 55},
      {"KYBD:", 0, kIn, false, 52},
      // 5: device names
      {"KYBD:", 2, kOut, false, 68},
      {"lpt1:a<b", 2, kOut, false, 68},
      // 6: the same file for output
      {"table.dbf", 2, kOut, true, 55},
      // 7: the host
      {"missing.dbf", 2, kIn, false, 53},
      {"nodir/x.dbf", 2, kIn, false, 76},
      {"nodir/x.dbf", 2, kOut, false, 76},
      {"plain/x.dbf", 2, kIn, false, 76},
      {"plain/x.dbf", 2, kOut, false, 76},
      {"dir", 2, kIn, false, 75},
      {"dir/", 2, kIn, false, 75},
      {"dir", 2, kOut, false, 75},
      {"C:", 2, kIn, false, 75},
  };
  for (const auto& c : cases) {
    ChannelTable table(files_);
    if (c.tableOnChannel1) table.OpenChannel("table.dbf", 1, kIn);
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(c.name, c.number, c.mode); }), c.error)
        << '"' << c.name << "\" on " << c.number << " mode " << c.mode;
    // A failed open leaves the number free.
    if (c.number >= 1 && c.number <= 255 && !c.tableOnChannel1) {
      EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("plain", c.number, kIn); }), 0) << c.name;
    }
  }
  EXPECT_FALSE(FileExists(PathOf("missing.dbf")));
  EXPECT_FALSE(FileExists(PathOf("nodir")));
  EXPECT_EQ(ReadWholeFile(PathOf("table.dbf")), kTableBytes);
}

TEST_F(ChannelOpenTest, DeviceNamesAreUnavailable) {
  const char* names[] = {"KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:",  "LPT1:",
                         "LPT2:", "LPT3:", "PIPE:", "kybd:", "Scrn:x", "pipe:.dbf"};
  for (const char* name : names) {
    ChannelTable table(files_);
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 1, kIn); }), 68) << name;
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 68) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
}

TEST_F(ChannelOpenTest, ANameTooLongForTheHostIsABadName) {
  ChannelTable table(files_);
  const std::string name(300, 'n');
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 1, kIn); }), 64);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 64);
}

TEST_F(ChannelOpenTest, OutputCreatesAMissingFileEmpty) {
  ChannelTable table(files_);
  table.OpenChannel("new.txt", 2, kOut);
  struct stat status {};
  ASSERT_EQ(::stat(PathOf("new.txt").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_size, 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ChannelOpenTest, NamesReachTheHostInTheirPathForm) {
  const std::string backslashed = [this] {
    std::string name = "c:" + folder_ + "/dir/../out2.txt";
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    return name;
  }();
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"a b.txt ", "a b.txt "},
      {"C:out1.txt", "out1.txt"},
      {backslashed, "out2.txt"},
      {"dir\\.\\Out3.TXT", "dir/Out3.TXT"},
      {"\x81"
       "ber.txt",
       "\xC3\xBC"
       "ber.txt"},
      {"long name with.many.dots.text", "long name with.many.dots.text"},
  };
  for (const auto& c : cases) {
    ChannelTable table(files_);
    table.OpenChannel(c.name, 2, kOut);
    table.WriteChannelLine(2, "x");
    table.CloseAllChannels();
    EXPECT_EQ(ReadWholeFile(PathOf(c.file)), "x\r\n") << c.name;
  }
}

TEST_F(ChannelOpenTest, TheSameFileCannotBeOpenedForOutputUnderAnotherName) {
  ASSERT_EQ(::symlink("table.dbf", PathOf("symlink.dbf").c_str()), 0);
  ASSERT_EQ(::link(PathOf("table.dbf").c_str(), PathOf("hardlink.dbf").c_str()), 0);
  ASSERT_EQ(::symlink(folder_.c_str(), PathOf("dir/up").c_str()), 0);
  const std::string names[] = {
      "table.dbf",        "./table.dbf",  "dir/../table.dbf", "C:table.dbf", folder_ + "/table.dbf",
      "symlink.dbf",      "hardlink.dbf",
      "dir/up/table.dbf",  // by text another path; the same file on the host
  };
  for (const std::string& name : names) {
    ChannelTable table(files_);
    table.OpenChannel("table.dbf", 1, kIn);
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 55) << name;
    table.OpenChannel("other.txt", 2, kOut);  // channel 2 stayed free
    table.CloseAllChannels();
    EXPECT_EQ(ReadWholeFile(PathOf("table.dbf")), kTableBytes) << name;
  }
}

// The output's name is made a link to the open table after it was looked up, before the host
// opens it: the handle then holds the table, refused before anything is cut.
TEST_F(ChannelOpenTest, TheSameFileIsRefusedWhenTheNameChangesHandsBeforeTheOpen) {
  for (const bool outputExists : {false, true}) {
    if (outputExists) WriteWholeFile(PathOf("out.txt"), "another file");
    FaultyFiles host;
    host.RelinkBeforeOpening(PathOf("out.txt"), PathOf("table.dbf"));
    ChannelTable table(host);
    table.OpenChannel("table.dbf", 1, kIn);
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("out.txt", 2, kOut); }), 55) << outputExists;
    EXPECT_TRUE(host.relinked) << outputExists;
    table.CloseAllChannels();
    EXPECT_EQ(ReadWholeFile(PathOf("table.dbf")), kTableBytes) << outputExists;
    std::filesystem::remove(PathOf("out.txt"));
  }
}

TEST_F(ChannelOpenTest, TheSameFileTestCoversOutputChannelsToo) {
  ChannelTable table(files_);
  table.OpenChannel("out.txt", 2, kOut);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("./out.txt", 3, kOut); }), 55);
  // Input is not refused: reading a file twice harms nothing.
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("out.txt", 4, kIn); }), 0);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 5, kIn); }), 0);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 6, kIn); }), 0);
}

TEST_F(ChannelOpenTest, AMissingCurrentDirectoryMakesARelativeNameUnavailable) {
  ASSERT_EQ(::mkdir(PathOf("gone").c_str(), 0777), 0);
  ASSERT_EQ(::chdir(PathOf("gone").c_str()), 0);
  ASSERT_EQ(::rmdir(PathOf("gone").c_str()), 0);
  ChannelTable table(files_);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 1, kIn); }), 68);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("C:x.txt", 2, kOut); }), 68);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(PathOf("table.dbf"), 1, kIn); }), 0);
}

// Which host error means which run-time error is ChannelErrorsTest's; here each step of opening
// hands its error over as that step's (EMFILE is 53 for input, 67 for output; ENOENT on creating
// is 76, the folder gone meanwhile).
TEST_F(ChannelOpenTest, EachOpeningStepRaisesTheHostsErrorAsItsOwn) {
  const struct {
    const char* step;
    const char* name;
    int mode;
    int openError;
    int createError;
    int error;
  } cases[] = {
      {"opening an existing file for input", "table.dbf", kIn, EMFILE, 0, 53},
      {"opening an existing file for output", "plain", kOut, EMFILE, 0, 67},
      {"creating a missing output file", "new.txt", kOut, 0, ENOENT, 76},
  };
  for (const auto& c : cases) {
    FaultyFiles host;
    host.openError = c.openError;
    host.createError = c.createError;
    ChannelTable table(host);
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(c.name, 2, c.mode); }), c.error) << c.step;
    host.openError = 0;
    host.createError = 0;
    EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 2, kIn); }), 0) << c.step;
  }
  EXPECT_EQ(ReadWholeFile(PathOf("plain")), "plain");
  EXPECT_FALSE(FileExists(PathOf("new.txt")));
}

// The name alone refuses it: whatever has become of the table's file since its open, an output
// under its name is never opened, created or cut.
TEST_F(ChannelOpenTest, TheSameFileIsRefusedByItsNameBeforeTheHostIsAsked) {
  const struct {
    const char* change;
    std::function<void(FaultyFiles&)> apply;
    bool tableNameRemains;
  } cases[] = {
      {"renamed",
       [this](FaultyFiles&) { std::filesystem::rename(PathOf("table.dbf"), PathOf("moved.dbf")); },
       false},
      {"deleted", [this](FaultyFiles&) { std::filesystem::remove(PathOf("table.dbf")); }, false},
      {"replaced by another file",
       [this](FaultyFiles&) {
         std::filesystem::remove(PathOf("table.dbf"));
         WriteWholeFile(PathOf("table.dbf"), "another");
       },
       true},
      {"the host refusing every open",
       [](FaultyFiles& host) {
         host.openError = EACCES;
         host.createError = EACCES;
       },
       true},
  };
  for (const auto& c : cases) {
    WriteWholeFile(PathOf("table.dbf"), kTableBytes);
    FaultyFiles host;
    ChannelTable table(host);
    table.OpenChannel("table.dbf", 1, kIn);
    c.apply(host);
    for (const std::string& name :
         {std::string("table.dbf"), std::string("./table.dbf"), PathOf("table.dbf")}) {
      EXPECT_EQ(RunErrorOf([&] { table.OpenChannel(name, 2, kOut); }), 55)
          << c.change << ": " << name;
    }
    EXPECT_EQ(FileExists(PathOf("table.dbf")), c.tableNameRemains) << c.change;
    // The table's data are still there to read.
    EXPECT_EQ(ReadBytes(table, static_cast<int>(kTableBytes.size()), 1), kTableBytes) << c.change;
    std::filesystem::remove(PathOf("moved.dbf"));
  }
}

TEST_F(ChannelOpenTest, AFailureAfterTheHostOpenedTheFileClosesItAgain) {
  FaultyFiles host;
  host.statusError = EIO;
  ChannelTable table(host);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 1, kIn); }), 57);
  EXPECT_EQ(host.closes, 1);
  host.statusError = 0;
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("dir", 1, kIn); }), 75);
  EXPECT_EQ(host.closes, 2);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 1, kIn); }), 0);
}

TEST_F(ChannelOpenTest, AnUnknownModeIsABadFileMode) {
  ChannelTable table(files_);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 1, 3); }), 54);
  EXPECT_EQ(RunErrorOf([&] { table.OpenChannel("table.dbf", 1, 0); }), 54);
}

}  // namespace
}  // namespace zorbel
