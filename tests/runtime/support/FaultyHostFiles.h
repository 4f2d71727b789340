#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "host/HostFiles.h"

namespace zorbel {

// The real host calls, except where a test makes one fail. An error field of 0 lets the call
// through. Also records the size of every read and write that reached the host.
class FaultyHostFiles : public HostFiles {
 public:
  int openError = 0;    // every open without O_CREAT fails so
  int createError = 0;  // every open with O_CREAT fails so
  int readError = 0;
  int writeError = 0;
  std::optional<size_t> writeAccepts;  // a write really writes at most this many bytes
  int cutError = 0;
  int statusError = 0;          // the handle's status
  std::deque<int> closeErrors;  // for the next closes in turn, each after really closing

  std::vector<size_t> reads;   // bytes asked for
  std::vector<size_t> writes;  // bytes handed over
  int closes = 0;

  int Open(const std::string& path, int flags, mode_t permissions) override;
  ssize_t Read(int handle, void* buffer, size_t count) override;
  ssize_t Write(int handle, const void* buffer, size_t count) override;
  int CutToZero(int handle) override;
  int Close(int handle) override;
  int HandleStatus(int handle, struct stat& status) override;
};

}  // namespace zorbel
