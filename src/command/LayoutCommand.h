#pragma once

#include <string>
#include <vector>

#include "command/LineEnd.h"
#include "command/OpenedTable.h"
#include "platform/CommandHost.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout of an opened table, its names decoded with the host's decoder; its failures as
// CommandFailure.
TableLayout ReadLayoutOf(const OpenedTable& table, const TextDecoder& decoder);

enum class LayoutForm { kText, kJson, kCsv };

struct LayoutRequest {
  std::vector<std::string> tables;  // host paths, or "-" for standard input
  LayoutForm form = LayoutForm::kText;
  LineEnd lineEnd = LineEnd::kCrLf;  // of the lines the layout describes

  friend bool operator==(const LayoutRequest&, const LayoutRequest&) = default;
};

// Prints each table's layout on standard output in turn (text: a blank line between; JSON: the
// object of a single table named, otherwise an array of the objects, empty when no table could
// be read) and its warnings on standard error. A table that fails is told and the others are
// still shown. The exit status as the conversion's: 0 (warnings too), 1 when any table failed.
int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host);

}  // namespace zorbel
