#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "platform/FileSystem.h"

namespace zorbel {

// Every write of a whole buffer goes through WriteAll, as dd's go through one iwrite: it loops
// over one host write at a time and tells how far it got and why it stopped. What counts as a
// failure, how long to wait and what a stop means stay the caller's. It calls nothing of the
// host itself and allocates nothing, so that a host's own descriptors (a terminal, a standard
// stream) are written with it too.

// How a write of a whole buffer ended.
struct WriteEnd {
  enum Reason {
    kWhole,        // every byte went out
    kFailed,       // a write failed with `error`, and was not tried again
    kTookNothing,  // a write took no byte and reported nothing: a full medium, a gone reader
    kTookFewer,    // a write took part of what it was handed, and the caller ends there
  };
  Reason reason = kWhole;
  int error = 0;  // the host's error number (an errno value) for kFailed, else 0

  bool whole() const { return reason == kWhole; }
};

// What a write that takes part of what it was handed means to the caller.
enum class ShortWrite {
  kWriteTheRest,  // the rest goes in the next write
  kEnd,           // the write ends there, with kTookFewer
};

// Tries no failure again.
struct NeverAgain {
  bool operator()(int) const { return false; }
};

// A write the host may take again: interrupted by a signal, or refused for now because the
// handle would have to wait.
inline bool IsTryAgain(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// Hands bytes[done, end) to `write` until all are out, `done` moving past every byte a write
// took, also when a write throws. `write(const char* bytes, std::size_t count)` is one host write
// that gives a FileSystem::TransferResult. A failure IsTryAgain calls `tryAgain(error)`, which
// may wait for the handle and returns whether to write again; any other failure ends the write.
template <typename OneWrite, typename TryAgain = NeverAgain>
WriteEnd WriteAll(std::string_view bytes, std::size_t& done, OneWrite&& write,
                  TryAgain&& tryAgain = TryAgain{},
                  ShortWrite shortWrite = ShortWrite::kWriteTheRest) {
  while (done < bytes.size()) {
    const std::size_t asked = bytes.size() - done;
    const FileSystem::TransferResult sent = write(bytes.data() + done, asked);
    if (sent.error != 0) {
      if (IsTryAgain(sent.error) && tryAgain(sent.error)) continue;
      return {WriteEnd::kFailed, sent.error};
    }
    if (sent.count == 0) return {WriteEnd::kTookNothing, 0};
    done += std::min(sent.count, asked);
    if (sent.count < asked && shortWrite == ShortWrite::kEnd) return {WriteEnd::kTookFewer, 0};
  }
  return {};
}

// The same through the files' Write, to a handle that holds a file of the kind given. The files
// take an interrupted write again themselves: every failure they report ends the write here.
// A stop that a write throws (TerminationRequested) goes through to the caller.
WriteEnd WriteAll(FileSystem& files, FileSystem::Handle handle, FileKind kind,
                  std::string_view bytes, std::size_t& done,
                  ShortWrite shortWrite = ShortWrite::kWriteTheRest);

}  // namespace zorbel
