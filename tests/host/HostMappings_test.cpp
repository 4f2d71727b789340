#include "host/HostMappings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "host/HostFiles.h"
#include "support/TemporaryFolder.h"

namespace zorbel {
namespace {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// Reads through a volatile pointer, so that the load really happens where the test says.
char ByteAt(const char* bytes, std::size_t at) {
  return static_cast<const volatile char*>(bytes)[at];
}

class HostMappingsTest : public ::testing::Test {
 protected:
  // A file of three pages, each byte its page's letter, opened for reading.
  void SetUp() override {
    const std::string text =
        std::string(kPage, 'a') + std::string(kPage, 'b') + std::string(kPage, 'c');
    WriteWholeFile("table.dbf", text);
    handle_ = files_.OpenForReading("table.dbf").handle;
    ASSERT_GE(handle_, 0);
  }
  void TearDown() override { files_.Close(handle_); }

  TemporaryFolder folder_{"zorbel-mappings-"};
  HostFiles files_;
  FileSystem::Handle handle_ = -1;
};

// The file shortened to one page under a window of three: the lost pages read as zeros, the
// flag rises, the page left keeps its bytes, and the window still unmaps.
TEST_F(HostMappingsTest, PageLostUnderAWindowReadsAsZerosAndRaisesTheFlag) {
  MappingGuard guard;
  // From an offset inside the first page, so that the window does not begin at a page.
  const FileSystem::Window window = files_.Map(handle_, 7, 3 * kPage - 7);
  ASSERT_EQ(window.error, 0);
  ASSERT_EQ(window.cutShort, &CutShortFlag());
  EXPECT_EQ(ByteAt(window.bytes, 2 * kPage), 'c');
  EXPECT_FALSE(window.cutShort->load());

  const int writable = ::open("table.dbf", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writable, 0);
  ASSERT_EQ(::ftruncate(writable, static_cast<off_t>(kPage)), 0);
  ::close(writable);

  EXPECT_EQ(ByteAt(window.bytes, 2 * kPage + 100), '\0');
  EXPECT_TRUE(window.cutShort->load());
  EXPECT_EQ(ByteAt(window.bytes, kPage + 1), '\0');
  EXPECT_EQ(ByteAt(window.bytes, 0), 'a');
  EXPECT_EQ(ByteAt(window.bytes, kPage - 8), 'a');
  files_.Unmap(window);
}

// A new guard lowers the flag a former one left raised.
TEST_F(HostMappingsTest, AGuardBeginsWithTheFlagLowered) {
  {
    MappingGuard guard;
    const FileSystem::Window window = files_.Map(handle_, 0, 2 * kPage);
    ASSERT_EQ(window.error, 0);
    const int writable = ::open("table.dbf", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writable, 0);
    ASSERT_EQ(::ftruncate(writable, 0), 0);
    ::close(writable);
    EXPECT_EQ(ByteAt(window.bytes, kPage), '\0');
    EXPECT_TRUE(CutShortFlag().load());
    files_.Unmap(window);
  }
  MappingGuard guard;
  EXPECT_FALSE(CutShortFlag().load());
}

// A SIGBUS outside the host's windows (here a mapping of its own past the file's end) still ends
// the program by the signal.
TEST_F(HostMappingsTest, SigbusElsewhereKeepsItsDefaultAction) {
  EXPECT_EXIT(
      {
        MappingGuard guard;
        void* other = ::mmap(nullptr, 5 * kPage, PROT_READ, MAP_PRIVATE,
                             ::open("table.dbf", O_RDONLY | O_CLOEXEC), 0);
        if (other == MAP_FAILED) std::_Exit(2);
        ByteAt(static_cast<const char*>(other), 4 * kPage);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

TEST_F(HostMappingsTest, OneGuardAtATimeAndTheDispositionComesBack) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGBUS, nullptr, &before), 0);
  {
    MappingGuard guard;
    struct sigaction during {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &during), 0);
    EXPECT_NE(during.sa_flags & SA_SIGINFO, 0);
    EXPECT_THROW(MappingGuard{}, std::logic_error);
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
}

}  // namespace
}  // namespace zorbel
