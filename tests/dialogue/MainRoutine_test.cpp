#include "dialogue/MainRoutine.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue/support/DialogueFixture.h"
#include "support/DbfTable.h"

namespace zorbel {
namespace {

using testing::SampleTable;

constexpr std::string_view kExtensionMessage =
    " *** Please enter a valid dBASE file name with the extension .DBF *** ";
constexpr std::string_view kRetryMessage = " **  File not found, try again. ** ";

TEST(ExtensionTest, LastThreeCharactersUpperCased) {
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {
      {"SALES.DBF", "DBF"},
      {"sales.dbf", "DBF"},
      {"SALESDBF", "DBF"},
      {"dbf", "DBF"},
      {"x.dBf", "DBF"},
      {"SALES.DB", ".DB"},
      {"DB", "DB"},
      {"", ""},
      {"SALES.DBF.", "BF."},
      {"a", "A"},
      {"\x82"
       "bf",
       "\x82"
       "BF"},  // é stays as it is
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtensionOf(c.name), c.extension) << c.name;
}

TEST_F(DialogueFixture, StartScreenAndBreakAtTheFirstPrompt) {
  for (char c : std::string("abc"))
    Press({static_cast<uint8_t>(c), 0, 0});
  Press(kCtrlCKey);

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(Row(1), std::string(62, ' ') + "ZORBEL 1.0 2026");
  EXPECT_EQ(Row(3), "              ┌───────────────────────────────────────────────────┐");
  EXPECT_EQ(Row(4), "              │ Convert a dBASE file to a Fixed Length ASCII File │");
  EXPECT_EQ(Row(5), "              └───────────────────────────────────────────────────┘");
  EXPECT_EQ(Row(7), "   Enter the dBASE (.DBF) file name to convert: ? abc*Break*");
  EXPECT_EQ(Row(23), "Press Ctrl/C to cancel");
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(DialogueFixture, NameWithoutTheExtensionIsAskedAgain) {
  WriteFile("people.dbf", SampleTable(2).Bytes());
  TypeLine("longname.xyz");
  TypeLine("people.dbf");
  TypeLine("out.txt");

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(terminal_.bells(), 1);
  // The second answer is written over the first; the first one's tail stays visible.
  EXPECT_EQ(Row(7), "   Enter the dBASE (.DBF) file name to convert: ? people.dbfyz");
  EXPECT_EQ(Row(9), "   Enter a name for your new fixed length file: ? out.txt");
  EXPECT_EQ(Cells(11, 5, 23), std::string(23, ' '));  // the message was blanked
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(2).ExpectedText());
  EXPECT_FALSE(Exists("longname.xyz"));
}

TEST_F(DialogueFixture, ExtensionMessageOnRow11) {
  TypeLine("SALES.DB");
  Press(kCtrlCKey);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cells(11, 5, kExtensionMessage.size()), kExtensionMessage);
  EXPECT_EQ(terminal_.bells(), 1);
}

TEST_F(DialogueFixture, MissingTableThenACorrectedName) {
  WriteFile("people.dbf", SampleTable(3).Bytes());
  TypeLine("missing.dbf");
  TypeLine("people.dbf");
  TypeLine("out.txt");

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_FALSE(Exists("missing.dbf"));
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(3).ExpectedText());
  // The retry message was blanked once the table opened; the box was drawn over the rest.
  EXPECT_EQ(Cells(11, 22, 7), "      \xDA");
  EXPECT_EQ(Cells(11, 52, 5), "     ");
}

TEST_F(DialogueFixture, OutputNamingTheTableIsRefusedUntilTheUserEnds) {
  const std::string table = SampleTable(3).Bytes();
  WriteFile("people.dbf", table);
  TypeLine("people.dbf");
  TypeLine("./people.dbf");  // the same file spelled differently
  TypeLine("people.dbf");    // channel 1 is still open: refused
  Press(kCtrlCKey);

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(ReadFile("people.dbf"), table);
  EXPECT_EQ(terminal_.bells(), 2);
  EXPECT_EQ(Cells(11, 22, kRetryMessage.size()), kRetryMessage);
  // The break came at an empty third answer, written over the second one.
  EXPECT_EQ(Row(7), "   Enter the dBASE (.DBF) file name to convert: ? *Break*dbf");
}

