#include "command/LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/WriteEvery.h"
#include "error/TerminationRequested.h"
#include "platform/WholeWrite.h"

namespace zorbel {
namespace {

// How long the rest of a line begun may wait for a reader that stalls, once a stop came.
constexpr auto kLineFinishLimit = std::chrono::seconds{1};

}  // namespace

LineWriter::LineWriter(CommandHost& host, OpenedOutput output)
    : host_(host),
      files_(host.Files()),
      handle_(std::move(output.handle)),
      nameShown_(std::move(output.nameShown)),
      kind_(output.kind),
      start_(output.start),
      formerLength_(output.formerLength),
      lineLength_(output.lines.dataLength + NameOf(output.lines.end).bytes.size()),
      flagBytes_(output.lines.withFlag ? 1 : 0) {
  const std::string_view bytes = NameOf(output.lines.end).bytes;
  std::copy(bytes.begin(), bytes.end(), lineEnd_.begin());
}

void LineWriter::Close() {
  if (!handle_.IsOpen()) return;
  AwaitBlocksInFlight();
  Flush();
  // A full medium shows up at the close on some file systems.
  if (const int error = handle_.Close(); error != 0) Failed(error);
}

void LineWriter::AwaitBlocksInFlight() {
  if (!writer_) return;
  writer_->WaitUntilPending(0);
  const BlockWriter::Result result = writer_->result();
  written_ = result.done;
  if (result.stopped) throw *result.stopped;
  if (result.error != 0) Failed(result.error);
}

bool LineWriter::EndAfterStop() {
  if (!handle_.IsOpen()) return false;
  try {
    AwaitBlocksInFlight();
    Flush();
  } catch (const TerminationRequested&) {
    // the output would wait: what is gathered beyond the line begun is dropped
  } catch (const CommandFailure&) {
    // the file is at its last whole line; the stop is the end to report
  } catch (const ReaderGone&) {
    return false;
  }
  const bool whole = FinishLine();
  handle_.Close();
  return !whole;
}

// The full block goes to the file; Put fills the next one meanwhile, once it is written.
void LineWriter::HandOver() {
  if (!regular()) {
    Flush();
    return;
  }
  if (!writer_) {
    for (std::size_t i = 1; i < kBlocks; ++i)
      blocks_[i] = std::make_unique_for_overwrite<char[]>(kLineBlockSize);
    writer_ = std::make_unique<BlockWriter>(host_, handle_.get());
  }
  writer_->Start(std::string_view(block_, filled_));
  filled_ = 0;
  next_ = (next_ + 1) % kBlocks;
  block_ = blocks_[next_].get();
  if (writer_->WaitUntilPending(kBlocks - 1)) AwaitBlocksInFlight();
}

// Writes the rest of the block here. A stop signal while a write waits throws
// TerminationRequested; what the output took stays counted, the rest stays in the block.
void LineWriter::Flush() {
  std::size_t done = sent_;
  int error = 0;
  try {
    error = WriteEvery(files_, handle_.get(), std::string_view(block_, filled_), done, kind_);
  } catch (const TerminationRequested&) {
    written_ += done - sent_;
    sent_ = done;
    throw;
  }
  written_ += done - sent_;
  sent_ = 0;
  filled_ = 0;
  if (error != 0) Failed(error);
}

// The rest of the line that a write stopped inside: it lies at the front of what the block
// still holds, since lines never straddle blocks.
bool LineWriter::FinishLine() {
  if (lineLength_ == 0) return true;
  const std::size_t rest = (lineLength_ - written_ % lineLength_) % lineLength_;
  const auto deadline = std::chrono::steady_clock::now() + kLineFinishLimit;
  std::size_t done = 0;
  const WriteEnd end = WriteAll(std::string_view(block_ + sent_, rest), done,
                                [&](const char* bytes, std::size_t count) {
                                  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now());
                                  if (left.count() <= 0)
                                    return zorbel::Failed<FileSystem::TransferResult>(ETIMEDOUT);
                                  return files_.WriteWithin(handle_.get(), bytes, count, left);
                                });
  sent_ += done;
  written_ += done;
  return end.whole();
}

void LineWriter::Failed(int error) {
  if (error == EPIPE) throw ReaderGone{};
  // Only what this run wrote past the file's former end is cut: the bytes inside it that
  // zorbel never reached are the file's own. A failure cutting it says less than the one being
  // reported.
  if (regular() && lineLength_ != 0 && handle_.IsOpen()) {
    const unsigned long long lines = LinesWritten();
    const uint64_t wholeLinesEnd = lines == 0 ? 0 : start_ + lines * lineLength_;
    files_.CutTo(handle_.get(), std::max(formerLength_, wholeLinesEnd));
  }
  throw CommandFailure(FailedSide::kOutput, nameShown_, HostErrorWords(error));
}

}  // namespace zorbel
