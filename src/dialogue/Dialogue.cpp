#include "dialogue/Dialogue.h"

#include "runtime/ProgramRunner.h"

namespace zorbel {

Dialogue::Dialogue(Terminal& terminal, FileSystem& files, bool keyWait)
    : screen_(terminal, keyboard_),
      channels_(files),
      traps_(screen_, keyboard_, channels_, EndSetting{.keyWait = keyWait}),
      input_(screen_, [this] { traps_.BreakEnd(); }),
      program_(screen_, input_, channels_, traps_) {}

int Dialogue::Run() {
  screen_.OpenScreen();
  return RunProgram(traps_, [this] { program_.Run(); });
}

}  // namespace zorbel
