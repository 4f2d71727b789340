#pragma once

// The field descriptors of a header: where they lie by format, how one reads, where the list
// ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "table/FieldLayout.h"

namespace zorbel {

// Where the descriptors lie and how one reads, by format.
struct DescriptorForm {
  std::size_t listStart;
  std::size_t size;
  std::size_t nameLength;
  std::size_t typeAt, lengthAt, decimalsAt;
  bool displacement;  // bytes 12-15 give the field's place in the record, byte 18 its flags
};

inline constexpr DescriptorForm kDbase3Form{32, 32, 11, 11, 16, 17, false};
inline constexpr DescriptorForm kVisualFoxProForm{32, 32, 11, 11, 16, 17, true};
inline constexpr DescriptorForm kDbase7Form{68, 48, 32, 32, 33, 34, false};

// A field as its descriptor tells it, its name still in the table's code page; `displacement`
// is Visual FoxPro's place in the record (the flag byte at 0, so it is the field's first
// column), 0 where none is given.
struct Descriptor {
  FieldLayout field;
  uint32_t displacement = 0;
};

// `bytes` is one descriptor of `form`.
Descriptor ReadDescriptor(std::string_view bytes, const DescriptorForm& form);

// Where each descriptor of a form begins, up to the list's end or the header's; `cutAt` is the
// place of one the header length cuts short (a piece of NULs is padding, not a descriptor).
struct DescriptorList {
  std::vector<std::size_t> starts;
  std::optional<std::size_t> cutAt;
  bool endFound = false;  // a list end byte right after the last descriptor
};

// `headerBytes` holds at least `headerLength` bytes from byte 0 of the table.
DescriptorList WalkList(std::string_view headerBytes, std::size_t headerLength,
                        const DescriptorForm& form);

// A dBASE 7 version byte on a table whose header holds dBASE IV's 32-byte descriptors, and no
// whole list of 48-byte ones: some writers give dBASE IV tables version 4.
bool HoldsShortDescriptors(std::string_view headerBytes, std::size_t headerLength);

}  // namespace zorbel
