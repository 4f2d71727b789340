#include "runtime/support/FaultyHostFiles.h"

#include <algorithm>

namespace zorbel {

FileSystem::OpenResult FaultyHostFiles::OpenForReading(const std::string& path) {
  if (openError != 0) return Failed<OpenResult>(openError);
  return PosixFileSystem::OpenForReading(path);
}

FileSystem::OpenResult FaultyHostFiles::OpenForWriting(const std::string& path) {
  if (openError != 0) return Failed<OpenResult>(openError);
  return PosixFileSystem::OpenForWriting(path);
}

int FaultyHostFiles::Create(const std::string& path) {
  if (createError != 0) return createError;
  return PosixFileSystem::Create(path);
}

int FaultyHostFiles::CutTo(Handle handle, std::uint64_t length) {
  ++cuts;
  if (cutError != 0) return cutError;
  return PosixFileSystem::CutTo(handle, length);
}

FileSystem::TransferResult FaultyHostFiles::Read(Handle handle, char* buffer, size_t count) {
  reads.push_back(count);
  if (readError != 0) return Failed<TransferResult>(readError);
  return PosixFileSystem::Read(handle, buffer, count);
}

FileSystem::TransferResult FaultyHostFiles::Write(Handle handle, const char* bytes, size_t count,
                                                  FileKind kind) {
  writes.push_back(count);
  if (writeError != 0) return Failed<TransferResult>(writeError);
  return PosixFileSystem::Write(handle, bytes, std::min(count, writeAccepts.value_or(count)), kind);
}

int FaultyHostFiles::Close(Handle handle) {
  ++closes;
  const int result = PosixFileSystem::Close(handle);
  if (closeErrors.empty()) return result;
  const int error = closeErrors.front();
  closeErrors.pop_front();
  return error != 0 ? error : result;
}

FileSystem::FactsResult FaultyHostFiles::FactsOfHandle(Handle handle) {
  if (statusError != 0) return Failed<FactsResult>(statusError);
  return PosixFileSystem::FactsOfHandle(handle);
}

}  // namespace zorbel
