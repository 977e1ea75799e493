/*
 * Manages the memory of 8-bit planes, which can come from the installed hook, an anonymous
 * mapping, posix_memalign or an adopted block. allocate_block() picks the source for new planes,
 * and the release and mapped_bytes fields carry that choice to reset(), which must return the
 * block the same way. Above it, allocate(), clone() and crop() differ in how they write the
 * samples; they also zero the spare row ends of engine blocks. Rectangle and tile work goes to
 * plane_ops through span().
 */
#include "raster-engine/document/plane8.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

// Passes the stride, not cols, as the row distance, so plane_ops steps over the spare bytes at row
// ends.
plane_ops::Span<std::uint8_t> span(Plane8& p) {
  return {p.data, p.rows, p.cols, static_cast<std::size_t>(p.stride)};
}
plane_ops::Span<const std::uint8_t> span(const Plane8& p) {
  return {p.data, p.rows, p.cols, static_cast<std::size_t>(p.stride)};
}

// A block for rows x cols whose contents are not yet written: through the
// hook when one is installed, else 64-byte aligned with a 64-multiple stride,
// huge pages asked for when `huge_pages`.
Plane8 allocate_block(std::int32_t rows, std::int32_t cols, std::int32_t channels, bool huge_pages = true) {
  Plane8 plane;
  if (rows < 1 || cols < 1 || static_cast<std::uint32_t>(cols) > plane_ops::kMaxPlaneCols || channels < 1)
    return plane;
  // Once a hook is installed, its failure yields an empty plane; there is no fallback to the
  // engine's own memory.
  if (const PlaneAllocatorHook* hook = current_plane_allocator()) {
    PlaneBlock block;
    const bool ok = hook->allocate(rows, cols, channels, &block);
    if (!ok || block.data == nullptr) return plane;
    if (block.stride < cols) {
      hook->release(&block);  // unusable, but it is the hook's memory all the same
      return plane;
    }
    plane.data = block.data;
    plane.stride = block.stride;
    plane.owner = block.owner;
    // Kept in the plane so that a later change of hook cannot send this block to the wrong release
    // function.
    plane.release = hook->release;
  } else {
    // Rounds up to the next multiple of 64: 100 columns give 163 & ~63 = 128, while 64 columns
    // stay at 64.
    const std::int32_t stride = (cols + 63) & ~63;
    void* mem = nullptr;
    // Multiplied in 64 bits because the product can pass the 32-bit range: 30720 x 100,000 is
    // 3,072,000,000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(rows);
    if (bytes >= plane_ops::kMappedBlockBytes) {
      mem = plane_ops::map_block(static_cast<std::size_t>(bytes));
      if (mem == nullptr) return plane;
      plane.mapped_bytes = static_cast<std::size_t>(bytes);
    } else if (posix_memalign(&mem, 64, static_cast<std::size_t>(bytes)) != 0 || mem == nullptr) {
      return plane;
    }
    // Comes before any sample is written, since the advice is meant to shape the first page
    // faults.
    if (huge_pages) plane_ops::advise_huge_pages(mem, static_cast<std::size_t>(bytes));
    plane.data = static_cast<std::uint8_t*>(mem);
    plane.stride = stride;
  }
  plane.rows = rows;
  plane.cols = cols;
  plane.channels = channels;
  return plane;
}

// Zero for the spare row ends of the engine's own blocks, so the whole block
// is defined; hook blocks belong to the hook beyond cols.
std::size_t spare_bytes_to_clear(const Plane8& p) {
  return p.release == nullptr ? static_cast<std::size_t>(p.stride - p.cols) : 0;
}

}  // namespace

