#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command/LineEnd.h"
#include "command/OpenedTable.h"
#include "platform/CommandHost.h"
#include "table/TableLayout.h"

namespace zorbel {

// The layout of an opened table, its names decoded with the host's decoder in the code page
// chosen among its language driver and `given`; its failures as CommandFailure.
TableLayout ReadLayoutOf(const OpenedTable& table, const TextDecoder& decoder,
                         const CodePageGiven& given = {});

// The layout of the table a command line names ("-": standard input), read with what lies
// beside it: its code page file, unless `codePage` (the option's) holds over it, and its memo
// file. Its failures as CommandFailure.
TableLayout LayoutOfNamed(const std::string& name, const std::optional<std::string>& codePage,
                          CommandHost& host);

enum class LayoutForm { kText, kJson, kCsv, kCopybook };

struct LayoutRequest {
  std::vector<std::string> tables;  // host paths, or "-" for standard input
  LayoutForm form = LayoutForm::kText;
  LineEnd lineEnd = LineEnd::kCrLf;  // of the lines the layout describes
  std::optional<std::string> codePage =
      std::nullopt;       // the text is read in it, whatever says other
  bool withFlag = false;  // the lines begin with their record's flag byte

  friend bool operator==(const LayoutRequest&, const LayoutRequest&) = default;
};

// Prints each table's layout on standard output in turn (text: a blank line between; JSON: the
// object of a single table named, otherwise an array of the objects, empty when no table could
// be read) and its warnings on standard error. A table that fails is told and the others are
// still shown. The exit status as the conversion's: 0 (warnings too), 1 when any table failed.
int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host);

}  // namespace zorbel
