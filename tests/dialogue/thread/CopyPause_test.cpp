// A pause during a copy, on the real trap table's keyboard side, ended by a key from another
// thread; this runs under ThreadSanitizer as well as with the other dialogue tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialogue/support/DialogueFixture.h"
#include "support/DbfTable.h"

namespace zorbel {
namespace {

using testing::SampleTable;

// The pause holds the copy at its next polling point until a key other than Insert or the
// pause key again, and that key is swallowed, Ctrl+S too. A key queued before the pause stays
// visible to the copy's key poll, which the pause does not hold: the copy stops at the record
// where the key came, and the end's own polling point holds the pause.
struct CopyPauseCase {
  const char* name;
  std::vector<KeyPress> atTheSecondRecord;  // typed as the count shows 2
  std::vector<KeyPress> endingThePause;     // typed by another thread a little later
  int recordsCopied;
};

void PrintTo(const CopyPauseCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr KeyPress kTypedKey{'x', 45, 0};
constexpr KeyPress kEndingKey{'y', 21, 0};
constexpr KeyPress kInsertKey{0, scan::kIns, 0};

class CopyPauseTest : public DialogueFixture,
                      public ::testing::WithParamInterface<CopyPauseCase> {};

TEST_P(CopyPauseTest, HoldsTheCopyAtItsNextPollingPointAndHidesNoQueuedKey) {
  const CopyPauseCase& c = GetParam();
  WriteFile("table.dbf", SampleTable(5).Bytes());
  TypeLine("table.dbf");
  TypeLine("out.txt");

  bool pauseRequested = false;
  bool shownDuringThePause = false;
  std::atomic<bool> pauseEnding{false};
  std::thread typist;
  terminal_.onPresent = [&](const ScreenImage&) {
    if (pauseRequested) {
      shownDuringThePause = shownDuringThePause || !pauseEnding.load();
      return;
    }
    if (Cells(16, 42, 6) != "     2") return;
    for (const KeyPress& key : c.atTheSecondRecord)
      Press(key);
    pauseRequested = true;
    typist = std::thread([&] {
      // Time for the copy to come to its hold; later, it only finds the pause over.
      std::this_thread::sleep_for(std::chrono::milliseconds{50});
      pauseEnding.store(true);
      for (const KeyPress& key : c.endingThePause)
        Press(key);
    });
  };

  const int status = Run();
  if (typist.joinable()) typist.join();

  EXPECT_EQ(status, 0);
  ASSERT_TRUE(pauseRequested);
  EXPECT_FALSE(shownDuringThePause) << "the program went on during the pause";
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(c.recordsCopied).ExpectedText());
  EXPECT_EQ(Cells(16, 42, 6), "     " + std::to_string(c.recordsCopied));
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, CopyPauseTest,
    ::testing::Values(CopyPauseCase{"AKeyQueuedBeforeItStopsTheCopyThere",
                                    {kTypedKey, kPauseKey},
                                    {kInsertKey, kEndingKey},
                                    2},
                      CopyPauseCase{"AloneTheCopyGoesOnAfterIt",
                                    {kPauseKey},
                                    {kInsertKey, kPauseKey, kEndingKey},
                                    5},
                      CopyPauseCase{"CtrlSEndsItAndSetsNoTrap", {kPauseKey}, {kCtrlSKey}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorbel
