#include "host/DialogueNotices.h"

namespace zorbel {

std::optional<std::string> RedirectedScreenNotice(bool inputIsTerminal, bool outputIsTerminal) {
  if (!inputIsTerminal || outputIsTerminal) return std::nullopt;
  return "zorbel: the screen goes to standard output, which is no terminal, as text at the end; "
         "type the table's name and the new file's name, each followed by Enter\n";
}

std::string FinalScreenLeftReadable(const PosixTerminal& tty) {
  return tty.ScreenHeldFromASmallWindow().value_or("");
}

}  // namespace zorbel
