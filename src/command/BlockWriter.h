#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "error/TerminationRequested.h"
#include "platform/CommandHost.h"
#include "platform/FileSystem.h"

namespace zorbel {

// Writes the blocks handed to it in turn on a thread of its own, so that converting the next
// blocks goes on meanwhile. Only for a regular file: a write there never waits for a reader,
// so no stop signal has to wake it, and none lands on that thread. The file system's Write
// runs on that thread, its other calls on the caller's; never two writes at once. After a
// failed write the blocks still waiting are dropped. Nothing but the hand-over is shared.
class BlockWriter {
 public:
  struct Result {
    uint64_t done = 0;  // the bytes taken, also of a write that failed
    int error = 0;
    std::optional<TerminationRequested> stopped;
  };

  BlockWriter(CommandHost& host, FileSystem::Handle handle);
  // Waits for a write still going; the blocks waiting behind it are dropped.
  ~BlockWriter();

  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The bytes must stay until WaitUntilPending tells fewer blocks pending than before.
  void Start(std::string_view bytes);

  // Waits until at most `pending` blocks are waiting or being written, or a write failed.
  // Returns whether one failed.
  bool WaitUntilPending(std::size_t pending);

  // Once WaitUntilPending(0) returned.
  Result result();

 private:
  void Run();

  FileSystem& files_;
  FileSystem::Handle handle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> waiting_;  // the front one is being written
  bool failed_ = false;
  bool ending_ = false;
  Result result_;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace zorbel
