#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/TextDecoder.h"
#include "table/FieldDescriptors.h"
#include "table/LayoutWarning.h"

namespace zorbel {

// Each name from the table's code page (`encoding` its iconv name) to UTF-8. Code page 437
// serves where none is given or the host cannot decode the one given; a warning says so where a
// name holds a byte it changes.
void DecodeNames(std::vector<Descriptor>& descriptors, std::optional<int> codePage,
                 const std::optional<std::string>& encoding, const TextDecoder& decoder,
                 std::vector<LayoutWarning>& warnings);

}  // namespace zorbel
