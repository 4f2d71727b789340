#pragma once

// What the layout found odd in a table, as figures: the command line words them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorbel {

enum class LayoutWarningKind {
  kUnknownVersion,            // versionByte, read as dBASE III
  kShortDescriptorsOnDbase7,  // versionByte, headerLength: read as 32-byte descriptors
  kDescriptorCut,             // byte: where the descriptor the header length cuts begins
  kNamesReadAsCp437,          // codePage: nothing when none is given, else one the host lacks
  kNameNotOfCodePage,         // fields[0] (as code page 437), codePage
  kRecordLengthZero,          // no figures
  kLengthsDisagree,           // lengths (the fields'), lineLength
  // The descriptors' places refused, the fields placed one after another instead:
  kPlacedFieldOfLengthZero,  // fields[0]
  kPlacedOutsideTheLine,     // fields[0] with its columns, lineLength
  kPlacesOverlap,            // fields[0] and fields[1] with their columns
  // The fields as placed:
  kFieldCutAtTheLineEnd,  // fields[0] with its columns, lineLength
  kFieldsLeftOut,         // fields (their names), lineLength
};

// Columns of a line, 1-based, in 64 bits: a displacement near 2^32 plus a length does not
// overflow.
struct LineColumns {
  int64_t first = 0;
  int64_t last = 0;

  bool operator==(const LineColumns&) const = default;
};

// A field a warning names, and the columns of the line it would fill.
struct WarnedField {
  std::string name;  // UTF-8 as the rows show it; empty for a field without a name
  LineColumns columns = {};

  bool operator==(const WarnedField&) const = default;
};

// A warning's kind and the figures that kind has (the comments of the kinds say which); the
// others stay as they are.
struct LayoutWarning {
  LayoutWarningKind kind;
  std::vector<WarnedField> fields = {};
  uint8_t versionByte = 0;
  std::optional<int> codePage = std::nullopt;
  int64_t headerLength = 0;
  int64_t byte = 0;
  int64_t lengths = 0;
  int64_t lineLength = 0;

  bool operator==(const LayoutWarning&) const = default;
};

}  // namespace zorbel
