#include "table/FieldDescriptors.h"

#include <utility>

namespace zorbel {
namespace {

// The byte that ends the descriptor list; some writers (DBD::XBase) store a line feed.
constexpr bool IsListEnd(uint8_t byte) {
  return byte == 0x0D || byte == 0x0A;
}

// What a field's type says of its bytes; every other type is text.
constexpr std::pair<uint8_t, FieldContent> kContents[] = {
    {'M', FieldContent::kMemoBlock}, {'G', FieldContent::kMemoBlock},
    {'P', FieldContent::kMemoBlock}, {'W', FieldContent::kMemoBlock},  // Visual FoxPro's blob
    {'I', FieldContent::kBinary},    {'B', FieldContent::kBinary},
    {'Y', FieldContent::kBinary},    {'T', FieldContent::kBinary},
    {'0', FieldContent::kBinary},    {'Q', FieldContent::kBinary},  // Visual FoxPro's varbinary
    {'@', FieldContent::kBinary},    {'+', FieldContent::kBinary},  // dBASE 7's timestamp,
    {'O', FieldContent::kBinary},                                   // autoincrement, double
};

uint8_t ByteAt(std::string_view bytes, std::size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

uint32_t Little32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | ByteAt(bytes, at + static_cast<std::size_t>(i));
  return value;
}

}  // namespace

Descriptor ReadDescriptor(std::string_view bytes, const DescriptorForm& form) {
  Descriptor descriptor;
  FieldLayout& field = descriptor.field;
  const std::string_view name = bytes.substr(0, form.nameLength);
  field.name = std::string(name.substr(0, name.find('\0')));
  field.type = ByteAt(bytes, form.typeAt);
  field.length = ByteAt(bytes, form.lengthAt);
  field.decimals = ByteAt(bytes, form.decimalsAt);
  // A character field longer than 255 bytes keeps the high byte of its length in the decimals.
  if (field.type == 'C') {
    field.length += 256 * field.decimals;
    field.decimals = 0;
  }
  if (form.displacement) {
    descriptor.displacement = Little32(bytes, 12);
    field.hidden = (ByteAt(bytes, 18) & 0x01) != 0;
  }
  for (const auto& [type, content] : kContents) {
    if (field.type == type) field.content = content;
  }
  return descriptor;
}

DescriptorList WalkList(std::string_view headerBytes, std::size_t headerLength,
                        const DescriptorForm& form) {
  DescriptorList list;
  for (std::size_t at = form.listStart; at < headerLength; at += form.size) {
    if (IsListEnd(ByteAt(headerBytes, at))) {
      list.endFound = true;
      break;
    }
    if (at + form.size > headerLength) {
      const std::string_view piece = headerBytes.substr(at, headerLength - at);
      if (piece.find_first_not_of('\0') != std::string_view::npos) list.cutAt = at;
      break;
    }
    list.starts.push_back(at);
  }
  return list;
}

bool HoldsShortDescriptors(std::string_view headerBytes, std::size_t headerLength) {
  const bool longFit = headerLength >= kDbase7Form.listStart &&
                       !WalkList(headerBytes, headerLength, kDbase7Form).cutAt;
  if (longFit || headerLength < kDbase3Form.listStart) return false;
  const DescriptorList shortList = WalkList(headerBytes, headerLength, kDbase3Form);
  return shortList.endFound && !shortList.cutAt;
}

}  // namespace zorbel