Plane8::Plane8(Plane8&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      rows(std::exchange(other.rows, 0)),
      cols(std::exchange(other.cols, 0)),
      stride(std::exchange(other.stride, 0)),
      channels(std::exchange(other.channels, 1)),
      owner(std::exchange(other.owner, 0)),
      release(std::exchange(other.release, nullptr)),
      mapped_bytes(std::exchange(other.mapped_bytes, 0)) {}

Plane8& Plane8::operator=(Plane8&& other) noexcept {
  if (this == &other) return *this;
  // Gives back the block held so far before the fields are overwritten; afterwards its address and
  // its way of release would be lost.
  reset();
  data = std::exchange(other.data, nullptr);
  rows = std::exchange(other.rows, 0);
  cols = std::exchange(other.cols, 0);
  stride = std::exchange(other.stride, 0);
  channels = std::exchange(other.channels, 1);
  owner = std::exchange(other.owner, 0);
  release = std::exchange(other.release, nullptr);
  mapped_bytes = std::exchange(other.mapped_bytes, 0);
  return *this;
}

void Plane8::reset() {
  if (data != nullptr) {
    // The release function is tested first: a block that has one goes back through it and never
    // reaches unmap_block() or free().
    if (release != nullptr) {
      PlaneBlock block{data, stride, owner};
      release(&block);
    } else if (mapped_bytes != 0) {
      plane_ops::unmap_block(data, mapped_bytes);
    } else {
      std::free(data);
    }
  }
  data = nullptr;
  rows = cols = stride = 0;
  channels = 1;
  owner = 0;
  release = nullptr;
  mapped_bytes = 0;
}

Plane8 Plane8::allocate(std::int32_t rows, std::int32_t cols, std::uint8_t fill, std::int32_t channels) {
  Plane8 plane = allocate_block(rows, cols, channels);
  if (plane.data == nullptr) return plane;
  // Hook blocks get the fill too, zero included: growth and transparent
  // layers rely on a zero fill meaning cleared.
  const std::size_t spare = spare_bytes_to_clear(plane);
  const std::size_t stride_bytes = static_cast<std::size_t>(plane.stride);
  // A fresh mapping reads as zero already; its pages stay unbacked until written.
  if (fill == 0 && plane.mapped_bytes != 0) return plane;
  // Engine blocks can be cleared across the full stride in one run per band, spare bytes included.
  // Hook blocks take the other branch even for zero, because only their first cols bytes per row
  // may be written here.
  if (fill == 0 && plane.release == nullptr) {
    plane_ops::for_row_bands(rows, stride_bytes, [&](int r0, int r1) {
      std::memset(plane.row(r0), 0, stride_bytes * static_cast<std::size_t>(r1 - r0));
    });
  } else {
    plane_ops::for_row_bands(rows, stride_bytes, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        std::memset(plane.row(r), fill, static_cast<std::size_t>(cols));
        if (spare != 0) std::memset(plane.row(r) + cols, 0, spare);
      }
    });
  }
  return plane;
}

Plane8 Plane8::allocate_unwritten(std::int32_t rows, std::int32_t cols, std::int32_t channels) {
  // Skips the huge-page advice and all clearing, so the samples and spare bytes of an aligned heap
  // block are undefined until row_to_write() and its caller have covered each row.
  return allocate_block(rows, cols, channels, false);
}

std::uint8_t* Plane8::row_to_write(std::int32_t r) {
  std::uint8_t* samples = row(r);
  if (const std::size_t spare = spare_bytes_to_clear(*this); spare != 0) std::memset(samples + cols, 0, spare);
  return samples;
}

Plane8 Plane8::adopt(std::int32_t rows, std::int32_t cols, std::int32_t channels, const PlaneBlock& block,
                     PlaneReleaseFn release) {
  Plane8 plane;
  // A refused block is not released; it still belongs to the caller.
  if (rows < 1 || cols < 1 || block.data == nullptr || block.stride < cols) return plane;
  plane.data = block.data;
  plane.stride = block.stride;
  plane.owner = block.owner;
  plane.rows = rows;
  plane.cols = cols;
  plane.channels = channels < 1 ? 1 : channels;
  // With a null release, reset() passes the block to free(), as mapped_bytes stays 0 here. An
  // adopted mapping therefore needs a release function that unmaps it.
  plane.release = release;
  return plane;
}

PlaneBlock Plane8::detach() {
  PlaneBlock block{data, stride, owner};
  // With data null, reset() skips the release step and only clears the fields. That includes
  // mapped_bytes, which the returned block does not carry, so a caller that has to unmap the block
  // must read the length before calling this.
  data = nullptr;
  release = nullptr;  // the caller owns the block now; reset must not free it
  reset();
  return block;
}

