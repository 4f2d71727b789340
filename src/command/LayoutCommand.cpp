#include "command/LayoutCommand.h"

#include <cerrno>

#include "command/CommandFailure.h"
#include "command/HostErrorWords.h"
#include "command/LayoutJson.h"
#include "command/LayoutText.h"
#include "command/StreamNames.h"
#include "command/TableFile.h"
#include "command/WriteEvery.h"
#include "error/ExitStatus.h"
#include "error/TerminationRequested.h"
#include "table/TableLayout.h"

namespace zorbel {

TableLayout ReadLayoutOf(TableFile& table) {
  try {
    return ReadLayout(table, [&table](const TableHeader& header) { table.KnowFigures(header); });
  } catch (const LayoutFailure& failure) {
    throw CommandFailure(FailedSide::kTable, table.nameShown(), failure.what());
  }
}

int ShowLayoutOnCommandLine(const LayoutRequest& request, CommandHost& host) {
  const std::string shown = NameShown(request.table, FailedSide::kTable);
  try {
    TableFile table = OpenTableFile(request.table, host);
    table.CheckIsTable();
    const TableLayout layout = ReadLayoutOf(table);
    for (const std::string& warning : layout.warnings)
      host.WriteStandardError("zorbel: " + shown + ": warning: " + warning + "\n");
    const std::string text = request.json ? LayoutJson(shown, layout, request.lineEnd)
                                          : LayoutText(shown, layout, request.lineEnd);
    std::size_t done = 0;
    // A text this short goes as well in pieces, whatever standard output is.
    const int error = WriteEvery(host.Files(), host.StandardOutput(), text, done, FileKind::kOther);
    if (error == EPIPE) return exit_status::kSignalBase + host.BrokenPipeSignal();
    if (error != 0)
      throw CommandFailure(FailedSide::kOutput, NameShown("-", FailedSide::kOutput),
                           HostErrorWords(error));
    return exit_status::kNormal;
  } catch (const TerminationRequested& request) {
    return exit_status::kSignalBase + request.signal;
  } catch (const CommandFailure& failure) {
    host.WriteStandardError("zorbel: " + failure.name() + ": " + failure.what() + "\n");
    return exit_status::kFailure;
  }
}

}  // namespace zorbel
