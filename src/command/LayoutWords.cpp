#include "command/LayoutWords.h"

#include "command/NumberWords.h"
#include "table/LastUpdate.h"

namespace zorbel {
namespace {

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  if (value < 10) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

std::string VersionShown(const TableLayout& layout) {
  if (layout.versionName) return std::string(*layout.versionName);
  return "unknown (" + HexByte(layout.header.version) + ")";
}

std::optional<std::string> LastUpdate(const TableHeader& header) {
  const std::optional<CalendarDate> date = LastUpdateDate(header);
  if (!date) return std::nullopt;
  return std::to_string(date->year) + "-" + TwoDigits(date->month) + "-" + TwoDigits(date->day);
}

std::string CodePageShown(const TableLayout& layout) {
  std::string shown;
  if (layout.codePage) {
    shown = std::to_string(*layout.codePage);
    if (layout.encoding && *layout.encoding != "CP" + shown) shown += " (" + *layout.encoding + ")";
  } else if (layout.encoding) {
    shown = *layout.encoding;
  } else {
    return "not given";
  }
  if (layout.codePageSource == CodePageSource::kCpgFile && layout.cpgFile)
    return shown + " from " + *layout.cpgFile;
  if (layout.codePageSource == CodePageSource::kOption) return shown + " from --code-page";
  return shown;
}

std::string_view SourceName(CodePageSource source) {
  switch (source) {
    case CodePageSource::kCpgFile:
      return "cpg-file";
    case CodePageSource::kOption:
      return "option";
    case CodePageSource::kLanguageDriver:
      break;
  }
  return "language-driver";
}

std::string RowNote(const FieldLayout& field, const TableLayout& layout) {
  const std::optional<std::string_view> note = NoteOf(field);
  if (!note) return "-";
  const bool binary = field.content == FieldContent::kMemoBlockBinary;
  if (!binary && field.content != FieldContent::kMemoBlock) return std::string(*note);
  std::string words = std::string(*note) + ": the " +
                      (binary ? "4-byte binary number" : "number in digits") +
                      " of its text's block in ";
  if (!layout.memoFile) return words + "the memo file";  // not looked for
  const MemoFile& memo = *layout.memoFile;
  if (!memo.name) return words + "a memo file (none lies beside standard input)";
  return words + *memo.name + (memo.found ? "" : ", which is missing");
}

}  // namespace zorbel
