#include "runtime/support/FaultyHostFiles.h"

#include <algorithm>

namespace zorbel {

FileSystem::OpenResult FaultyHostFiles::OpenForReading(const std::string& path) {
  if (openError != 0) return Failed<OpenResult>(openError);
  return HostFiles::OpenForReading(path);
}

FileSystem::OpenResult FaultyHostFiles::OpenForWriting(const std::string& path) {
  if (openError != 0) return Failed<OpenResult>(openError);
  return HostFiles::OpenForWriting(path);
}

int FaultyHostFiles::Create(const std::string& path) {
  if (createError != 0) return createError;
  return HostFiles::Create(path);
}

int FaultyHostFiles::CutTo(Handle handle, std::uint64_t length) {
  ++cuts;
  if (cutError != 0) return cutError;
  return HostFiles::CutTo(handle, length);
}

FileSystem::TransferResult FaultyHostFiles::Read(Handle handle, char* buffer, size_t count) {
  reads.push_back(count);
  if (readError != 0) return Failed<TransferResult>(readError);
  return HostFiles::Read(handle, buffer, count);
}

FileSystem::TransferResult FaultyHostFiles::Write(Handle handle, const char* bytes, size_t count,
                                                  FileKind kind) {
  writes.push_back(count);
  if (writeError != 0) return Failed<TransferResult>(writeError);
  return HostFiles::Write(handle, bytes, std::min(count, writeAccepts.value_or(count)), kind);
}

int FaultyHostFiles::Close(Handle handle) {
  ++closes;
  const int result = HostFiles::Close(handle);
  if (closeErrors.empty()) return result;
  const int error = closeErrors.front();
  closeErrors.pop_front();
  return error != 0 ? error : result;
}

FileSystem::FactsResult FaultyHostFiles::FactsOfHandle(Handle handle) {
  if (statusError != 0) return Failed<FactsResult>(statusError);
  return HostFiles::FactsOfHandle(handle);
}

}  // namespace zorbel
