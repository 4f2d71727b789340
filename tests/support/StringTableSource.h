#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "table/RecordRules.h"
#include "table/TableReader.h"

namespace zorbel::testing {

// A table's bytes held in a string, read as the table reader reads a file; reading past the
// end throws std::out_of_range.
class StringTableSource {
 public:
  explicit StringTableSource(std::string bytes) : bytes_(std::move(bytes)) {}

  uint8_t CountedByteRead() { return Next(); }
  uint8_t PlainByteRead() { return Next(); }
  bool RecordFollows() {
    return at_ < bytes_.size() && !EndsRecords(static_cast<uint8_t>(bytes_[at_]));
  }
  std::string_view RecordData() { return {}; }

 private:
  uint8_t Next() {
    if (at_ >= bytes_.size()) throw std::out_of_range("past the end of the table");
    return static_cast<uint8_t>(bytes_[at_++]);
  }

  std::string bytes_;
  std::size_t at_ = 0;
};

static_assert(TableSource<StringTableSource>);

}  // namespace zorbel::testing
