#pragma once

// Lookup tables applied to rows and planes of samples.

#include <cstddef>
#include <cstdint>

namespace photodoc::fast {

// out[k] = table[in[k]] for k < n; `in` and `out` may be the same row.
void apply_table_u8(const std::uint8_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table);
// The same through a table of 65,536 entries.
void apply_table_u16(const std::uint16_t* in, std::uint16_t* out, std::size_t n, const std::uint16_t* table);

// Maps the rows x cols bytes at `data` (rows `stride` bytes apart) in place,
// in row bands of about 256 Ki samples (`platform::parallel_bands`; threads
// 0: every worker). Nothing for a null plane or an empty area.
void apply_table_plane(std::uint8_t* data, std::int64_t stride, int rows, int cols, const std::uint8_t* table,
                       int threads);

}  // namespace photodoc::fast
