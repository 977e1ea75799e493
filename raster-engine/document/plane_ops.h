#pragma once

// Rectangle and tile operations shared by the 8-bit and 16-bit planes. Both
// plane types hand in a span over their rows; the stride is in samples.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "raster-engine/document/irect.h"

namespace photodoc::plane_ops {

inline constexpr std::int32_t kTileSize = 256;
inline constexpr std::int32_t kMaxPlaneCols = 30720;

template <class T>
struct Span {
  T* data = nullptr;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::size_t stride = 0;  // in samples

  T* row(std::int32_t r) const { return data + static_cast<std::size_t>(r) * stride; }
};

// Runs `band(first_row, last_row)` over [0, rows): inline for small planes,
// in row bands on the worker pool once the pass moves several megabytes.
void for_row_bands(std::int32_t rows, std::size_t bytes_per_row, const std::function<void(int, int)>& band);

// Plane blocks from this size up are anonymous mappings of their own, so
// that freeing one hands its pages back at once: the C allocator keeps a
// block below its mapping threshold, which grows each time a large block is
// freed, inside its heap, where a whole-image step that frees its old planes
// while it fills new ones would hold both.
inline constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 20;

// A fresh mapping of `bytes` zero bytes, page-aligned, with an inaccessible
// page before and after it; null when memory runs out. Its pages cost
// nothing until written.
void* map_block(std::size_t bytes);
// Gives back what map_block answered for the same `bytes`.
void unmap_block(void* block, std::size_t bytes);

// Asks the kernel to back a large fresh block with huge pages, so the first
// pass over it takes a fraction of the page faults. Small blocks are left alone.
void advise_huge_pages(void* block, std::size_t bytes);

// Tile (tx, ty) of a rows x cols grid, cut to the plane; all zero outside it.
inline IRect tile_rect(std::int32_t rows, std::int32_t cols, std::int32_t tx, std::int32_t ty) {
  if (rows <= 0 || cols <= 0 || tx < 0 || ty < 0) return {};
  if (tx >= (cols + kTileSize - 1) / kTileSize || ty >= (rows + kTileSize - 1) / kTileSize) return {};
  return {ty * kTileSize, tx * kTileSize, std::min(rows, ty * kTileSize + kTileSize),
          std::min(cols, tx * kTileSize + kTileSize)};
}

template <class T>
void fill_rect(const Span<T>& p, const IRect& rect, T value) {
  if (p.data == nullptr) return;
  IRect r = clip_to(rect, p.rows, p.cols);
  if (r.empty()) return;
  for (std::int32_t y = r.top; y < r.bottom; ++y) std::fill_n(p.row(y) + r.left, r.width(), value);
}

// Copies `src_rect` of `src` so that its top-left lands on (dst_row,
// dst_col) of `dst`. Only the part inside both planes is copied, each sample
// keeping its offset from the requested origin however either side is
// clipped. Safe when both are the same plane.
template <class T>
void copy_rect(const Span<T>& dst, const Span<const T>& src, const IRect& src_rect, std::int32_t dst_row,
               std::int32_t dst_col) {
  if (dst.data == nullptr || src.data == nullptr) return;
  const IRect s = clip_to(src_rect, src.rows, src.cols);
  if (s.empty()) return;
  // Offsets from source to destination, widened so far-off rectangles cannot overflow.
  const std::int64_t dy = std::int64_t{dst_row} - src_rect.top;
  const std::int64_t dx = std::int64_t{dst_col} - src_rect.left;
  const std::int64_t top = std::max<std::int64_t>(s.top + dy, 0);
  const std::int64_t left = std::max<std::int64_t>(s.left + dx, 0);
  const std::int64_t bottom = std::min<std::int64_t>(s.bottom + dy, dst.rows);
  const std::int64_t right = std::min<std::int64_t>(s.right + dx, dst.cols);
  if (top >= bottom || left >= right) return;
  const auto t_top = static_cast<std::int32_t>(top);
  const auto t_left = static_cast<std::int32_t>(left);
  const auto height = static_cast<std::int32_t>(bottom - top);
  const auto src_top = static_cast<std::int32_t>(top - dy);
  const auto src_left = static_cast<std::int32_t>(left - dx);
  const std::size_t row_bytes = static_cast<std::size_t>(right - left) * sizeof(T);
  const bool same = static_cast<const T*>(dst.data) == src.data;
  auto copy_row = [&](std::int32_t i) {
    std::memmove(dst.row(t_top + i) + t_left, src.row(src_top + i) + src_left, row_bytes);
  };
  // Within one plane, a copy downwards runs bottom-up so no source row is
  // overwritten before it is read.
  if (same && src_top < t_top) {
    for (std::int32_t i = height - 1; i >= 0; --i) copy_row(i);
  } else {
    for (std::int32_t i = 0; i < height; ++i) copy_row(i);
  }
}

// The tile's rows back to back, without the spare bytes at row ends.
template <class T>
std::vector<std::uint8_t> read_tile(const Span<const T>& p, std::int32_t tx, std::int32_t ty) {
  if (p.data == nullptr) return {};
  IRect r = tile_rect(p.rows, p.cols, tx, ty);
  if (r.empty()) return {};
  const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * sizeof(T);
  std::vector<std::uint8_t> out(row_bytes * static_cast<std::size_t>(r.height()));
  for (std::int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y - r.top) * row_bytes, p.row(y) + r.left, row_bytes);
  return out;
}

template <class T>
bool write_tile(const Span<T>& p, std::int32_t tx, std::int32_t ty, const std::vector<std::uint8_t>& bytes) {
  if (p.data == nullptr) return false;
  IRect r = tile_rect(p.rows, p.cols, tx, ty);
  if (r.empty()) return false;
  const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * sizeof(T);
  if (bytes.size() != row_bytes * static_cast<std::size_t>(r.height())) return false;
  for (std::int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(p.row(y) + r.left, bytes.data() + static_cast<std::size_t>(y - r.top) * row_bytes, row_bytes);
  return true;
}

}  // namespace photodoc::plane_ops
