#include "table/TableLayout.h"

#include <algorithm>
#include <utility>

#include "table/CodePages.h"
#include "table/FieldDescriptors.h"
#include "table/FieldNames.h"
#include "table/FieldPlaces.h"
#include "table/TableFormats.h"

namespace zorbel {
namespace {

constexpr std::size_t kLanguageDriverAt = 29;

}  // namespace

TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes,
                           const TextDecoder& decoder) {
  TableLayout layout;
  layout.header = header;
  const DescriptorForm* form = &kDbase3Form;
  if (const TableFormat* known = FormatOf(header.version)) {
    layout.versionName = known->name;
    form = known->form;
  } else {
    layout.warnings.push_back(
        {.kind = LayoutWarningKind::kUnknownVersion, .versionByte = header.version});
  }

  const std::size_t headerLength = std::min<std::size_t>(header.headerLength, headerBytes.size());
  if (form == &kDbase7Form && HoldsShortDescriptors(headerBytes, headerLength)) {
    form = &kDbase3Form;
    layout.warnings.push_back({.kind = LayoutWarningKind::kShortDescriptorsOnDbase7,
                               .versionByte = header.version,
                               .headerLength = static_cast<int64_t>(headerLength)});
  }
  if (headerLength < form->listStart) throw LayoutFailure{header.headerLength, form->listStart};
  layout.codePage = CodePageOf(static_cast<uint8_t>(headerBytes[kLanguageDriverAt]));
  if (layout.codePage) layout.encoding = EncodingOf(*layout.codePage);

  std::vector<Descriptor> descriptors;
  long lengths = 0;
  const DescriptorList list = WalkList(headerBytes, headerLength, *form);
  for (const std::size_t at : list.starts) {
    descriptors.push_back(ReadDescriptor(headerBytes.substr(at, form->size), *form));
    lengths += descriptors.back().field.length;
  }
  if (list.cutAt) {
    layout.warnings.push_back(
        {.kind = LayoutWarningKind::kDescriptorCut, .byte = static_cast<int64_t>(*list.cutAt)});
  }
  DecodeNames(descriptors, layout.codePage, layout.encoding, decoder, layout.warnings);

  layout.lineLength = std::max(header.DataLength(), 0);
  if (header.recordLength == 0) {
    layout.warnings.push_back({.kind = LayoutWarningKind::kRecordLengthZero});
  } else if (lengths != layout.lineLength) {
    layout.warnings.push_back({.kind = LayoutWarningKind::kLengthsDisagree,
                               .lengths = lengths,
                               .lineLength = layout.lineLength});
  }
  layout.fields = PlaceFields(descriptors, layout.lineLength, layout.warnings);
  return layout;
}

}  // namespace zorbel
