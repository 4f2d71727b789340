#include "winhost/WindowsFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "error/RunError.h"
#include "runtime/ChannelErrors.h"
#include "runtime/ChannelTable.h"
#include "support/RunErrorOf.h"
#include "winhost/WindowsErrors.h"
#include "winhost/support/WindowsFolder.h"

namespace zorbel {
namespace {

using testing::OtherProgramsHandle;
using testing::WindowsFolder;

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  OtherProgramsHandle file(path, GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_TRUE(file.valid()) << path;
  DWORD written = 0;
  ASSERT_TRUE(
      ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// Each Windows error the files meet, as the run-time error the channel layer raises for it in
// the step where it comes.
TEST(WindowsErrorsTest, EachErrorIsTheRunErrorOfItsStep) {
  const struct {
    DWORD windowsError;
    HostStep step;
    int runError;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, HostStep::kOpenInput, error::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, HostStep::kCreate, error::kPathNotFound},
      {ERROR_DIRECTORY, HostStep::kOpenInput, error::kPathNotFound},
      {ERROR_ACCESS_DENIED, HostStep::kOpenOutput, error::kPathFileAccessError},
      {ERROR_SHARING_VIOLATION, HostStep::kOpenInput, error::kPermissionDenied},
      {ERROR_SHARING_VIOLATION, HostStep::kOpenOutput, error::kPermissionDenied},
      // wine does not hold a read to another program's lock, so this row stands for it here.
      {ERROR_LOCK_VIOLATION, HostStep::kTransferDisk, error::kPermissionDenied},
      {ERROR_WRITE_PROTECT, HostStep::kCreate, error::kPermissionDenied},
      {ERROR_TOO_MANY_OPEN_FILES, HostStep::kOpenOutput, error::kTooManyFiles},
      {ERROR_INVALID_NAME, HostStep::kOpenInput, error::kBadFileName},
      {ERROR_BAD_PATHNAME, HostStep::kCreate, error::kBadFileName},
      {ERROR_FILENAME_EXCED_RANGE, HostStep::kOpenInput, error::kBadFileName},
      {ERROR_INVALID_DRIVE, HostStep::kOpenInput, error::kDeviceUnavailable},
      {ERROR_NOT_READY, HostStep::kCreate, error::kDeviceUnavailable},
      {ERROR_CRC, HostStep::kTransferDisk, error::kDeviceIoError},
      {ERROR_GEN_FAILURE, HostStep::kTransferDevice, error::kDeviceIoError},
      // One the table does not name: the step's own number.
      {ERROR_INVALID_PARAMETER, HostStep::kOpenInput, error::kFileNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunErrorForHostError(SeamErrorNumber(c.windowsError), c.step), c.runError)
        << c.windowsError;
  }
  EXPECT_EQ(SeamErrorNumber(ERROR_SUCCESS), 0);
}

TEST(WindowsErrorsTest, AFullDiskIsAFullMedium) {
  for (const DWORD windowsError : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_FILE_TOO_LARGE}) {
    EXPECT_TRUE(IsMediumFull(SeamErrorNumber(windowsError))) << windowsError;
  }
  EXPECT_FALSE(IsMediumFull(SeamErrorNumber(ERROR_ACCESS_DENIED)));
}

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  WindowsFolder folder;
  WindowsFileSystem files;
  ChannelTable channels{files};
};

// Another program holding the table or the output without sharing it: 70, as the channel layer
// says for a sharing conflict.
TEST_F(WindowsFileSystemTest, ASharingViolationIs70) {
  const std::string table = folder.Path("table.dbf");
  const std::string output = folder.Path("out.txt");
  WriteFileBytes(table, "data");
  WriteFileBytes(output, "");
  {
    const OtherProgramsHandle held(table, GENERIC_READ, 0);
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel(table, 1, ChannelTable::kInput); }),
              error::kPermissionDenied);
  }
  {
    // A reader that lets others read only: no writer may open the file.
    const OtherProgramsHandle reader(output, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel(output, 2, ChannelTable::kOutput); }),
              error::kPermissionDenied);
  }
  // Once they let go, both open.
  EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel(table, 1, ChannelTable::kInput); }), 0);
  EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel(output, 2, ChannelTable::kOutput); }), 0);
}

