#include "table/DeletionFlag.h"

namespace zorbel {
namespace {

// What the flag moves on in a warning: the columns of its fields and the line's length where it
// tells of the converted line; nothing where it tells of the record as stored.
struct Moved {
  bool columns = false;
  bool lineLength = false;
};

Moved MovedIn(LayoutWarningKind kind) {
  switch (kind) {
    case LayoutWarningKind::kPlacedFieldOfLengthZero:
    case LayoutWarningKind::kPlacesOverlap:
      return {.columns = true};
    case LayoutWarningKind::kPlacedOutsideTheLine:
    case LayoutWarningKind::kFieldCutAtTheLineEnd:
    case LayoutWarningKind::kFieldsLeftOut:
    case LayoutWarningKind::kLineEndBytes:
      return {.columns = true, .lineLength = true};
    case LayoutWarningKind::kUnknownVersion:
    case LayoutWarningKind::kShortDescriptorsOnDbase7:
    case LayoutWarningKind::kDescriptorCut:
    case LayoutWarningKind::kNamesReadAsCp437:
    case LayoutWarningKind::kNameNotOfCodePage:
    case LayoutWarningKind::kCpgNotUnderstood:
    case LayoutWarningKind::kCpgUnreadable:
    case LayoutWarningKind::kCodePagesDisagree:
    case LayoutWarningKind::kRecordLengthZero:
    case LayoutWarningKind::kLengthsDisagree:
      break;
  }
  return {};
}

}  // namespace

void ShowFlagFirst(TableLayout& layout) {
  for (FieldLayout& field : layout.fields) {
    ++field.first;
    ++field.last;
  }
  layout.fields.insert(layout.fields.begin(), FieldLayout{.name = std::string(kFlagFieldName),
                                                          .type = 'C',
                                                          .length = 1,
                                                          .first = 1,
                                                          .last = 1,
                                                          .content = FieldContent::kDeletionFlag});
  ++layout.lineLength;
  for (LayoutWarning& warning : layout.warnings) {
    const Moved moved = MovedIn(warning.kind);
    if (moved.columns) {
      for (WarnedField& field : warning.fields) {
        ++field.columns.first;
        ++field.columns.last;
      }
    }
    if (moved.lineLength) ++warning.lineLength;
  }
}

}  // namespace zorbel
