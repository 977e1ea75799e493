/*
 * Manages the memory of 16-bit planes and runs whole-plane passes over it. Blocks come from
 * allocate_zeroed(), and mapped_bytes records whether one is a mapping or a calloc block, so that
 * reset() gives it back the matching way. Because rows are contiguous, fill() and clone() treat a
 * band of rows as one run. Rectangle and tile work goes to plane_ops through span().
 */
#include "raster-engine/document/plane16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

plane_ops::Span<std::uint16_t> span(Plane16& p) {
  return {p.data, p.rows, p.cols, static_cast<std::size_t>(p.cols)};
}
// copy_rect and read_tile deduce T from a Span<const T>, and deduction does not convert a Span<T>
// into one, so const planes need their own overload.
plane_ops::Span<const std::uint16_t> span(const Plane16& p) {
  return {p.data, p.rows, p.cols, static_cast<std::size_t>(p.cols)};
}

bool valid_size(std::int32_t rows, std::int32_t cols) {
  return rows >= 1 && cols >= 1 && cols <= plane_ops::kMaxPlaneCols;
}

// The fields are set only once a block is in hand, so a bad size or a failed allocation returns a
// plane that reads as empty.
Plane16 allocate_zeroed(std::int32_t rows, std::int32_t cols) {
  Plane16 plane;
  if (!valid_size(rows, cols)) return plane;
  const std::size_t samples = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const std::size_t bytes = samples * sizeof(std::uint16_t);
  void* mem = nullptr;
  // The limit itself already maps: 512 rows of 1024 samples are 1,048,576 bytes, exactly
  // kMappedBlockBytes.
  if (bytes >= plane_ops::kMappedBlockBytes) {
    mem = plane_ops::map_block(bytes);
    if (mem == nullptr) return plane;
    plane.mapped_bytes = bytes;
  } else {
    mem = std::calloc(samples, sizeof(std::uint16_t));
    if (mem == nullptr) return plane;
  }
  plane_ops::advise_huge_pages(mem, samples * sizeof(std::uint16_t));
  plane.data = static_cast<std::uint16_t*>(mem);
  plane.rows = rows;
  plane.cols = cols;
  return plane;
}

}  // namespace

Plane16::Plane16(Plane16&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      rows(std::exchange(other.rows, 0)),
      cols(std::exchange(other.cols, 0)),
      mapped_bytes(std::exchange(other.mapped_bytes, 0)) {}

Plane16& Plane16::operator=(Plane16&& other) noexcept {
  if (this == &other) return *this;
  reset();
  data = std::exchange(other.data, nullptr);
  rows = std::exchange(other.rows, 0);
  cols = std::exchange(other.cols, 0);
  mapped_bytes = std::exchange(other.mapped_bytes, 0);
  return *this;
}

void Plane16::reset() {
  // An empty plane has mapped_bytes 0 and ends up in free(nullptr), which does nothing.
  if (mapped_bytes != 0) plane_ops::unmap_block(data, mapped_bytes);
  else
    std::free(data);
  data = nullptr;
  rows = cols = 0;
  mapped_bytes = 0;
}

Plane16 Plane16::allocate(std::int32_t rows, std::int32_t cols, std::uint16_t fill) {
  Plane16 plane = allocate_zeroed(rows, cols);
  // A zero fill is skipped because the block is zeroed already; writing it would only back the
  // pages of a mapping.
  if (plane.data != nullptr && fill != 0) plane.fill(fill);
  return plane;
}

void Plane16::fill(std::uint16_t value) {
  if (data == nullptr || rows <= 0 || cols <= 0) return;
  const std::size_t row_bytes = static_cast<std::size_t>(cols) * sizeof(std::uint16_t);
  plane_ops::for_row_bands(rows, row_bytes, [&](int r0, int r1) {
    std::fill_n(row(r0), static_cast<std::size_t>(r1 - r0) * static_cast<std::size_t>(cols), value);
  });
}

void Plane16::fill_rect(const IRect& rect, std::uint16_t value) { plane_ops::fill_rect(span(*this), rect, value); }

void Plane16::copy_rect(const Plane16& src, const IRect& src_rect, std::int32_t dst_row, std::int32_t dst_col) {
  plane_ops::copy_rect(span(*this), span(src), src_rect, dst_row, dst_col);
}

Plane16 Plane16::clone() const {
  if (data == nullptr) return {};
  Plane16 copy = allocate_zeroed(rows, cols);
  // An empty result means either an empty source or no memory; has_data() on the source tells them
  // apart.
  if (copy.data == nullptr) return copy;
  const std::size_t row_bytes = static_cast<std::size_t>(cols) * sizeof(std::uint16_t);
  plane_ops::for_row_bands(rows, row_bytes, [&](int r0, int r1) {
    std::memcpy(copy.row(r0), row(r0), row_bytes * static_cast<std::size_t>(r1 - r0));
  });
  return copy;
}

IRect Plane16::tile_rect(std::int32_t tx, std::int32_t ty) const {
  if (data == nullptr) return {};
  return plane_ops::tile_rect(rows, cols, tx, ty);
}

std::vector<std::uint8_t> Plane16::read_tile(std::int32_t tx, std::int32_t ty) const {
  return plane_ops::read_tile(span(*this), tx, ty);
}

bool Plane16::write_tile(std::int32_t tx, std::int32_t ty, const std::vector<std::uint8_t>& bytes) {
  // `bytes` must match the cut tile exactly: in a 300 x 300 plane, tile (1, 0) is 44 wide and 256
  // high, so it takes 44 * 2 * 256 = 22,528 bytes.
  return plane_ops::write_tile(span(*this), tx, ty, bytes);
}

}  // namespace photodoc
