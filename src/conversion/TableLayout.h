#pragma once

// The record layout of a table, read from its field descriptors: which columns of a converted
// line hold which field, for the formats users meet. Shown as text or as one JSON object.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/TableReader.h"
#include "runtime/CommandHost.h"

namespace zorbel {

class TableFile;

struct FieldLayout {
  std::string name;  // code page 437 bytes, up to the first NUL
  uint8_t type = 0;
  int length = 0;
  int decimals = 0;
  int first = 0;  // 1-based columns of a converted line (the flag byte is not copied)
  int last = 0;
  bool hidden = false;  // a system column of Visual FoxPro, such as the null flags
};

struct TableLayout {
  TableHeader header;
  std::string versionName;
  std::optional<int> codePage;  // from the language driver byte; nothing when not given
  std::vector<FieldLayout> fields;
  std::vector<std::string> warnings;
};

// A header that cannot hold a descriptor list; the words say why.
class LayoutFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `header` is what the table reader read; `headerBytes` the header from byte 0 up to its
// length (bytes 0-11 may be anything: the figures come from `header`).
TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes);

// The layout of a table opened for reading, through the table reader. Throws CommandFailure.
TableLayout ReadLayout(TableFile& table);

// The code page of a language driver byte.
std::optional<int> CodePageOf(uint8_t languageDriver);

std::string LayoutText(const std::string& tableShown, const TableLayout& layout);
std::string LayoutJson(const std::string& tableShown, const TableLayout& layout);

// A JSON string literal of any bytes: valid UTF-8 passes, other bytes become U+FFFD.
std::string JsonString(std::string_view bytes);

struct LayoutRequest {
  std::string table;  // a host path, or "-" for standard input
  bool json = false;
};

// Prints the layout on standard output and its warnings on standard error. The exit status as
// the conversion's: 0 (warnings too), 1 after a failure.
int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host);

}  // namespace zorbel
