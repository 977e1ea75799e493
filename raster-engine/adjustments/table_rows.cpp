/*
 * Runs samples through a lookup table: the byte and 16-bit row functions share one template, and
 * the plane function works in place, calling the byte version for each row from parallel bands.
 * Bands hold whole rows, so no two write the same row unless the stride makes rows overlap.
 */
#include "raster-engine/adjustments/table_rows.h"

#include <algorithm>

#include "platform/worker_pool.h"

namespace photodoc::fast {

namespace {

// Four independent lookups per step keep the loads in flight.
template <class T>
void apply_table(const T* in, T* out, std::size_t n, const T* table) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const T a = table[in[k]], b = table[in[k + 1]], c = table[in[k + 2]], d = table[in[k + 3]];
    out[k] = a;
    out[k + 1] = b;
    out[k + 2] = c;
    out[k + 3] = d;
  }
  for (; k < n; ++k) out[k] = table[in[k]];
}

}  // namespace

void apply_table_u8(const std::uint8_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table) {
  apply_table(in, out, n, table);
}

void apply_table_u16(const std::uint16_t* in, std::uint16_t* out, std::size_t n, const std::uint16_t* table) {
  apply_table(in, out, n, table);
}

void apply_table_plane(std::uint8_t* data, std::int64_t stride, int rows, int cols, const std::uint8_t* table,
                       int threads) {
  if (data == nullptr || rows < 1 || cols < 1) return;
  // The band size is the number of rows that holds about 262,144 samples: 1,000 columns give 262
  // rows. A wider row than that would divide to 0, hence the minimum of 1.
  platform::parallel_bands(rows, std::max(1, 262144 / cols), threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      std::uint8_t* row = data + y * stride;
      apply_table_u8(row, row, static_cast<std::size_t>(cols), table);
    }
  });
}

}  // namespace photodoc::fast
