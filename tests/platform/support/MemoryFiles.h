#pragma once

// Files in memory for the seam's own helpers, which must work for any host: each name holds its
// bytes, each step can be told to fail, and every call that reached the files is logged by its
// step's name, so that a test sees what was asked of the host and in which order.

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace zorbel {

class MemoryFiles : public FileSystem {
 public:
  std::map<std::string, std::string> contents;  // by name
  std::deque<int> openErrors;  // for the next opens for writing in turn; 0 lets one through
  int createError = 0;
  int factsError = 0;
  int cutError = 0;
  // What the next writes give in turn, each taking at most its count; once none is left, a
  // write takes everything.
  std::deque<TransferResult> writes;
  std::vector<FileKind> writeKinds;  // as each write was told
  std::vector<std::string> log;      // "open", "create", "facts", "cut", "write", "close"

  // The file a handle holds.
  const std::string& Held(Handle handle) const { return contents.at(held_.at(handle)); }
  bool IsOpen(Handle handle) const { return open_.count(handle) != 0; }
  std::size_t OpenCount() const { return open_.size(); }

  OpenResult OpenForReading(const std::string& path) override { return Open(path); }
  OpenResult OpenForWriting(const std::string& path) override {
    log.push_back("open");
    if (!openErrors.empty()) {
      const int error = openErrors.front();
      openErrors.pop_front();
      if (error != 0) return Failed<OpenResult>(error);
    }
    return Open(path);
  }
  int Create(const std::string& path) override {
    log.push_back("create");
    if (createError != 0) return createError;
    contents[path];
    return 0;
  }
  int CutTo(Handle handle, std::uint64_t length) override {
    log.push_back("cut");
    if (cutError != 0) return cutError;
    contents.at(held_.at(handle)).resize(length);
    return 0;
  }
  TransferResult Read(Handle, char*, std::size_t) override { return Failed<TransferResult>(EBADF); }
  TransferResult Write(Handle handle, const char* bytes, std::size_t count,
                       FileKind kind) override {
    log.push_back("write");
    writeKinds.push_back(kind);
    TransferResult taken{count, 0};
    if (!writes.empty()) {
      taken = writes.front();
      writes.pop_front();
      if (taken.error != 0) return taken;
      if (taken.count > count) taken.count = count;
    }
    contents.at(held_.at(handle)).append(bytes, taken.count);
    return taken;
  }
  TransferResult WriteWithin(Handle handle, const char* bytes, std::size_t count,
                             std::chrono::milliseconds) override {
    return Write(handle, bytes, count, FileKind::kDevice);
  }
  PositionResult NextWriteAt(Handle handle) override { return {Held(handle).size(), 0}; }
  int Close(Handle handle) override {
    log.push_back("close");
    open_.erase(handle);
    return 0;
  }
  FactsResult FactsOfPath(const std::string& path) override {
    const auto found = contents.find(path);
    if (found == contents.end()) return Failed<FactsResult>(ENOENT);
    return {{FileKind::kRegular, {1, 1}, found->second.size()}, 0};
  }
  FactsResult FactsOfHandle(Handle handle) override {
    log.push_back("facts");
    if (factsError != 0) return Failed<FactsResult>(factsError);
    return {{FileKind::kRegular, {1, static_cast<std::uint64_t>(handle) + 1}, Held(handle).size()},
            0};
  }
  std::optional<std::string> CurrentDirectory() override { return "/"; }
  std::size_t LongestPath() const override { return 4095; }
  PathStyle Paths() const override { return PathStyle::kOneTree; }

 private:
  OpenResult Open(const std::string& path) {
    if (contents.count(path) == 0) return Failed<OpenResult>(ENOENT);
    const Handle handle = static_cast<Handle>(held_.size());
    held_[handle] = path;
    open_[handle] = true;
    return {handle, 0};
  }

  std::map<Handle, std::string> held_;  // every handle ever given, and its name
  std::map<Handle, bool> open_;
};

}  // namespace zorbel
