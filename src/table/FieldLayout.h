#pragma once

#include <cstdint>
#include <string>

namespace zorbel {

// What a field's bytes in a line are: text, or something a receiver cannot read as text.
enum class FieldContent {
  kText,
  kMemoBlock,        // the number of a block of the memo file beside the table, in digits
  kMemoBlockBinary,  // that number as 4 binary bytes (Visual FoxPro)
  kBinary,           // a number, date or flags in binary
  // The record's flag byte, which a line begins with on request.
  kDeletionFlag,
};

struct FieldLayout {
  std::string name;  // UTF-8, decoded from the table's code page, up to the first NUL
  uint8_t type = 0;
  int length = 0;
  int decimals = 0;
  int first = 0;  // 1-based columns of a converted line (the flag byte is copied on request)
  int last = 0;
  bool hidden = false;  // a system column of Visual FoxPro, such as the null flags
  FieldContent content = FieldContent::kText;
};

}  // namespace zorbel
