#pragma once

// Descriptor values that are small in a file and large in memory, for the
// library readers' budget tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSValue.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"

namespace brenlow {

// A "VlLs" value (type id included) holding lists of `each` booleans, each
// list far under its own cap, with one boolean more in all than the tree
// budget holds values: 5 bytes a boolean in the file, a whole WexoPSValue
// in memory.
inline std::vector<std::uint8_t> booleanListsPastTheBudget(std::uint32_t each = 100000) {
  const std::uint64_t total = kWexoPSMaxTreeBytes / sizeof(WexoPSValue) + 1;
  const std::uint64_t lists = (total + each - 1) / each;
  WexoPSWriter w;
  w.appendFourCC("VlLs");
  w.appendU32(lists);
  for (std::uint64_t left = total; left > 0; left -= std::min<std::uint64_t>(left, each)) {
    const std::uint64_t n = std::min<std::uint64_t>(left, each);
    w.appendFourCC("VlLs");
    w.appendU32(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      w.appendFourCC("bool");
      w.bytes().push_back(1);
    }
  }
  return w.bytes();
}

}  // namespace brenlow
