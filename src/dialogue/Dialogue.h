#pragma once

#include "dialogue/MainRoutine.h"
#include "input/PromptedInput.h"
#include "keyboard/Keyboard.h"
#include "platform/FileSystem.h"
#include "platform/Terminal.h"
#include "runtime/ChannelTable.h"
#include "runtime/TrapTable.h"
#include "screen/TextScreen.h"

namespace zorbel {

// The dialogue's objects over a host's display and files, as every host's main wires them: the
// keyboard queue its key reader delivers to, the screen, the channels, the traps, the prompted
// input and the main routine.
class Dialogue {
 public:
  // keyWait: whether the ends wait for a key (keys and screen both on the console).
  Dialogue(Terminal& terminal, FileSystem& files, bool keyWait);

  Keyboard& keyboard() { return keyboard_; }
  ChannelTable& channels() { return channels_; }

  // Opens the screen and runs the main routine to its end; returns the exit status.
  int Run();

 private:
  Keyboard keyboard_;
  TextScreen screen_;
  ChannelTable channels_;
  TrapTable traps_;
  PromptedInput input_;
  MainRoutine program_;
};

}  // namespace zorbel
