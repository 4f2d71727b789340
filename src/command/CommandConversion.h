#pragma once

// The conversion without the dialogue: the table reader over host files read in large blocks,
// the same lines as the dialogue writes, failures and progress as lines on standard error.

#include <string>

#include "command/LineEnd.h"
#include "platform/CommandHost.h"

namespace zorbel {

struct ConversionRequest {
  std::string table;   // a host path, or "-" for standard input
  std::string output;  // a host path, or "-" for standard output
  bool quiet = false;
  bool skipDeleted = false;
  bool withFlag = false;  // each line begins with its record's flag byte
  LineEnd lineEnd = LineEnd::kCrLf;

  friend bool operator==(const ConversionRequest&, const ConversionRequest&) = default;
};

// The exit status: 0, 1 after a failure (one line on standard error), 128 + n after stop
// signal n, 128 + SIGPIPE when the reader of the output went away (told for an output named,
// not for standard output). The output is opened only
// once the table's header was read and checked.
int ConvertOnCommandLine(const ConversionRequest& request, CommandHost& host);

}  // namespace zorbel
