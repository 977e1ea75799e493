/*
 * Builds a table of evenly spaced levels and applies it to the layer in one call, with a 16-bit
 * table alongside for deep documents.
 */
#include "raster-engine/adjustments/posterize.h"

#include <algorithm>
#include <vector>

namespace photodoc::pixel_ops {

TableSet posterize_table(std::int32_t levels) {
  std::uint8_t table[256];
  posterize_table_u8(levels, table);
  return uniform_tables(table);
}

bool posterize(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t levels,
               std::string* err) {
  std::vector<std::uint16_t> deep;
  // The large table is built for 16-bit documents alone; otherwise deep stays empty and empty
  // DeepTables are passed.
  if (document.depth == 16) {
    deep.resize(kTable16Size);
    posterize_table_u16(levels, deep.data());
  }
  return apply_tables(document, history, layer_id, posterize_table(levels), "Posterize", err, -1, false,
                      deep.empty() ? DeepTables() : DeepTables(deep.data()));
}

}  // namespace photodoc::pixel_ops
