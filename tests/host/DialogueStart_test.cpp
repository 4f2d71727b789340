#include "host/DialogueStart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "host/PosixFileSystem.h"
#include "platform/TerminalSize.h"
#include "runtime/ChannelTable.h"
#include "support/PseudoTerminal.h"
#include "support/TemporaryFolder.h"

namespace zorbel {
namespace {

using testing::PseudoTerminal;

TEST(DialogueStart, ClosedStreamsAndTerminalsThatCannotShowTheScreen) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const ClosedStandardStreams open{};
  const std::string small(kTerminalTooSmallMessage);
  const std::string dumb(kTerminalWithoutCursorMessage);
  const struct {
    const char* name;
    ClosedStandardStreams closed;
    int output;
    unsigned short columns, rows;
    const char* term;
    std::optional<std::string> refused;
  } cases[] = {
      {"input closed",
       {true, false, false},
       pipeFds[1],
       80,
       25,
       "xterm",
       "zorbel: standard input is closed"},
      {"output closed",
       {false, true, false},
       pipeFds[1],
       80,
       25,
       "xterm",
       "zorbel: standard output is closed"},
      {"error closed only", {false, false, true}, pipeFds[1], 80, 25, "xterm", std::nullopt},
      {"output a pipe", open, pipeFds[1], 80, 25, "dumb", std::nullopt},
      {"terminal large enough", open, terminal.Slave(), 132, 43, "xterm", std::nullopt},
      {"no TERM", open, terminal.Slave(), 80, 25, nullptr, std::nullopt},
      {"TERM=dumb", open, terminal.Slave(), 80, 25, "dumb", dumb},
      {"too narrow", open, terminal.Slave(), 79, 25, "xterm", small},
      {"too short", open, terminal.Slave(), 80, 24, "xterm", small},
  };
  for (const auto& c : cases) {
    terminal.SetWindow(c.columns, c.rows);
    EXPECT_EQ(DialogueStartRefused(c.closed, c.output, c.term), c.refused) << c.name;
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

bool Holds(const std::vector<FileIdentity>& held, FileSystem& files, int fd) {
  const FileIdentity identity = files.FactsOfHandle(fd).facts.identity;
  return std::find(held.begin(), held.end(), identity) != held.end();
}

// Its own pipes in every mode; a redirected standard input only when it is a pipe or device
// (a file it reads names from may well be a table); standard output only for output, and only
// when it is a regular file, which receives the final screen.
TEST(DialogueStart, FilesHeldByTheDialogue) {
  PosixFileSystem files;
  TemporaryFolder folder("zorbel-held-");
  const std::string path = folder.path() + "/screen.txt";
  ASSERT_EQ(files.Create(path), 0);
  const FileSystem::OpenResult file = files.OpenForWriting(path);
  ASSERT_EQ(file.error, 0);
  int own[2];
  int keys[2];
  ASSERT_EQ(pipe2(own, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
  const std::array<FileSystem::Handle, 2> ownPipes = {own[0], own[1]};

  const HeldFiles redirected = FilesHeldByTheDialogue(files, ownPipes, keys[0], false, file.handle);
  EXPECT_TRUE(Holds(redirected.anyMode, files, own[0]));
  EXPECT_TRUE(Holds(redirected.anyMode, files, own[1]));
  EXPECT_TRUE(Holds(redirected.anyMode, files, keys[0]));
  EXPECT_FALSE(Holds(redirected.anyMode, files, file.handle));
  EXPECT_TRUE(Holds(redirected.forOutput, files, file.handle));

  const HeldFiles fromFile = FilesHeldByTheDialogue(files, ownPipes, file.handle, false, keys[1]);
  EXPECT_FALSE(Holds(fromFile.anyMode, files, file.handle));
  EXPECT_TRUE(fromFile.forOutput.empty());

  const HeldFiles typed = FilesHeldByTheDialogue(files, ownPipes, keys[0], true, keys[1]);
  EXPECT_EQ(typed.anyMode.size(), 2u);

  for (const int fd : {own[0], own[1], keys[0], keys[1]})
    close(fd);
  files.Close(file.handle);
}

}  // namespace
}  // namespace zorbel
