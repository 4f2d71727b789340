// Stopping a long copy on the real terminal: a key, Ctrl+S, a terminating signal. Wherever the
// stop falls, the file holds whole lines of the table, and the count shown is their number.
#include <gtest/gtest.h>
#include <vterm.h>

#include <csignal>
#include <memory>
#include <string>

#include "ZorbelSession.h"
#include "support/DbfTable.h"

namespace zorbel::e2e {
namespace {

using testing::DbfTable;
using testing::SampleTable;

// Long enough that the copy, one terminal update per record, is far from its end when the
// stop arrives, even without AddressSanitizer.
constexpr int kLongTableRecords = 300000;
constexpr std::size_t kLineLength = 18 + 2;  // SampleTable's data bytes and CR LF

const DbfTable& LongTable() {
  static const DbfTable table = SampleTable(kLongTableRecords);
  return table;
}

const std::string& LongTableText() {
  static const std::string text = LongTable().ExpectedText();
  return text;
}

long StartLongCopy(PtyScreen& screen) {
  return StartCopy(screen, "long.dbf");
}

class LongCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("long.dbf", LongTable().Bytes()); }

  RunFolder folder_;
};

struct StopKeyCase {
  const char* name;
  const char* keys;  // as the terminal sends them
};

void PrintTo(const StopKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class StopKeyTest : public LongCopyTest, public ::testing::WithParamInterface<StopKeyCase> {};

// Any key stops the copy at the next record; Ctrl+S, trapped, ends it before the next deletion
// flag. Both end normally: row 23 blanked, no key wait.
TEST_P(StopKeyTest, StopsTheCopyAfterAWholeLine) {
  PtyScreen screen(ZorbelIn(folder_));
  const long seenBefore = StartLongCopy(screen);
  ASSERT_GT(seenBefore, 0) << screen.ScreenText();
  screen.SendKeys(GetParam().keys);

  const auto exit = screen.WaitForExit(std::chrono::seconds{60});
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->code, 0);

  const long shown = ConvertedShown(screen);
  EXPECT_GE(shown, seenBefore);
  EXPECT_LT(shown, kLongTableRecords) << "the copy ran to its end: the key came too late";
  const long lines = WholeLinePrefixLines(folder_.Read("out.txt"), LongTableText(), kLineLength);
  EXPECT_EQ(lines, shown) << screen.ScreenText();
  EXPECT_EQ(Row(screen, 23), "") << screen.ScreenText();
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));
  EXPECT_FALSE(ScreenHolds(screen, "*Break*"));
  EXPECT_EQ(Cells(screen, 16, 52, 8), "%300,000");
  EXPECT_EQ(screen.Cursor().row, 24);
  EXPECT_EQ(screen.Cursor().column, 1);
  EXPECT_TRUE(screen.Cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(Keys, StopKeyTest,
                         ::testing::Values(StopKeyCase{"Letter", "x"}, StopKeyCase{"Enter", "\r"},
                                           StopKeyCase{"CtrlCIsAnOrdinaryKeyHere", "\x03"},
                                           StopKeyCase{"CtrlS", "\x13"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The final screen replayed into a fresh emulator, then bytes of a later program: whether the
// terminal was handed back with autowrap on and the whole screen as the scroll region.
class Replay {
 public:
  Replay(const std::string& output, int rows, int columns)
      : vterm_(vterm_new(rows, columns), &vterm_free) {
    vterm_set_utf8(vterm_.get(), 1);
    screen_ = vterm_obtain_screen(vterm_.get());
    vterm_screen_reset(screen_, 1);
    Feed(output);
  }
  void Feed(std::string_view bytes) { vterm_input_write(vterm_.get(), bytes.data(), bytes.size()); }
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
      AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return Trimmed(text);
  }

 private:
  std::unique_ptr<VTerm, decltype(&vterm_free)> vterm_;
  VTermScreen* screen_ = nullptr;
};

TEST_F(LongCopyTest, TerminateSignalEndsTheCopyWithWholeLinesAndRestoresTheTerminal) {
  PtyScreen screen(ZorbelIn(folder_));
  ASSERT_GT(StartLongCopy(screen), 0) << screen.ScreenText();
  screen.SendSignal(SIGTERM);

  const auto exit = screen.WaitForExit(std::chrono::seconds{60});
  ASSERT_TRUE(exit.has_value()) << screen.ScreenText();
  EXPECT_TRUE(exit->exited) << "ended by signal " << exit->signal;
  EXPECT_EQ(exit->code, 128 + SIGTERM);

  const long lines = WholeLinePrefixLines(folder_.Read("out.txt"), LongTableText(), kLineLength);
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, kLongTableRecords);
  // The record in hand when the signal came may have been written after the counter was last
  // drawn, never more than that one.
  const long shown = ConvertedShown(screen);
  EXPECT_GE(lines, shown);
  EXPECT_LE(lines, shown + 1);
  EXPECT_FALSE(ScreenHolds(screen, kKeyWaitText));
  EXPECT_TRUE(screen.Cursor().visible);
  EXPECT_EQ(screen.Cursor().shape, CursorShapeSeen::kBlock);  // the emulator's default

  Replay after(screen.Output(), 25, 80);
  ASSERT_EQ(after.Row(3), Row(screen, 3));
  // A line feed on row 25 scrolls the whole screen: the region is rows 1-25 again.
  after.Feed("\x1b[25;1H\n");
  EXPECT_EQ(after.Row(2), Row(screen, 3));
  EXPECT_EQ(after.Row(15), Row(screen, 16));
  // Text past column 80 wraps to the next row.
  after.Feed("\x1b[20;75H0123456789");
  EXPECT_EQ(after.Row(20), std::string(74, ' ') + "012345");
  EXPECT_EQ(after.Row(21), "6789");
}

}  // namespace
}  // namespace zorbel::e2e
