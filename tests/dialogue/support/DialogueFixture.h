#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "dialogue/MainRoutine.h"
#include "host/PosixFileSystem.h"
#include "input/PromptedInput.h"
#include "keyboard/Keyboard.h"
#include "runtime/ChannelTable.h"
#include "runtime/TrapTable.h"
#include "screen/MemoryTerminal.h"
#include "screen/TextScreen.h"
#include "support/TemporaryFolder.h"

namespace zorbel {

inline constexpr KeyPress kEnterKey{13, 28, 0};
inline constexpr KeyPress kCtrlCKey{3, 46, shift::kCtrl};
inline constexpr KeyPress kCtrlSKey{19, 31, shift::kCtrl};

// A display in memory that shows each update to the test as well, as a user sees the screen.
class WatchedTerminal : public MemoryTerminal {
 public:
  void Present(const ScreenImage& image, const ScreenDamage& damage) override {
    MemoryTerminal::Present(image, damage);
    if (onPresent) onPresent(image);
  }

  std::function<void(const ScreenImage&)> onPresent;
};

// The whole program in this process: a memory screen, keys typed ahead by the test, real files
// in a fresh temporary folder that is the current directory while the test runs.
class DialogueFixture : public TemporaryFolderTest {
 protected:
  DialogueFixture() : TemporaryFolderTest("zorbel-conversion-") {}

  // Each character as a key, then Enter.
  void TypeLine(std::string_view text);
  void Press(const KeyPress& key) { keyboard_.Deliver(key); }

  // Runs the program until it ends; the typed keys are all there is.
  int Run();

  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // A row as UTF-8 text without trailing blanks.
  std::string Row(int row) const;
  // Columns first..first+length-1 of a row as code page 437 bytes.
  std::string Cells(int row, int first, int length) const;

  WatchedTerminal terminal_;
  Keyboard keyboard_;
  TextScreen screen_{terminal_, keyboard_};
  PosixFileSystem files_;
  ChannelTable channels_{files_};
  TrapTable traps_{screen_, keyboard_, channels_, EndSetting{false, std::chrono::milliseconds{0}}};
  PromptedInput input_{screen_, [this] { traps_.BreakEnd(); }};
  MainRoutine program_{screen_, input_, channels_, traps_};
};

}  // namespace zorbel
