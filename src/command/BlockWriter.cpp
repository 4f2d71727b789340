#include "command/BlockWriter.h"

#include "command/WriteEvery.h"

namespace zorbel {

BlockWriter::BlockWriter(CommandHost& host, FileSystem::Handle handle)
    : files_(host.Files()), handle_(handle), thread_(host.StartWorker([this] { Run(); })) {}

BlockWriter::~BlockWriter() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void BlockWriter::Start(std::string_view bytes) {
  {
    const std::lock_guard lock(mutex_);
    if (failed_) return;
    waiting_.push_back(bytes);
  }
  changed_.notify_all();
}

bool BlockWriter::WaitUntilPending(std::size_t pending) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return failed_ || waiting_.size() <= pending; });
  return failed_;
}

BlockWriter::Result BlockWriter::result() {
  const std::lock_guard lock(mutex_);
  return result_;
}

void BlockWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    if (waiting_.empty()) return;
    const std::string_view bytes = waiting_.front();
    lock.unlock();
    std::size_t done = 0;
    int error = 0;
    std::optional<TerminationRequested> stopped;
    try {
      error = WriteEvery(files_, handle_, bytes, done, FileKind::kRegular);
    } catch (const TerminationRequested& request) {
      stopped = request;
    }
    lock.lock();
    result_.done += done;
    if (error != 0 || stopped) {
      result_.error = error;
      result_.stopped = stopped;
      failed_ = true;
      waiting_.clear();
    } else if (!waiting_.empty()) {
      waiting_.pop_front();
    }
    changed_.notify_all();
  }
}

}  // namespace zorbel
