#include "command/LayoutCommand.h"

#include "command/BesideTable.h"
#include "command/CommandFailure.h"
#include "command/LayoutCopybook.h"
#include "command/LayoutCsv.h"
#include "command/LayoutJson.h"
#include "command/LayoutText.h"
#include "command/LayoutWarningWords.h"
#include "command/OpenedTable.h"
#include "command/Print.h"
#include "command/StreamNames.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "table/DeletionFlag.h"
#include "table/TableLayout.h"

namespace zorbel {
namespace {

std::string FormOf(const LayoutRequest& request, const std::string& shown,
                   const TableLayout& layout) {
  switch (request.form) {
    case LayoutForm::kJson:
      return LayoutJson(shown, layout, request.lineEnd);
    case LayoutForm::kCsv:
      return LayoutCsv(layout);
    case LayoutForm::kCopybook:
      if (layout.lineLength == 0 && request.lineEnd == LineEnd::kNone) {
        throw CommandFailure(FailedSide::kTable, shown,
                             "its lines hold no byte, which no COBOL record describes");
      }
      return LayoutCopybook(shown, layout, request.lineEnd);
    case LayoutForm::kText:
      break;
  }
  return LayoutText(shown, layout, request.lineEnd);
}

}  // namespace

TableLayout ReadLayoutOf(const OpenedTable& table, const TextDecoder& decoder,
                         const CodePageGiven& given) {
  try {
    return DescribeLayout(table.header(), table.headerBytes(), decoder, given);
  } catch (const LayoutFailure& failure) {
    throw CommandFailure(FailedSide::kTable, table.file().nameShown(), FailureWords(failure));
  }
}

TableLayout LayoutOfNamed(const std::string& name, const std::optional<std::string>& codePage,
                          CommandHost& host) {
  const OpenedTable table(name, host);
  TableLayout layout =
      ReadLayoutOf(table, host.Decoder(), CodePageGivenFor(name, codePage, host.Files()));
  layout.memoFile = MemoFileFor(name, layout, host.Files());
  return layout;
}

int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host) {
  // Several JSON objects go out as one array: its brackets and commas around them.
  const bool array = request.form == LayoutForm::kJson && request.tables.size() > 1;
  bool anyFailed = false;
  int shownCount = 0;
  try {
    for (const std::string& name : request.tables) {
      const std::string shown = NameShown(name, FailedSide::kTable);
      try {
        TableLayout layout = LayoutOfNamed(name, request.codePage, host);
        if (request.withFlag) ShowFlagFirst(layout);
        for (const std::string& warning : WarningsWords(layout.warnings))
          host.WriteStandardError(WarningLine(shown, warning) + "\n");
        std::string text = FormOf(request, shown, layout);
        if (array) {
          text.pop_back();  // the object's line end, after which a comma may follow
          text.insert(0, shownCount == 0 ? "[\n" : ",\n");
        } else if (shownCount > 0) {
          text.insert(0, "\n");
        }
        if (const int status = Print(host, text); status != exit_status::kNormal) return status;
        ++shownCount;
      } catch (const CommandFailure& failure) {
        host.WriteStandardError(FailureLine(failure) + "\n");
        anyFailed = true;
      }
    }
    // One JSON value whatever failed: a single table that fails leaves an empty array too.
    if (request.form == LayoutForm::kJson && (array || shownCount == 0)) {
      if (const int status = Print(host, shownCount == 0 ? "[]\n" : "\n]\n");
          status != exit_status::kNormal)
        return status;
    }
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  }
  return anyFailed ? exit_status::kFailure : exit_status::kNormal;
}

}  // namespace zorbel
