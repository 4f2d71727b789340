#pragma once

#include <string>

#include "command/LineEnd.h"
#include "command/TableFile.h"
#include "runtime/CommandHost.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout of a table opened for reading; its failures as CommandFailure.
TableLayout ReadLayoutOf(TableFile& table);

struct LayoutRequest {
  std::string table;  // a host path, or "-" for standard input
  bool json = false;
  LineEnd lineEnd = LineEnd::kCrLf;  // of the lines the layout describes
};

// Prints the layout on standard output and its warnings on standard error. The exit status as
// the conversion's: 0 (warnings too), 1 after a failure.
int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host);

}  // namespace zorbel
