#include "host/DialogueNotices.h"

namespace zorbel {

std::string FinalScreenLeftReadable(const PosixTerminal& tty) {
  return tty.ScreenHeldFromASmallWindow().value_or("");
}

}  // namespace zorbel
