#pragma once

// One channel of 8-bit samples. A plane owns its block exclusively and is
// copied only through clone(); moving it hands the block over.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane_allocator.h"

namespace photodoc {

class Plane8 {
 public:
  // Sample (r, c) is data[r * stride + c]; bytes between cols and stride are
  // spare and untouched by everything but a same-stride clone.
  std::uint8_t* data = nullptr;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t stride = 0;
  std::int32_t channels = 1;  // passed to the allocator hook, kept for clone
  std::uint64_t owner = 0;    // the hook's token; 0 for the engine's own blocks
  PlaneReleaseFn release = nullptr;  // null: the block goes back with free(), or is unmapped
  std::size_t mapped_bytes = 0;      // nonzero: the engine's own block, a mapping of this length

  Plane8() = default;
  Plane8(Plane8&& other) noexcept;
  Plane8& operator=(Plane8&& other) noexcept;
  Plane8(const Plane8&) = delete;
  Plane8& operator=(const Plane8&) = delete;
  ~Plane8() { reset(); }

  // A rows x cols plane whose samples are all `fill`; empty on bad sizes or
  // when memory runs out. The engine's own blocks are 64-byte aligned with
  // strides rounded up to 64; hook blocks keep the hook's stride.
  static Plane8 allocate(std::int32_t rows, std::int32_t cols, std::uint8_t fill = 0, std::int32_t channels = 1);
  // As allocate, but the samples are left for a writer that sets every
  // sample of each row through row_to_write() before the plane is read: the
  // block's pages are first touched by that writer, not by a fill. Small
  // pages: a writer going band by band on pool threads stalls far less on
  // them than on huge-page faults.
  static Plane8 allocate_unwritten(std::int32_t rows, std::int32_t cols, std::int32_t channels = 1);
  // Takes over `block` without copying; empty when the sizes do not fit it.
  static Plane8 adopt(std::int32_t rows, std::int32_t cols, std::int32_t channels, const PlaneBlock& block,
                      PlaneReleaseFn release);
  // Gives up the block without releasing it; the caller then owns it (an
  // engine block of mapped_bytes is then the caller's to unmap).
  PlaneBlock detach();
  // Releases the block; the plane is empty afterwards.
  void reset();

  bool has_data() const { return data != nullptr; }
  std::uint8_t* row(std::int32_t r) { return data + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride); }
  const std::uint8_t* row(std::int32_t r) const {
    return data + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride);
  }

  // Row r for a writer that sets all of its cols samples; zeroes the row's
  // spare bytes so that the whole block stays defined.
  std::uint8_t* row_to_write(std::int32_t r);

  void fill(std::uint8_t value);
  void fill_rect(const IRect& rect, std::uint8_t value);
  // Copies `src_rect` of `src` (which may be this plane) to (dst_row, dst_col).
  void copy_rect(const Plane8& src, const IRect& src_rect, std::int32_t dst_row, std::int32_t dst_col);
  Plane8 clone() const;
  // A new plane holding `rect` of this one, zero where the rect leaves it;
  // samples are written once, in row bands. Empty when memory runs out.
  Plane8 crop(const IRect& rect) const;
  // rows x stride: the storage a plane costs, spare bytes included.
  std::uint64_t byte_size() const;

  // The 256 x 256 tile grid from (0, 0); edge tiles are cut to the plane.
  IRect tile_rect(std::int32_t tx, std::int32_t ty) const;
  std::vector<std::uint8_t> read_tile(std::int32_t tx, std::int32_t ty) const;
  bool write_tile(std::int32_t tx, std::int32_t ty, const std::vector<std::uint8_t>& bytes);
};

}  // namespace photodoc