void Plane8::fill(std::uint8_t value) {
  if (data == nullptr) return;
  plane_ops::for_row_bands(rows, static_cast<std::size_t>(stride), [&](int r0, int r1) {
    // Writes row by row, up to cols, so the spare bytes keep what they held.
    for (int r = r0; r < r1; ++r) std::memset(row(r), value, static_cast<std::size_t>(cols));
  });
}

void Plane8::fill_rect(const IRect& rect, std::uint8_t value) { plane_ops::fill_rect(span(*this), rect, value); }

void Plane8::copy_rect(const Plane8& src, const IRect& src_rect, std::int32_t dst_row, std::int32_t dst_col) {
  plane_ops::copy_rect(span(*this), span(src), src_rect, dst_row, dst_col);
}

Plane8 Plane8::clone() const {
  if (data == nullptr) return {};
  // Uses the hook installed now, not the source's own release function, so the copy may have
  // another origin and another stride than the source.
  Plane8 copy = allocate_block(rows, cols, channels);
  if (copy.data == nullptr) return copy;
  const std::size_t stride_bytes = static_cast<std::size_t>(stride);
  // Equal strides put the rows at the same offsets in both blocks, so a whole band is copied at
  // once, spare bytes included.
  if (copy.stride == stride) {
    plane_ops::for_row_bands(rows, stride_bytes, [&](int r0, int r1) {
      std::memcpy(copy.row(r0), row(r0), stride_bytes * static_cast<std::size_t>(r1 - r0));
    });
  } else {
    const std::size_t spare = spare_bytes_to_clear(copy);
    plane_ops::for_row_bands(rows, stride_bytes, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        // Strides differ, for instance 100 in a hook block against 128 in an engine copy of 100
        // columns, so each row is placed on its own and the copy's spare bytes are zeroed.
        std::memcpy(copy.row(r), row(r), static_cast<std::size_t>(cols));
        if (spare != 0) std::memset(copy.row(r) + cols, 0, spare);
      }
    });
  }
  return copy;
}

Plane8 Plane8::crop(const IRect& rect) const {
  if (data == nullptr || rect.empty()) return {};
  const IRect inside = clip_to(rect, rows, cols);
  // The rect reaches past the plane: start from zeros and copy only the overlap. With rect.top -2
  // and rect.left -10, sample (0, 0) lands at (2, 10) of the result.
  if (inside != rect) {
    Plane8 out = allocate(rect.height(), rect.width(), 0, channels);
    if (out.data != nullptr) out.copy_rect(*this, rect, 0, 0);
    return out;
  }
  // Here the rect lies wholly inside the plane, so each sample gets written below and no clearing
  // pass is needed first.
  Plane8 out = allocate_block(rect.height(), rect.width(), channels);
  if (out.data == nullptr) return out;
  const std::size_t spare = spare_bytes_to_clear(out);
  const std::size_t width = static_cast<std::size_t>(rect.width());
  plane_ops::for_row_bands(out.rows, static_cast<std::size_t>(out.stride), [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      std::memcpy(out.row(r), row(rect.top + r) + rect.left, width);
      if (spare != 0) std::memset(out.row(r) + width, 0, spare);
    }
  });
  return out;
}

std::uint64_t Plane8::byte_size() const {
  if (data == nullptr) return 0;
  return static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(stride);
}

IRect Plane8::tile_rect(std::int32_t tx, std::int32_t ty) const {
  if (data == nullptr) return {};
  return plane_ops::tile_rect(rows, cols, tx, ty);
}

std::vector<std::uint8_t> Plane8::read_tile(std::int32_t tx, std::int32_t ty) const {
  // Outside the grid, or on an empty plane, the result is an empty vector.
  return plane_ops::read_tile(span(*this), tx, ty);
}

bool Plane8::write_tile(std::int32_t tx, std::int32_t ty, const std::vector<std::uint8_t>& bytes) {
  // Returns false and writes nothing unless `bytes` has exactly the size of the cut tile: tile (1,
  // 1) of a 300 x 300 plane is 44 x 44, so 1,936 bytes.
  return plane_ops::write_tile(span(*this), tx, ty, bytes);
}

}  // namespace photodoc
