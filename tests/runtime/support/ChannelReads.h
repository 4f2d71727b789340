#pragma once

#include <string>

#include "runtime/ChannelTable.h"

namespace zorbel {

// The next `count` bytes of an input channel, as a string of their own.
inline std::string ReadBytes(ChannelTable& table, int count, int number) {
  std::string spill;
  return std::string(table.ReadChannelBytes(count, number, spill));
}

}  // namespace zorbel
