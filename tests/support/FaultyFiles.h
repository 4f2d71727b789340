#pragma once

// The host's real files, except where a test puts in a fault no real file can give it: root may
// open every file, a name changing hands between two calls is a race, a medium that takes part
// of a write is rare. A field left as it is lets its call through. Also counts what reached the
// host. (The fuzz targets keep their files in memory instead: fuzz/MemoryFiles.h.)

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/PosixFileSystem.h"

namespace zorbel {

class FaultyFiles : public PosixFileSystem {
 public:
  int openError = 0;     // every open of an existing file fails so,
  std::string onlyPath;  // or, when set, every open of this path alone
  int createError = 0;   // every creation fails so
  int readError = 0;
  int writeError = 0;
  std::optional<std::size_t> writeAccepts;  // a write really writes at most this many bytes
  int cutError = 0;
  int statusError = 0;          // the facts of a handle
  std::deque<int> closeErrors;  // for the next closes in turn, each after really closing
  // Runs before the host opens a path for writing.
  std::function<void(const std::string& path)> beforeOpenForWriting;

  // An open of `name` for writing first makes that name a hard link to `target`: the name
  // changes hands after it was looked up, before the open. `relinked` tells that it did.
  void RelinkBeforeOpening(std::string name, std::string target) {
    beforeOpenForWriting = [this, name = std::move(name),
                            target = std::move(target)](const std::string& path) {
      if (path != name) return;
      ::unlink(path.c_str());
      relinked = ::link(target.c_str(), path.c_str()) == 0;
    };
  }
  bool relinked = false;

  std::vector<std::size_t> reads;   // bytes asked for
  std::vector<std::size_t> writes;  // bytes handed over
  int cuts = 0;
  int closes = 0;

  OpenResult OpenForReading(const std::string& path) override {
    if (OpenFails(path)) return Failed<OpenResult>(openError);
    return PosixFileSystem::OpenForReading(path);
  }
  OpenResult OpenForWriting(const std::string& path) override {
    if (OpenFails(path)) return Failed<OpenResult>(openError);
    if (beforeOpenForWriting) beforeOpenForWriting(path);
    return PosixFileSystem::OpenForWriting(path);
  }
  int Create(const std::string& path) override {
    if (createError != 0) return createError;
    return PosixFileSystem::Create(path);
  }
  int CutTo(Handle handle, std::uint64_t length) override {
    ++cuts;
    if (cutError != 0) return cutError;
    return PosixFileSystem::CutTo(handle, length);
  }
  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    reads.push_back(count);
    if (readError != 0) return Failed<TransferResult>(readError);
    return PosixFileSystem::Read(handle, buffer, count);
  }
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    writes.push_back(count);
    if (writeError != 0) return Failed<TransferResult>(writeError);
    return PosixFileSystem::Write(handle, bytes, std::min(count, writeAccepts.value_or(count)),
                                  kind);
  }
  int Close(Handle handle) override {
    ++closes;
    const int result = PosixFileSystem::Close(handle);
    if (closeErrors.empty()) return result;
    const int error = closeErrors.front();
    closeErrors.pop_front();
    return error != 0 ? error : result;
  }
  FactsResult FactsOfHandle(Handle handle) override {
    if (statusError != 0) return Failed<FactsResult>(statusError);
    return PosixFileSystem::FactsOfHandle(handle);
  }

 private:
  bool OpenFails(const std::string& path) const {
    return openError != 0 && (onlyPath.empty() || path == onlyPath);
  }
};

}  // namespace zorbel
