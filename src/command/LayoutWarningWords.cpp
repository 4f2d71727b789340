#include "command/LayoutWarningWords.h"

#include "command/NumberWords.h"

namespace zorbel {
namespace {

constexpr std::string_view kPlacedInstead = "; the fields are placed one after another instead";

// A field's name in a warning, as UTF-8 like the rows show it.
std::string FieldNamed(const WarnedField& field) {
  return field.name.empty() ? "(no name)" : field.name;
}

std::string ColumnsWords(const LineColumns& columns) {
  return "columns " + WithThousands(columns.first) + " to " + WithThousands(columns.last);
}

std::string LineOf(int64_t lineLength) {
  return WithThousands(lineLength) + "-byte line";
}

std::string LeftOutWords(const LayoutWarning& warning) {
  const bool one = warning.fields.size() == 1;
  std::string names;
  for (const WarnedField& field : warning.fields) {
    if (!names.empty()) names += ", ";
    names += FieldNamed(field);
  }
  return (one ? "field " : "fields ") + names + (one ? " fills" : " fill") + " no column of the " +
         LineOf(warning.lineLength) + "; " + (one ? "it is" : "they are") + " left out";
}

}  // namespace

std::string WarningWords(const LayoutWarning& warning) {
  const auto field = [&warning](std::size_t i) { return FieldNamed(warning.fields.at(i)); };
  const auto columns = [&warning](std::size_t i) {
    return ColumnsWords(warning.fields.at(i).columns);
  };
  switch (warning.kind) {
    case LayoutWarningKind::kUnknownVersion:
      return "version byte " + HexByte(warning.versionByte) +
             " is not one of the known formats; read as dBASE III";
    case LayoutWarningKind::kShortDescriptorsOnDbase7:
      return "version byte " + HexByte(warning.versionByte) + " names dBASE 7, but the " +
             WithThousands(warning.headerLength) +
             "-byte header holds no list of 48-byte descriptors; read as 32-byte descriptors";
    case LayoutWarningKind::kDescriptorCut:
      return "the header length cuts the descriptor at byte " + WithThousands(warning.byte) +
             " short; it is left out";
    case LayoutWarningKind::kNamesReadAsCp437:
      return (warning.codePage
                  ? "code page " + std::to_string(*warning.codePage) + " cannot be decoded here"
                  : std::string("no code page is given")) +
             "; the field names are read as code page 437";
    case LayoutWarningKind::kNameNotOfCodePage:
      return "the field name " + warning.fields.at(0).name + " is not code page " +
             std::to_string(warning.codePage.value_or(0)) + " text; it is read as code page 437";
    case LayoutWarningKind::kRecordLengthZero:
      return std::string(kRecordLengthZero);
    case LayoutWarningKind::kLengthsDisagree:
      return "the field lengths add up to " + WithThousands(warning.lengths) +
             ", but a record holds " + WithThousands(warning.lineLength) + " bytes after its flag";
    case LayoutWarningKind::kPlacedFieldOfLengthZero:
      return "field " + field(0) + " has a length of 0" + std::string(kPlacedInstead);
    case LayoutWarningKind::kPlacedOutsideTheLine:
      return "field " + field(0) + " would fill " + columns(0) + ", outside the " +
             LineOf(warning.lineLength) + std::string(kPlacedInstead);
    case LayoutWarningKind::kPlacesOverlap:
      return "fields " + field(0) + " (" + columns(0) + ") and " + field(1) + " (" + columns(1) +
             ") overlap" + std::string(kPlacedInstead);
    case LayoutWarningKind::kFieldCutAtTheLineEnd:
      return "field " + field(0) + " would fill " + columns(0) + ", past the end of the " +
             LineOf(warning.lineLength) + "; it is shown up to column " +
             WithThousands(warning.lineLength);
    case LayoutWarningKind::kFieldsLeftOut:
      return LeftOutWords(warning);
  }
  return {};
}

std::vector<std::string> WarningsWords(const std::vector<LayoutWarning>& warnings) {
  std::vector<std::string> words;
  for (const LayoutWarning& warning : warnings)
    words.push_back(WarningWords(warning));
  return words;
}

std::string FailureWords(const LayoutFailure& failure) {
  return "the header length field is " + WithThousands(failure.headerLength) +
         ", too short to hold a descriptor list (from byte " +
         WithThousands(static_cast<long long>(failure.listStart)) + ")";
}

}  // namespace zorbel
