#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/PosixFileSystem.h"
#include "host/PosixTextDecoder.h"
#include "platform/CommandHost.h"

namespace zorbel {

// The command line's host in a test: the real files, standard error gathered in a string, a
// stop signal the test sets, standard input and output as handles the test gives, the streams
// it calls closed and the files it calls held.
class GatheringCommandHost : public CommandHost {
 public:
  FileSystem& Files() override { return *inUse_; }
  // Another file system in place of the real files, such as a stand-in that injects a fault.
  void UseFiles(FileSystem& other) { inUse_ = &other; }
  const TextDecoder& Decoder() const override { return *decoder_; }
  // Another decoder in place of iconv, such as one that knows no encoding.
  void UseDecoder(const TextDecoder& other) { decoder_ = &other; }
  FileSystem::Handle StandardInput() const override { return standardInput; }
  FileSystem::Handle StandardOutput() const override { return standardOutput; }
  bool StandardStreamClosed(StandardStream stream) const override {
    return closed[static_cast<std::size_t>(stream)];
  }
  std::vector<FileIdentity> FilesHeld() const override { return held; }
  void WriteStandardError(std::string_view text) override { errors += text; }
  bool StandardErrorIsTerminal() const override { return errorIsTerminal; }
  int StandardErrorColumns() const override { return errorColumns; }
  const std::atomic<int>& StopSignal() const override { return stop; }
  int BrokenPipeSignal() const override { return SIGPIPE; }
  std::thread StartWorker(std::function<void()> work) override {
    return std::thread(std::move(work));
  }

  PosixFileSystem files;
  FileSystem::Handle standardInput = -1;
  FileSystem::Handle standardOutput = -1;
  std::string errors;
  bool errorIsTerminal = false;
  int errorColumns = 0;
  std::atomic<int> stop{0};
  std::array<bool, 3> closed{};
  std::vector<FileIdentity> held;

 private:
  FileSystem* inUse_ = &files;
  PosixTextDecoder iconv_;
  const TextDecoder* decoder_ = &iconv_;
};

// The test host over a stand-in for the files, made from the arguments given.
template <typename StandIn>
class HostOver : public GatheringCommandHost {
 public:
  template <typename... Arguments>
  explicit HostOver(Arguments&&... arguments) : standIn(std::forward<Arguments>(arguments)...) {
    UseFiles(standIn);
  }

  StandIn standIn;
};

}  // namespace zorbel
