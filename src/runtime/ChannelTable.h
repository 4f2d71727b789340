#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/RunError.h"
#include "platform/FileSystem.h"

namespace zorbel {

// Files the program itself holds, which no channel may open: its own pipes, in either mode, and
// for output the file that receives the final screen.
struct HeldFiles {
  std::vector<FileIdentity> anyMode;
  std::vector<FileIdentity> forOutput;
};

// The dialogue's own handles that a typed name could reach (/proc/self/fd/N, /dev/stdout), which
// the channels must refuse: writing into a pipe of its own would signal or stop the program, a
// redirected standard input that is a pipe or device carries the typed keys, and standard output
// as a file receives the final screen at the end, so it is held for output only.
HeldFiles FilesHeldByTheDialogue(FileSystem& files, std::span<const FileSystem::Handle> ownHandles,
                                 FileSystem::Handle input, bool inputIsTerminal,
                                 FileSystem::Handle output);

// Numbered sequential file channels (1-255), each with a 512-byte buffer. Every failure is
// thrown as a RunError.
class ChannelTable {
 public:
  enum Mode : int { kInput = 1, kOutput = 2 };

  // The files come from the host through files, which must outlive the table.
  explicit ChannelTable(FileSystem& files);
  ~ChannelTable();  // closes what is still open, reporting nothing
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  void OpenChannel(std::string_view name, int number, int mode);
  // `count` bytes of an input channel as a view, so that a copy loop reads every record without
  // copying or allocating: into the channel's buffer when the bytes lie whole in it (good until
  // the channel's next read), else through spill, whose room is reused. After a failure spill
  // holds nothing.
  std::string_view ReadChannelBytes(int count, int number, std::string& spill);
  // One byte, as ReadChannelBytes(1, number, spill) gives it, without a string: the header's
  // bytes and every record's deletion flag come this way.
  uint8_t ReadChannelByte(int number);
  int ChannelAtEnd(int number);  // -1 when the channel's data is exhausted, 0 otherwise
  void WriteChannelLine(int number, std::string_view text);
  void CloseAllChannels();

  // From now on an open of one of these files raises 55, like one of a file already open.
  void RefuseHeldFiles(HeldFiles held);

  static constexpr int kHighestChannel = 255;

 private:
  class Channel;  // one open channel: its handle, its file's facts and its buffer

  Channel* Find(int number);
  // The open channel of that mode; raises 52 for a number that is not open, else wrongMode.
  Channel& Expect(int number, int mode, int wrongMode, SourcePlace where = SourcePlace::current());
  // A channel whose handle a failure has closed gives up its number.
  void FreeIfClosed(int number);
  // Whether an open channel holds the file, by its complete path or by its identity.
  bool HoldsPath(const std::string& path) const;
  bool HoldsIdentity(const FileIdentity& identity) const;
  bool IsHeld(const FileIdentity& identity, int mode) const;
  // Closes every open channel in number order. Reporting, the first failure is raised at once
  // (that channel is released, those not reached stay open); quiet, every one is closed.
  void CloseChannels(bool reporting);

  FileSystem& files_;
  std::array<std::unique_ptr<Channel>, kHighestChannel + 1> channels_;
  HeldFiles held_;
};

}  // namespace zorbel
