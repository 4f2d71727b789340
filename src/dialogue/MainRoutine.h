#pragma once

#include <string>

#include "dialogue/TableCopy.h"
#include "input/PromptedInput.h"
#include "runtime/ChannelTable.h"
#include "runtime/TrapTable.h"
#include "screen/TextScreen.h"

namespace zorbel {

// The program: the start screen, the two file names, and the hand-over to the copy. Every
// failure after the first arming brings the user back to the table-name prompt.
class MainRoutine {
 public:
  MainRoutine(TextScreen& screen, PromptedInput& input, ChannelTable& channels, TrapTable& traps);

  // Does not return: the program ends in the copy's finish or through the break end.
  [[noreturn]] void Run();

 private:
  void PaintStartScreen();
  void TableNamePrompt();
  void RetryHandler();

  TextScreen& screen_;
  PromptedInput& input_;
  ChannelTable& channels_;
  TrapTable& traps_;
  TableCopy copy_;

  std::string tableName_;
  std::string extension_;
  std::string outputName_;
};

// The last three characters of a name (all of it when shorter), a-z upper-cased.
std::string ExtensionOf(std::string_view name);

}  // namespace zorbel
