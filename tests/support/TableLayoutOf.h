#pragma once

#include "host/PosixTextDecoder.h"
#include "support/DbfTable.h"
#include "support/StringTableSource.h"
#include "table/TableLayout.h"

namespace zorbel::testing {

// The layout of a table's bytes read through the table reader, without a file: the model alone.
// Names are decoded by the C library's iconv unless another decoder is given.
inline TableLayout LayoutOf(const DbfTable& table,
                            const TextDecoder& decoder = PosixTextDecoder()) {
  StringTableSource source(table.Bytes());
  return ReadLayout(source, decoder);
}

}  // namespace zorbel::testing
