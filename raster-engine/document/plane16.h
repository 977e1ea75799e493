#pragma once

// One channel of 16-bit samples: the twin of an 8-bit plane in 16-bit
// documents. Rows lie back to back without spare samples, so whole-plane
// passes are single linear runs. Blocks come zeroed: large ones are mappings
// of their own (mapped_bytes), the rest come from calloc.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster-engine/document/irect.h"

namespace photodoc {

class Plane16 {
 public:
  std::uint16_t* data = nullptr;  // sample (r, c) is data[r * cols + c]
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::size_t mapped_bytes = 0;  // nonzero: the block is a mapping of this length

  Plane16() = default;
  Plane16(Plane16&& other) noexcept;
  Plane16& operator=(Plane16&& other) noexcept;
  Plane16(const Plane16&) = delete;
  Plane16& operator=(const Plane16&) = delete;
  ~Plane16() { reset(); }

  // Empty on bad sizes (cols 1 to 30720) or when memory runs out.
  static Plane16 allocate(std::int32_t rows, std::int32_t cols, std::uint16_t fill = 0);
  void reset();

  bool has_data() const { return data != nullptr; }
  std::size_t sample_count() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
  std::uint16_t* row(std::int32_t r) { return data + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols); }
  const std::uint16_t* row(std::int32_t r) const {
    return data + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
  }

  void fill(std::uint16_t value);
  void fill_rect(const IRect& rect, std::uint16_t value);
  void copy_rect(const Plane16& src, const IRect& src_rect, std::int32_t dst_row, std::int32_t dst_col);
  Plane16 clone() const;

  // Same grid as Plane8; tile images hold two bytes per sample in machine order.
  IRect tile_rect(std::int32_t tx, std::int32_t ty) const;
  std::vector<std::uint8_t> read_tile(std::int32_t tx, std::int32_t ty) const;
  bool write_tile(std::int32_t tx, std::int32_t ty, const std::vector<std::uint8_t>& bytes);
};

}  // namespace photodoc
