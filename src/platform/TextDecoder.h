#pragma once

// Text of another code page as UTF-8: the host's converter (iconv) behind a seam, so that the
// table format can decode a field name without calling the operating system.

#include <optional>
#include <string>
#include <string_view>

namespace zorbel {

class TextDecoder {
 public:
  virtual ~TextDecoder() = default;

  // `bytes` in the encoding iconv(1) calls `encoding`, as UTF-8; nothing when the host does not
  // know that encoding or the bytes are not text in it. Empty bytes tell whether it is known.
  virtual std::optional<std::string> ToUtf8(const std::string& encoding,
                                            std::string_view bytes) const = 0;
};

// A host without a converter: every name is read as code page 437 (the fuzz targets).
class NoTextDecoder : public TextDecoder {
 public:
  std::optional<std::string> ToUtf8(const std::string&, std::string_view) const override {
    return std::nullopt;
  }
};

}  // namespace zorbel
