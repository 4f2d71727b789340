#pragma once

#include <vector>

#include "table/FieldDescriptors.h"
#include "table/FieldLayout.h"
#include "table/LayoutWarning.h"

namespace zorbel {

// Each field's columns in a line of `lineLength` bytes: the descriptors' places where they all
// hold, otherwise each field right after the one before. A field is never shown outside the
// line: one reaching past its end is shown up to it, one that cannot fill a column of it is left
// out; a warning tells each.
std::vector<FieldLayout> PlaceFields(std::vector<Descriptor>& descriptors, int lineLength,
                                     std::vector<LayoutWarning>& warnings);

}  // namespace zorbel
