#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "error/TerminationRequested.h"
#include "platform/FileSystem.h"
#include "platform/TextDecoder.h"

namespace zorbel {

// A standard stream the program was started without, told when it is used.
inline constexpr std::string_view kStandardInputClosed = "standard input is closed";
inline constexpr std::string_view kStandardOutputClosed = "standard output is closed";

// What a run without the dialogue needs of the host besides the calls on its files: the standard
// streams and the stop signals. The host implements it (src/host/PosixCommandHost.h); tests put a
// stand-in in its place.
//
// A read or write of the files that waits while a stop signal arrives throws
// TerminationRequested (error/TerminationRequested.h) with the signal; one whose handle is ready
// goes through, so that whole lines already converted still reach a file after a stop.
class CommandHost {
 public:
  enum class StandardStream { kInput, kOutput, kError };

  virtual ~CommandHost() = default;

  virtual FileSystem& Files() = 0;
  // What a table's field names are decoded with, from its own code page.
  virtual const TextDecoder& Decoder() const = 0;
  // Never closed through Files().
  virtual FileSystem::Handle StandardInput() const = 0;
  virtual FileSystem::Handle StandardOutput() const = 0;

  // Whether the program was started with that stream closed. Its handle then reads and writes
  // nothing (the host keeps the number taken), and a use of it is a failure.
  virtual bool StandardStreamClosed(StandardStream stream) const = 0;
  // The files the host holds for itself (its signal pipe): never a table or an output.
  virtual std::vector<FileIdentity> FilesHeld() const = 0;

  // Every byte, or as many as the host takes: nothing is reported about standard error. A stop
  // signal that comes while it waits for a stream nobody reads throws TerminationRequested;
  // after a stop, what cannot go out without waiting is dropped.
  virtual void WriteStandardError(std::string_view text) = 0;
  virtual bool StandardErrorIsTerminal() const = 0;
  // The width of standard error's terminal in columns, asked anew each time (the window may
  // change); 0 when it is no terminal or tells no width.
  virtual int StandardErrorColumns() const = 0;

  // The first stop caught (on POSIX, any signal that ends a program by default, SIGINT among
  // them; on Windows, a console event, given the same number), or 0 while none was: a flag the
  // copy looks at once per record, so it is read without a call.
  virtual const std::atomic<int>& StopSignal() const = 0;
  // The number of the signal a write to a pipe without reader stands for: a filter whose
  // reader went away ends with 128 plus it.
  virtual int BrokenPipeSignal() const = 0;

  // `work` on a thread of its own on which no signal lands, so that every stop signal wakes
  // the caller's waits instead.
  virtual std::thread StartWorker(std::function<void()> work) = 0;
};

}  // namespace zorbel
