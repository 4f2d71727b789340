#include "platform/ReplacingOpen.h"

#include <cerrno>
#include <utility>

namespace zorbel {
namespace {

ReplacingOpen FailedAt(FileSystem& files, ReplacingOpen::Step step, int error) {
  return {OwnedHandle(files, -1), {}, false, error, step};
}

}  // namespace

ReplacingOpen OpenForReplacing(FileSystem& files, const std::string& path) {
  FileSystem::OpenResult opened = files.OpenForWriting(path);
  const bool created = opened.error == ENOENT;
  if (created) {
    if (const int error = files.Create(path); error != 0) {
      return FailedAt(files, ReplacingOpen::kCreate, error);
    }
    opened = files.OpenForWriting(path);
  }
  if (opened.error != 0) return FailedAt(files, ReplacingOpen::kOpen, opened.error);
  OwnedHandle handle(files, opened.handle);
  const FileSystem::FactsResult file = files.FactsOfHandle(handle.get());
  if (file.error != 0) return FailedAt(files, ReplacingOpen::kFacts, file.error);
  return {std::move(handle), file.facts, created, 0, ReplacingOpen::kOpen};
}

int CutUnlessEmpty(FileSystem& files, FileSystem::Handle handle) {
  const FileSystem::FactsResult file = files.FactsOfHandle(handle);
  if (file.error == 0 && file.facts.size == 0) return 0;
  return files.CutTo(handle, 0);
}

}  // namespace zorbel
