#pragma once

#include "platform/TextDecoder.h"

namespace zorbel {

// The C library's iconv, one conversion descriptor per call: a layout decodes a few names.
class PosixTextDecoder : public TextDecoder {
 public:
  std::optional<std::string> ToUtf8(const std::string& encoding,
                                    std::string_view bytes) const override;
};

}  // namespace zorbel
