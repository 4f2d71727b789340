#include "winhost/ConsoleModes.h"

namespace zorbel {

ConsoleModes::ConsoleModes(HANDLE input) : input_(input) {
  if (!::GetConsoleMode(input_, &found_)) return;
  active_ = ::SetConsoleMode(input_, kDialogueInputMode) != FALSE;
}

ConsoleModes::~ConsoleModes() {
  Restore();
}

void ConsoleModes::Restore() noexcept {
  if (!active_) return;
  active_ = false;
  ::SetConsoleMode(input_, found_);
}

}  // namespace zorbel
