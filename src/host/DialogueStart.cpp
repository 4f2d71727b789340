#include "host/DialogueStart.h"

#include <unistd.h>

#include <string_view>

#include "host/TerminalSizeQuery.h"
#include "platform/CommandHost.h"
#include "platform/TerminalSize.h"

namespace zorbel {

std::optional<std::string> DialogueStartRefused(const ClosedStandardStreams& closed, int output,
                                                const char* term) {
  if (closed[STDIN_FILENO]) return "zorbel: " + std::string(kStandardInputClosed);
  if (closed[STDOUT_FILENO]) return "zorbel: " + std::string(kStandardOutputClosed);
  if (::isatty(output) != 1) return std::nullopt;
  if (term != nullptr && std::string_view(term) == "dumb") {
    return std::string(kTerminalWithoutCursorMessage);
  }
  const std::optional<TerminalSize> size = QueryTerminalSize(output);
  if (!size || !HoldsScreen(*size)) return std::string(kTerminalTooSmallMessage);
  return std::nullopt;
}

}  // namespace zorbel
