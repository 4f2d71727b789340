#include "command/OutputOpening.h"

#include <cerrno>
#include <utility>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/StreamNames.h"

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
  FileSystem::OpenResult opened = files.OpenForWriting(name);
  if (opened.error == ENOENT) {
    if (const int error = files.Create(name); error != 0) throw failed(error);
    opened = files.OpenForWriting(name);
  }
  if (opened.error != 0) throw failed(opened.error);
  OwnedHandle handle(files, opened.handle);
  const FileSystem::FactsResult file = files.FactsOfHandle(handle.get());
  if (file.error != 0) throw failed(file.error);
  if (isTable(file)) throw itself();
  if (file.facts.kind == FileKind::kDirectory) {
    throw CommandFailure(FailedSide::kOutput, shown, "a directory");
  }
  // An empty file is not cut: ext4 would write a file cut to nothing out whole at its close.
  if (file.facts.kind == FileKind::kRegular && file.facts.size != 0) {
    if (const int error = files.CutTo(handle.get(), 0); error != 0) throw failed(error);
  }
  return LineWriter(host, {std::move(handle), shown, file.facts.kind, 0, 0, lines});
}

}  // namespace zorbel
