#pragma once

#include "platform/TextDecoder.h"

namespace zorbel {

// A table's code page through MultiByteToWideChar: the iconv names the layout keeps (CP1252,
// UTF-8, MACINTOSH, ISO-8859-1 ...) become Windows' code page numbers. Bytes the code page does not
// define are not text in it.
class WindowsTextDecoder : public TextDecoder {
 public:
  std::optional<std::string> ToUtf8(const std::string& encoding,
                                    std::string_view bytes) const override;
};

// Windows' number for the code page iconv calls `encoding`; 0 for a name it has none for.
unsigned WindowsCodePageOf(const std::string& encoding);

}  // namespace zorbel
