#include "table/TableRecognition.h"

#include <algorithm>
#include <iterator>

#include "table/FieldDescriptors.h"

namespace zorbel {
namespace {

// The figures and the reserved bytes; dBASE III's first descriptor begins after them.
constexpr std::size_t kFixedPartLength = 32;
// The header's bytes after the list's end byte: none, one (some writers end the header with a
// 0), or Visual FoxPro's backlink to its database container.
constexpr std::size_t kBytesAfterListEnd[] = {0, 1, 263};

}  // namespace

bool HoldsTogether(const TableHeader& header, std::string_view headerBytes,
                   std::optional<uint64_t> fileSize) {
  const std::size_t headerLength = header.headerLength;
  if (headerLength <= kFixedPartLength || headerBytes.size() < headerLength) return false;
  const DescriptorList list = WalkList(headerBytes, headerLength, kDbase3Form);
  if (!list.endFound) return false;
  const std::size_t endAt = kDbase3Form.listStart + list.starts.size() * kDbase3Form.size;
  const std::size_t after = headerLength - endAt - 1;
  if (std::find(std::begin(kBytesAfterListEnd), std::end(kBytesAfterListEnd), after) ==
      std::end(kBytesAfterListEnd)) {
    return false;
  }
  long fieldLengths = 0;
  for (const std::size_t at : list.starts)
    fieldLengths +=
        ReadDescriptor(headerBytes.substr(at, kDbase3Form.size), kDbase3Form).field.length;
  if (header.recordLength == fieldLengths + 1) return true;
  if (header.recordLength == 0 || !fileSize) return false;
  const uint64_t filled = headerLength + uint64_t{header.recordCount} * header.recordLength;
  return *fileSize == filled || *fileSize == filled + 1;
}

}  // namespace zorbel
