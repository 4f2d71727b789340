#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "keyboard/Keyboard.h"
#include "platform/KeyPress.h"
#include "runtime/ChannelTable.h"
#include "runtime/ProgramExit.h"
#include "runtime/TrapTable.h"
#include "runtime/support/ChannelFixture.h"
#include "screen/MemoryTerminal.h"
#include "screen/TextScreen.h"

namespace zorbel {

inline constexpr KeyPress kCtrlS{19, 31, shift::kCtrl};
inline const std::string kCtrlSCode{'\x04', '\x1f'};
inline constexpr int kCtrlSTrap = 20;

// A trap table over a memory screen, a keyboard fed by the test and real channels in a
// temporary folder (the current directory). The end's key wait is off unless a test turns it
// on, and there is never a pause.
class TrapFixture : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    MakeTraps(false);
  }
  void TearDown() override {
    traps_.reset();
    ChannelFixture::TearDown();
  }

  void MakeTraps(bool keyWait) {
    traps_.reset();
    traps_ = std::make_unique<TrapTable>(screen_, keyboard_, channels_,
                                         EndSetting{keyWait, std::chrono::milliseconds{0}});
  }

  TrapTable& traps() { return *traps_; }

  // What CountedByteRead does on every byte.
  void ArmCtrlS(const TrapHandler& handler) {
    traps().DefineKeyTrap(kCtrlSTrap, kCtrlSCode);
    traps().SetKeyTrapHandler(kCtrlSTrap, handler);
    traps().EnableKeyTrap(kCtrlSTrap);
  }

  // The row as text without trailing blanks.
  std::string Row(int row) const {
    std::string text = screen_.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  MemoryTerminal terminal_;
  Keyboard keyboard_;
  TextScreen screen_{terminal_, keyboard_};
  ChannelTable channels_{files_};
  std::unique_ptr<TrapTable> traps_;
};

// The status of the ProgramExit that the call throws; -1 (and a failure) when it throws none.
inline int ExitStatusOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "no end of the program";
  return -1;
}

}  // namespace zorbel
