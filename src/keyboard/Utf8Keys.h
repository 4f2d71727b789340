#pragma once

#include <cstdint>
#include <vector>

#include "codepage/Utf8Assembler.h"
#include "platform/KeyPress.h"

namespace zorbel {

// The typed-text step both decoders share: offers a byte to the UTF-8 character being gathered.
// True when the byte was used up there (a completed character adds its code page 437 key to
// out, or nothing when code page 437 lacks it); false when the byte is to be taken by itself:
// an ASCII byte with no character pending, or one that broke off a pending character.
bool TakeUtf8Byte(Utf8Assembler& utf8, uint8_t byte, std::vector<KeyPress>& out);

}  // namespace zorbel
