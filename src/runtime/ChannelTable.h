#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zorbel {

class FileSystem;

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
  std::string ReadChannelBytes(int count, int number);
  int ChannelAtEnd(int number);  // -1 when the channel's data is exhausted, 0 otherwise
  void WriteChannelLine(int number, std::string_view text);
  void CloseAllChannels();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorbel
