#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "host/PosixFileSystem.h"

namespace zorbel {

// The real host files, except where a test makes a call fail. An error field of 0 lets the
// call through. Also records the size of every read and write that reached the host.
class FaultyHostFiles : public PosixFileSystem {
 public:
  int openError = 0;    // every open of an existing file fails so
  int createError = 0;  // every creation fails so
  int readError = 0;
  int writeError = 0;
  std::optional<size_t> writeAccepts;  // a write really writes at most this many bytes
  int cutError = 0;
  int statusError = 0;          // the facts of a handle
  std::deque<int> closeErrors;  // for the next closes in turn, each after really closing

  std::vector<size_t> reads;   // bytes asked for
  std::vector<size_t> writes;  // bytes handed over
  int cuts = 0;
  int closes = 0;

  OpenResult OpenForReading(const std::string& path) override;
  OpenResult OpenForWriting(const std::string& path) override;
  int Create(const std::string& path) override;
  int CutTo(Handle handle, std::uint64_t length) override;
  TransferResult Read(Handle handle, char* buffer, size_t count) override;
  TransferResult Write(Handle handle, const char* bytes, size_t count, FileKind kind) override;
  int Close(Handle handle) override;
  FactsResult FactsOfHandle(Handle handle) override;
};

}  // namespace zorbel
