#include "command/OutputOpening.h"

#include <utility>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/StreamNames.h"
#include "platform/ReplacingOpen.h"

namespace zorbel {

LineWriter OpenOutput(const std::string& name, const FileFacts& table, LineForm lines,
                      CommandHost& host) {
  FileSystem& files = host.Files();
  const std::string shown = NameShown(name, FailedSide::kOutput);
  const bool guarded = table.kind == FileKind::kRegular;
  const auto isTable = [&](const FileSystem::FactsResult& file) {
    return guarded && file.error == 0 && file.facts.identity == table.identity;
  };
  const auto failed = [&shown](int error) {
    return CommandFailure(FailedSide::kOutput, shown, HostErrorWords(error));
  };
  const auto itself = [&shown] {
    return CommandFailure(FailedSide::kOutput, shown, "the output is the table itself");
  };

  if (name == "-") {
    OwnedHandle handle(files, host.StandardOutput(), true);
    const FileSystem::FactsResult file = files.FactsOfHandle(handle.get());
    if (isTable(file)) throw itself();
    // A handle the host cannot tell about is written as a stream; its writes say what fails.
    const FileKind kind = file.error == 0 ? file.facts.kind : FileKind::kOther;
    uint64_t start = 0;
    if (kind == FileKind::kRegular) {
      const FileSystem::PositionResult at = files.NextWriteAt(handle.get());
      if (at.error != 0) throw failed(at.error);
      start = at.offset;
    }
    return LineWriter(host, {std::move(handle), shown, kind, start, file.facts.size, lines});
  }
  if (isTable(files.FactsOfPath(name))) throw itself();
  ReplacingOpen opened = OpenForReplacing(files, name);
  if (opened.error != 0) throw failed(opened.error);
  if (isTable({opened.facts, 0})) throw itself();
  if (opened.facts.kind == FileKind::kDirectory) {
    throw CommandFailure(FailedSide::kOutput, shown, "a directory");
  }
  // The size the opening just read: an empty file is left uncut (nothing to cut, and a device
  // or FIFO reads 0).
  if (opened.facts.size != 0) {
    if (const int error = files.CutTo(opened.handle.get(), 0); error != 0) throw failed(error);
  }
  return LineWriter(host, {std::move(opened.handle), shown, opened.facts.kind, 0, 0, lines});
}

}  // namespace zorbel
