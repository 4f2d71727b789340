#include "host/DialogueStart.h"

#include <unistd.h>

#include <string_view>
#include <vector>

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

HeldFiles FilesHeldByTheDialogue(FileSystem& files, std::span<const int> ownPipes, int input,
                                 bool inputIsTerminal, int output) {
  HeldFiles held;
  const auto add = [&files](std::vector<FileIdentity>& to, int fd, auto takes) {
    const FileSystem::FactsResult file = files.FactsOfHandle(fd);
    if (file.error == 0 && takes(file.facts.kind)) to.push_back(file.facts.identity);
  };
  for (const int fd : ownPipes)
    add(held.anyMode, fd, [](FileKind) { return true; });
  if (!inputIsTerminal)
    add(held.anyMode, input, [](FileKind kind) { return kind == FileKind::kDevice; });
  add(held.forOutput, output, [](FileKind kind) { return kind == FileKind::kRegular; });
  return held;
}

}  // namespace zorbel