// Names differing in case or separators are one file on Windows: the table is never opened as
// the output under another spelling.
TEST_F(WindowsFileSystemTest, OneFileWhateverTheCaseAndSeparators) {
  const std::string table = folder.Path("Table.dbf");
  WriteFileBytes(table, "data");
  const FileSystem::FactsResult facts = files.FactsOfPath(table);
  ASSERT_EQ(facts.error, 0);
  EXPECT_EQ(facts.facts.kind, FileKind::kRegular);
  EXPECT_EQ(facts.facts.size, 4u);
  std::string otherSpelling = folder.Path("TABLE.DBF");
  for (char& c : otherSpelling)
    if (c == '\\') c = '/';
  EXPECT_EQ(files.FactsOfPath(otherSpelling).facts.identity, facts.facts.identity);
  WriteFileBytes(folder.Path("other.dbf"), "data");
  EXPECT_NE(files.FactsOfPath(folder.Path("other.dbf")).facts.identity, facts.facts.identity);

  channels.OpenChannel(table, 1, ChannelTable::kInput);
  EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel(otherSpelling, 2, ChannelTable::kOutput); }),
            error::kFileAlreadyOpen);
}

// A name typed in code page 437 reaches the file system as the same characters in UTF-16.
TEST_F(WindowsFileSystemTest, ATypedNameIsCreatedInUnicode) {
  // "Ünïcödé.txt" in code page 437.
  channels.OpenChannel(folder.path() +
                           "\\\x9An\x8B"
                           "c\x94"
                           "d\x82.txt",
                       2, ChannelTable::kOutput);
  channels.WriteChannelLine(2, "line");
  channels.CloseAllChannels();
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(folder.Path("*.txt")).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::wstring(found.cFileName), L"\u00DCn\u00EFc\u00F6d\u00E9.txt");
  ::FindClose(search);
}

TEST_F(WindowsFileSystemTest, ARelativeNameIsOnTheCurrentDirectoryAndAMissingFolderIs76) {
  wchar_t before[MAX_PATH + 1];
  ::GetCurrentDirectoryW(MAX_PATH + 1, before);
  ASSERT_TRUE(::SetCurrentDirectoryW(WideFromUtf8(folder.path()).c_str()));
  channels.OpenChannel("sub\\..\\new.txt", 2, ChannelTable::kOutput);
  channels.CloseAllChannels();
  EXPECT_EQ(files.FactsOfPath(folder.Path("new.txt")).error, 0);
  EXPECT_EQ(
      RunErrorOf([&] { channels.OpenChannel("nofolder\\new.txt", 2, ChannelTable::kOutput); }),
      error::kPathNotFound);
  EXPECT_EQ(RunErrorOf([&] { channels.OpenChannel("missing.dbf", 1, ChannelTable::kInput); }),
            error::kFileNotFound);
  ::SetCurrentDirectoryW(before);
}

// Sizes, cuts and write positions past 4 GiB, where a DWORD no longer holds them.
TEST_F(WindowsFileSystemTest, FilesPastFourGibibytes) {
  const std::string path = folder.Path("large.txt");
  WriteFileBytes(path, "");
  const FileSystem::OpenResult opened = files.OpenForWriting(path);
  ASSERT_EQ(opened.error, 0);
  ASSERT_EQ(files.Write(opened.handle, "abc", 3, FileKind::kRegular).count, 3u);
  constexpr std::uint64_t kLarge = (std::uint64_t{5} << 30) + 7;
  ASSERT_EQ(files.CutTo(opened.handle, kLarge), 0);
  EXPECT_EQ(files.FactsOfHandle(opened.handle).facts.size, kLarge);
  // The cut leaves the next write where it was.
  EXPECT_EQ(files.NextWriteAt(opened.handle).offset, 3u);
  ASSERT_EQ(files.CutTo(opened.handle, 2), 0);
  EXPECT_EQ(files.FactsOfPath(path).facts.size, 2u);
  EXPECT_EQ(files.Close(opened.handle), 0);
}

TEST_F(WindowsFileSystemTest, AFolderAndADeviceAreKnownForWhatTheyAre) {
  EXPECT_EQ(files.FactsOfPath(folder.path()).facts.kind, FileKind::kDirectory);
  const FileSystem::OpenResult device = files.OpenForReading("NUL");
  ASSERT_EQ(device.error, 0);
  EXPECT_EQ(files.FactsOfHandle(device.handle).facts.kind, FileKind::kDevice);
  EXPECT_EQ(files.Read(device.handle, nullptr, 0).count, 0u);
  files.Close(device.handle);
  EXPECT_EQ(files.OpenForReading(folder.Path("none")).error, ENOENT);
}

}  // namespace
}  // namespace zorbel
