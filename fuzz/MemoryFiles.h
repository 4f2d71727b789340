#pragma once

// Files held in memory for the command line's targets, so that no run touches the disk: the
// fuzz input chooses how many bytes each read hands out and each write takes, as a pipe or a
// slow device would.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/CommandHost.h"
#include "platform/FileSystem.h"

namespace zorbel::fuzz {

class MemoryFiles : public FileSystem {
 public:
  struct File {
    std::string bytes;
    FileKind kind = FileKind::kRegular;
    std::uint64_t inode = 0;
  };

  // Each read hands out at most the next of these counts, in turn; 0 or none: what is asked.
  std::vector<std::size_t> readCuts;
  std::vector<std::size_t> writeCuts;

  void Put(const std::string& path, std::string bytes, FileKind kind = FileKind::kRegular) {
    const std::lock_guard lock(mutex_);
    files_[path] = File{std::move(bytes), kind, ++inodes_};
  }
  std::optional<std::string> Bytes(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second.bytes;
  }

  OpenResult OpenForReading(const std::string& path) override { return Open(path, false); }
  OpenResult OpenForWriting(const std::string& path) override { return Open(path, true); }
  int Create(const std::string& path) override {
    Put(path, "");
    return 0;
  }
  int CutTo(Handle handle, std::uint64_t length) override {
    const std::lock_guard lock(mutex_);
    Opening* opening = Find(handle);
    if (opening == nullptr || !opening->writing) return EBADF;
    opening->file->bytes.resize(static_cast<std::size_t>(length));
    return 0;
  }
  TransferResult Read(Handle handle, char* buffer, std::size_t count) override {
    const std::lock_guard lock(mutex_);
    Opening* opening = Find(handle);
    if (opening == nullptr || opening->writing) return Failed<TransferResult>(EBADF);
    const std::string& bytes = opening->file->bytes;
    const std::size_t left = opening->at < bytes.size() ? bytes.size() - opening->at : 0;
    const std::size_t moved = Cut(readCuts, readsDone_, std::min(count, left));
    std::memcpy(buffer, bytes.data() + opening->at, moved);
    opening->at += moved;
    return {moved, 0};
  }
  TransferResult Write(Handle handle, const char* bytes, std::size_t count, FileKind) override {
    const std::lock_guard lock(mutex_);
    Opening* opening = Find(handle);
    if (opening == nullptr || !opening->writing) return Failed<TransferResult>(EBADF);
    const std::size_t moved = Cut(writeCuts, writesDone_, count);
    std::string& file = opening->file->bytes;
    if (file.size() < opening->at + moved) file.resize(opening->at + moved);
    file.replace(opening->at, moved, bytes, moved);
    opening->at += moved;
    return {moved, 0};
  }
  int Close(Handle handle) override {
    const std::lock_guard lock(mutex_);
    Opening* opening = Find(handle);
    if (opening == nullptr) return EBADF;
    opening->file = nullptr;
    return 0;
  }
  FactsResult FactsOfPath(const std::string& path) override {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return Failed<FactsResult>(ENOENT);
    return {FactsOf(found->second), 0};
  }
  FactsResult FactsOfHandle(Handle handle) override {
    const std::lock_guard lock(mutex_);
    const Opening* opening = Find(handle);
    if (opening == nullptr) return Failed<FactsResult>(EBADF);
    return {FactsOf(*opening->file), 0};
  }
  std::optional<std::string> CurrentDirectory() override { return "/"; }
  std::size_t LongestPath() const override { return 4095; }
  PathStyle Paths() const override { return PathStyle::kOneTree; }

  TransferResult WriteWithin(Handle handle, const char* bytes, std::size_t count,
                             std::chrono::milliseconds) override {
    return Write(handle, bytes, count, FileKind::kDevice);
  }
  PositionResult NextWriteAt(Handle handle) override {
    const std::lock_guard lock(mutex_);
    const Opening* opening = Find(handle);
    if (opening == nullptr) return Failed<PositionResult>(EBADF);
    return {opening->at, 0};
  }

 private:
  struct Opening {
    File* file = nullptr;  // none once closed
    std::size_t at = 0;
    bool writing = false;
  };

  OpenResult Open(const std::string& path, bool writing) {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return Failed<OpenResult>(ENOENT);
    openings_.push_back({&found->second, 0, writing});
    return {static_cast<Handle>(openings_.size() - 1), 0};
  }
  Opening* Find(Handle handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= openings_.size()) return nullptr;
    Opening& opening = openings_[static_cast<std::size_t>(handle)];
    return opening.file != nullptr ? &opening : nullptr;
  }
  static FileFacts FactsOf(const File& file) {
    const bool regular = file.kind == FileKind::kRegular;
    return {file.kind, {1, file.inode}, regular ? file.bytes.size() : 0};
  }
  static std::size_t Cut(const std::vector<std::size_t>& cuts, std::size_t& done,
                         std::size_t count) {
    if (cuts.empty() || count == 0) return count;
    const std::size_t cut = cuts[done++ % cuts.size()];
    return cut == 0 ? count : std::min(cut, count);
  }

  mutable std::mutex mutex_;  // the command line writes a regular file on a thread of its own
  std::map<std::string, File> files_;  // a map keeps each File in place while it is open
  std::vector<Opening> openings_;      // by handle, never reused
  std::uint64_t inodes_ = 0;
  std::size_t readsDone_ = 0;
  std::size_t writesDone_ = 0;
};

// The command line's host over those files: standard error gathered, no stop signal.
class MemoryCommandHost : public CommandHost {
 public:
  FileSystem& Files() override { return files; }
  const TextDecoder& Decoder() const override { return decoder_; }
  FileSystem::Handle StandardInput() const override { return -1; }
  FileSystem::Handle StandardOutput() const override { return -1; }
  void WriteStandardError(std::string_view text) override { errors += text; }
  bool StandardErrorIsTerminal() const override { return errorIsTerminal; }
  int StandardErrorColumns() const override { return errorColumns; }
  const std::atomic<int>& StopSignal() const override { return stop_; }
  int BrokenPipeSignal() const override { return SIGPIPE; }
  bool StandardStreamClosed(StandardStream) const override { return false; }
  std::vector<FileIdentity> FilesHeld() const override { return {}; }
  std::thread StartWorker(std::function<void()> work) override {
    return std::thread(std::move(work));
  }

  MemoryFiles files;
  std::string errors;
  bool errorIsTerminal = false;
  int errorColumns = 0;

 private:
  std::atomic<int> stop_{0};
  NoTextDecoder decoder_;
};

}  // namespace zorbel::fuzz
