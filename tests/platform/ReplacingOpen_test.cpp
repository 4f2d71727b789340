#include "platform/ReplacingOpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/support/MemoryFiles.h"

namespace zorbel {
namespace {

using Log = std::vector<std::string>;

// What each opening meets, and what it asks of the host on the way: an output is never cut by
// its open, and a name without a file gets an empty one, opened in turn.
TEST(OpenForReplacingTest, EachOpeningTellsWhatItFoundOrWhichStepFailed) {
  const struct {
    const char* what;
    std::optional<std::string> before;  // the file the name holds; none without a value
    std::deque<int> openErrors;
    int createError;
    int factsError;
    int error;
    ReplacingOpen::Step failed;
    bool created;
    Log log;
  } cases[] = {
      {"an existing file, kept whole",
       "old lines\r\n",
       {},
       0,
       0,
       0,
       ReplacingOpen::kOpen,
       false,
       {"open", "facts"}},
      {"an existing empty file", "", {}, 0, 0, 0, ReplacingOpen::kOpen, false, {"open", "facts"}},
      {"a name without a file",
       std::nullopt,
       {},
       0,
       0,
       0,
       ReplacingOpen::kOpen,
       true,
       {"open", "create", "open", "facts"}},
      {"an open refused: nothing is made",
       std::nullopt,
       {EACCES},
       0,
       0,
       EACCES,
       ReplacingOpen::kOpen,
       false,
       {"open"}},
      {"the making refused",
       std::nullopt,
       {},
       ENOSPC,
       0,
       ENOSPC,
       ReplacingOpen::kCreate,
       false,
       {"open", "create"}},
      {"the file made, its open refused",
       std::nullopt,
       {0, EMFILE},
       0,
       0,
       EMFILE,
       ReplacingOpen::kOpen,
       false,
       {"open", "create", "open"}},
      {"the open handle's facts refused: it is closed",
       "old",
       {},
       0,
       EIO,
       EIO,
       ReplacingOpen::kFacts,
       false,
       {"open", "facts", "close"}},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    if (c.before) files.contents["out.txt"] = *c.before;
    files.openErrors = c.openErrors;
    files.createError = c.createError;
    files.factsError = c.factsError;
    {
      const ReplacingOpen opened = OpenForReplacing(files, "out.txt");
      EXPECT_EQ(opened.error, c.error) << c.what;
      EXPECT_EQ(opened.failed, c.failed) << c.what;
      EXPECT_EQ(opened.created, c.created) << c.what;
      EXPECT_EQ(opened.handle.IsOpen(), c.error == 0) << c.what;
      EXPECT_EQ(files.OpenCount(), c.error == 0 ? 1u : 0u) << c.what;
      EXPECT_EQ(files.log, c.log) << c.what;
      if (c.error == 0) {
        EXPECT_EQ(opened.facts.kind, FileKind::kRegular) << c.what;
        EXPECT_EQ(opened.facts.size, c.before.value_or("").size()) << c.what;
        EXPECT_EQ(files.Held(opened.handle.get()), c.before.value_or("")) << c.what;
      }
    }
    // Whatever the opening met, what the name held is still there, and a name is given a
    // file only by a making that succeeds.
    if (c.before) {
      EXPECT_EQ(files.contents.at("out.txt"), *c.before) << c.what;
    } else {
      const bool made = std::count(c.log.begin(), c.log.end(), "create") == 1 && c.createError == 0;
      EXPECT_EQ(files.contents.count("out.txt"), made ? 1u : 0u) << c.what;
    }
  }
}

TEST(CutUnlessEmptyTest, OnlyAFileThatHoldsBytesOrCannotTellIsCut) {
  const struct {
    const char* what;
    std::string before;
    int factsError;
    int cutError;
    int result;
    bool cut;
  } cases[] = {
      {"a file that holds bytes", "old lines", 0, 0, 0, true},
      {"an empty file is left as it is", "", 0, 0, 0, false},
      {"a file whose facts are unknown", "old lines", EIO, 0, 0, true},
      {"a cut the host refuses", "old lines", 0, EROFS, EROFS, true},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.contents["out.txt"] = c.before;
    const FileSystem::Handle handle = files.OpenForWriting("out.txt").handle;
    files.factsError = c.factsError;
    files.cutError = c.cutError;
    files.log.clear();
    EXPECT_EQ(CutUnlessEmpty(files, handle), c.result) << c.what;
    const Log asked = c.cut ? Log{"facts", "cut"} : Log{"facts"};
    EXPECT_EQ(files.log, asked) << c.what;
    EXPECT_EQ(files.Held(handle), c.cut && c.cutError == 0 ? "" : c.before) << c.what;
  }
}

}  // namespace
}  // namespace zorbel
