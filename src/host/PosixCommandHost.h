#pragma once

#include <string_view>
#include <vector>

#include "host/HostSignals.h"
#include "host/PosixFileSystem.h"
#include "host/PosixTextDecoder.h"
#include "host/StandardStreams.h"
#include "platform/CommandHost.h"

namespace zorbel {

// The command line's host on POSIX: the stop signals caught while it lives (HostSignals for
// the command line), the files waking for them, the standard streams as descriptors 0, 1, 2,
// those that were closed at the start as MendClosedStandardStreams left them.
class PosixCommandHost : public CommandHost {
 public:
  // Throws what HostSignals throws.
  explicit PosixCommandHost(ClosedStandardStreams closed = {});

  FileSystem& Files() override { return files_; }
  const TextDecoder& Decoder() const override { return decoder_; }
  FileSystem::Handle StandardInput() const override;
  FileSystem::Handle StandardOutput() const override;
  bool StandardStreamClosed(StandardStream stream) const override;
  std::vector<FileIdentity> FilesHeld() const override { return held_; }
  void WriteStandardError(std::string_view text) override;
  bool StandardErrorIsTerminal() const override;
  int StandardErrorColumns() const override;
  const std::atomic<int>& StopSignal() const override;
  int BrokenPipeSignal() const override;
  std::thread StartWorker(std::function<void()> work) override;

 private:
  HostSignals signals_;
  PosixFileSystem files_;
  PosixTextDecoder decoder_;
  ClosedStandardStreams closed_;
  std::vector<FileIdentity> held_;  // the signal pipe's two ends
};

}  // namespace zorbel
