#pragma once

// The conversion without the dialogue: the table reader over host files in large blocks, the
// same lines as the dialogue writes, failures and progress as lines on standard error.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace zorbel {

// What the conversion needs of the process around it.
struct CommandHost {
  std::function<void(std::string_view)> writeError;  // standard error
  bool errorIsTerminal = false;                      // progress is shown only on a terminal
  const std::atomic<int>* stop = nullptr;            // the number of a stop signal caught, or 0
};

struct ConversionRequest {
  std::string table;   // a host path, or "-" for standard input
  std::string output;  // a host path, or "-" for standard output
  bool quiet = false;
  bool skipDeleted = false;
};

// The exit status: 0, 1 after a failure (one line on standard error), 128 + n after stop
// signal n, 128 + SIGPIPE when the reader of standard output went away.
int ConvertOnCommandLine(const ConversionRequest& request, const CommandHost& host);

}  // namespace zorbel