TEST_F(DialogueFixture, BreakAtTheOutputPromptClosesTheTable) {
  WriteFile("people.dbf", SampleTable(1).Bytes());
  TypeLine("people.dbf");
  for (char c : std::string("out"))
    Press({static_cast<uint8_t>(c), 0, 0});
  Press(kCtrlCKey);

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(Row(9), "   Enter a name for your new fixed length file: ? out*Break*");
  EXPECT_FALSE(Exists("out"));
}

TEST_F(DialogueFixture, CtrlSBeforeTheTrapIsArmedIsTypedIntoTheName) {
  Press({'a', 30, 0});
  Press(kCtrlSKey);
  TypeLine(".dbf");

  EXPECT_EQ(Run(), 1);  // the typed input ends at the next prompt

  // A control character makes a bad file name.
  EXPECT_EQ(Cells(7, 51, 6), "a\x13.dbf");
  EXPECT_EQ(Cells(11, 22, kRetryMessage.size()), kRetryMessage);
}

TEST_F(DialogueFixture, EndOfTypedInputAtAPromptEndsWithAMessage) {
  TypeLine("missing.dbf");

  EXPECT_EQ(Run(), 1);

  EXPECT_EQ(Cells(11, 22, kRetryMessage.size()), kRetryMessage);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown = shown || Row(row) == "Input past end of file";
  EXPECT_TRUE(shown);
}

// A pause that comes while typed characters wait to be entered. The editor enters them only when
// no key is waiting, and the pause hides no queued key: with keys queued behind them they are not
// shown during the pause and come with those keys after it; with none, they are shown before the
// editor waits. Either way the key that ends the pause is swallowed.
struct PendingPauseCase {
  const char* name;
  const char* typedAhead;           // before the prompt; a CR is Enter
  const char* typedAfter;           // once the pause has ended
  const char* shownDuringThePause;  // the answer's first cells, from column 51 of row 7
  int cursorColumnDuringThePause;
};

void PrintTo(const PendingPauseCase& c, std::ostream* out) {
  *out << c.name;
}

class PendingPauseTest : public DialogueFixture,
                         public ::testing::WithParamInterface<PendingPauseCase> {
 protected:
  void PressAll(std::string_view keys) {
    for (char c : keys)
      Press(c == '\r' ? kEnterKey : KeyPress{static_cast<uint8_t>(c), 0, 0});
  }
};

TEST_P(PendingPauseTest, PendingCharactersWaitForTheQueuedKeysAndNotForThePause) {
  const PendingPauseCase& c = GetParam();
  WriteFile("ab.dbf", SampleTable(2).Bytes());
  PressAll(c.typedAhead);

  // The editor's first wait, the key it takes there, its next wait.
  enum class Step { kFirstWait, kFirstKey, kNextWait, kDone } step = Step::kFirstWait;
  std::string shown;
  int cursorColumn = 0;
  terminal_.onPresent = [&](const ScreenImage& image) {
    switch (step) {
      case Step::kFirstWait:
        if (image.cursorVisible) step = Step::kFirstKey;
        break;
      case Step::kFirstKey:
        if (image.cursorVisible) break;
        Press(kPauseKey);
        step = Step::kNextWait;
        break;
      case Step::kNextWait:
        if (!image.cursorVisible) break;
        shown = Cells(7, 51, 6);
        cursorColumn = image.cursorColumn;
        Press({'y', 21, 0});  // ends the pause
        PressAll(c.typedAfter);
        step = Step::kDone;
        break;
      case Step::kDone:
        break;
    }
  };

  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(step, Step::kDone);
  EXPECT_EQ(shown, c.shownDuringThePause);
  EXPECT_EQ(cursorColumn, c.cursorColumnDuringThePause);
  EXPECT_EQ(Cells(7, 51, 7), "ab.dbf ");
  EXPECT_EQ(ReadFile("out.txt"), SampleTable(2).ExpectedText());
}

INSTANTIATE_TEST_SUITE_P(Pauses, PendingPauseTest,
                         ::testing::Values(PendingPauseCase{"KeysQueuedBehindThem",
                                                            "ab.dbf\rout.txt\r", "", "      ", 51},
                                           PendingPauseCase{"NoKeyQueuedBehindThem", "a",
                                                            "b.dbf\rout.txt\r", "a     ", 52}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorbel
