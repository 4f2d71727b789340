#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace zorbel::testing {

// An anonymous pipe nobody reads, so that a write of more than its buffer waits. Should the
// write under test still wait after kLimit, the pipe reads `expected` bytes by itself, which
// ends the write, and tells so: the wait was not ended as it should have been.
class StalledPipe {
 public:
  static constexpr std::chrono::seconds kLimit{10};

  explicit StalledPipe(std::size_t expected) : expected_(expected) {
    ::CreatePipe(&read_, &write_, nullptr, 1);
    guard_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, kLimit, [this] { return ended_; })) return;
      drained_ = true;
      lock.unlock();
      std::string buffer(65536, '\0');
      for (std::size_t taken = 0; taken < expected_;) {
        DWORD got = 0;
        if (!::ReadFile(read_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
          return;
        taken += got;
      }
    });
  }
  ~StalledPipe() {
    WriteEnded();
    guard_.join();
    ::CloseHandle(read_);
    ::CloseHandle(write_);
  }
  StalledPipe(const StalledPipe&) = delete;
  StalledPipe& operator=(const StalledPipe&) = delete;

  HANDLE writer() const { return write_; }

  // Called once the write under test is back; whether it came back by itself.
  bool WriteEnded() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    return !drained_;
  }

 private:
  const std::size_t expected_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool drained_ = false;
  std::thread guard_;
};

}  // namespace zorbel::testing
