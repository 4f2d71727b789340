#include "table/FieldNames.h"

#include <algorithm>
#include <string_view>

#include "codepage/Cp437.h"

namespace zorbel {
namespace {

bool HasHighBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

// Decoded text with its control characters shown as their code page 437 pictures, as the rows
// show every other name.
std::string ControlsAsPictures(std::string_view utf8) {
  std::string shown;
  for (const char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += Cp437ToUtf8(std::string_view(&c, 1));
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

void DecodeNames(std::vector<Descriptor>& descriptors, std::optional<int> codePage,
                 const std::optional<std::string>& encoding, const TextDecoder& decoder,
                 std::vector<LayoutWarning>& warnings) {
  const bool anyHigh =
      std::any_of(descriptors.begin(), descriptors.end(),
                  [](const Descriptor& descriptor) { return HasHighBytes(descriptor.field.name); });
  const bool decodable =
      codePage && *codePage != 437 && encoding && decoder.ToUtf8(*encoding, "").has_value();
  if (!decodable) {
    for (Descriptor& descriptor : descriptors)
      descriptor.field.name = Cp437ToUtf8(descriptor.field.name);
    if (anyHigh && codePage != 437) {
      warnings.push_back({.kind = LayoutWarningKind::kNamesReadAsCp437, .codePage = codePage});
    }
    return;
  }
  for (Descriptor& descriptor : descriptors) {
    std::string& name = descriptor.field.name;
    if (const auto decoded = decoder.ToUtf8(*encoding, name)) {
      name = ControlsAsPictures(*decoded);
    } else {
      name = Cp437ToUtf8(name);
      warnings.push_back({.kind = LayoutWarningKind::kNameNotOfCodePage,
                          .fields = {{.name = name}},
                          .codePage = codePage});
    }
  }
}

}  // namespace zorbel
