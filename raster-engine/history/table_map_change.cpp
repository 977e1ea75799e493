/*
 * Runs lookup tables over a layer's planes inside a rectangle and keeps what undo needs. Where
 * several inputs share an output, a sample's remainder is its distance from the lowest of them;
 * mapping packs these remainders row by row into one block a plane while it changes the samples.
 * Redo runs the stored table again, and undo adds the remainders to the first inputs. In the
 * 16-bit form the 8-bit planes are derived anew, with saved copies for tiles where that would not
 * give the old bytes. Spilling moves remainders and copies out, and they must be back before undo.
 */
#include "raster-engine/history/table_map_change.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/layer_lookup.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

// Entries a caller's table must hold, one for each value a sample can take; this many are copied
// from a bare pointer, with no length to check against.
constexpr std::size_t kTableSize = 65536;
constexpr std::size_t kByteTableSize = 256;

// The layer for the 16-bit form, or null when it lacks consistent 16-bit planes. It is looked up
// by id each time, as the change stores the id rather than a pointer.
PixelLayer* usable_layer(DivuzDocument& document, std::uint64_t layer_id) {
  auto* layer = find_layer_of_kind<PixelLayer>(document, layer_id, kPixelLayer);
  return layer != nullptr && layer->has_deep_planes() && layer->deep_planes_consistent() ? layer : nullptr;
}

// A layer whose 8-bit planes are the samples: no 16-bit twins to keep in
// step, every colour plane of one size.
PixelLayer* byte_layer(DivuzDocument& document, std::uint64_t layer_id) {
  auto* layer = find_layer_of_kind<PixelLayer>(document, layer_id, kPixelLayer);
  if (layer == nullptr || document.depth == 16 || layer->has_deep_planes() || layer->planes.empty()) return nullptr;
  const Plane8& front = layer->planes.front();
  // Equal sizes let one tile grid, cut from the front plane's size, serve all the planes.
  for (const Plane8& plane : layer->planes)
    if (!plane.has_data() || plane.rows != front.rows || plane.cols != front.cols) return nullptr;
  return layer;
}

// The first input `table` maps to each output (0 for none).
std::vector<std::uint16_t> first_inputs(const std::vector<std::uint16_t>& table) {
  std::vector<std::uint16_t> first(table.size(), 0);
  // Walking down lets the lowest input write last and win: when 10, 11 and 12 all map to 5,
  // first[5] ends as 10. The table's entries index `first`, so they must be below its size.
  for (std::size_t v = table.size(); v-- > 0;) first[table[v]] = static_cast<std::uint16_t>(v);
  return first;
}

// The tiles of the plane's grid inside `area`, cut to it.
std::vector<IRect> tile_grid(std::int32_t rows, std::int32_t cols, const IRect& area) {
  std::vector<IRect> grid;
  const std::int32_t size = plane_ops::kTileSize;
  // Rows of tiles are the outer loop because for_grid_rows counts on a row-major list. The
  // divisions find the tile holding the area's corner, which needs an area already clipped to the
  // plane.
  for (std::int32_t ty = area.top / size; ty * size < area.bottom; ++ty)
    for (std::int32_t tx = area.left / size; tx * size < area.right; ++tx) {
      const IRect r = intersect(plane_ops::tile_rect(rows, cols, tx, ty), area);
      if (!r.empty()) grid.push_back(r);
    }
  return grid;
}

// The bytes pack writes for one row.
std::size_t packed_size(std::size_t n, unsigned bits) { return 1 + (n * bits + 7) / 8; }

// Writes `n` remainders of `bits` bits each, low bits first, after the bit
// count; answers where the next row starts.
std::uint8_t* pack(const std::uint16_t* rests, std::size_t n, unsigned bits, std::uint8_t* out) {
  *out++ = static_cast<std::uint8_t>(bits);
  if (bits == 0) return out;
  // Bits gather in `acc` until a byte is full. Remainders 5, 2, 7 at 3 bits make 5 + 2 * 8 + 7 *
  // 64 = 469: byte 213 goes out once 9 bits are held, and the leftover 1 follows at the end. At
  // most 7 bits are carried over and 16 added, so the accumulator has ample room.
  std::uint64_t acc = 0;
  unsigned filled = 0;
  for (std::size_t i = 0; i < n; ++i) {
    acc |= static_cast<std::uint64_t>(rests[i]) << filled;
    filled += bits;
    while (filled >= 8) {
      *out++ = static_cast<std::uint8_t>(acc);
      acc >>= 8;
      filled -= 8;
    }
  }
  if (filled > 0) *out++ = static_cast<std::uint8_t>(acc);
  return out;
}

// Reads what pack wrote for one row; answers where the next row starts.
const std::uint8_t* unpack(const std::uint8_t* in, std::size_t n, std::uint16_t* rests) {
  const unsigned bits = *in++;
  if (bits == 0) {
    std::fill(rests, rests + n, std::uint16_t{0});
    return in;
  }
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  std::uint64_t acc = 0;
  unsigned filled = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Takes in a byte only when the bits held run short, so reading stops at the row's last byte.
    // With bytes 213 and 1 at 3 bits, 213 yields 5 and 2 and leaves 2 bits, and the 1 completes
    // the 7.
    while (filled < bits) {
      acc |= static_cast<std::uint64_t>(*in++) << filled;
      filled += 8;
    }
    rests[i] = static_cast<std::uint16_t>(acc & mask);
    acc >>= bits;
    filled -= bits;
  }
  return in;
}

// A row of samples through `both` (the output in its low half, the
// remainder above); `out`, when given, receives the remainders as pack
// writes them for `bits`. Each group's lookups come before its stores, which
// may alias anything at 8 bits, so that the loads stay in flight.
template <unsigned Bits, class Sample>
void map_row_even(Sample* row, std::size_t n, const std::uint32_t* both, std::uint8_t* out) {
  // Remainders to a byte. As Bits divides 8, none straddles two bytes, and the layout equals
  // pack's.
  constexpr std::size_t per = 8 / Bits;
  *out++ = static_cast<std::uint8_t>(Bits);
  std::size_t x = 0;
  for (; x + per <= n; x += per) {
    std::uint32_t m[per];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < per; ++k) m[k] = both[row[x + k]];
    unsigned byte = 0;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < per; ++k) {
      row[x + k] = static_cast<Sample>(m[k]);
      // The first sample sits lowest: at 2 bits, remainders 1, 0, 3, 2 give 1 + 0 + 48 + 128 =
      // 177.
      byte |= (m[k] >> 16) << (k * Bits);
    }
    *out++ = static_cast<std::uint8_t>(byte);
  }
  // A full last byte ends the row; writing one more would hit the count byte of the next row or
  // run past the block.
  if (x == n) return;
  unsigned byte = 0;
  for (std::size_t k = 0; x + k < n; ++k) {
    const std::uint32_t m = both[row[x + k]];
    row[x + k] = static_cast<Sample>(m);
    byte |= (m >> 16) << (k * Bits);
  }
  *out = static_cast<std::uint8_t>(byte);
}

// Changes one row and, given `out`, packs its remainders at `bits`, which must be wide enough for
// the largest of them. Without `out` the remainders are dropped, which loses nothing only where
// they are all zero.
template <class Sample>
void map_row(Sample* row, std::size_t n, const std::uint32_t* both, unsigned bits, std::uint8_t* out) {
  switch (out == nullptr ? 0u : bits) {
    case 1: return map_row_even<1>(row, n, both, out);
    case 2: return map_row_even<2>(row, n, both, out);
    case 4: return map_row_even<4>(row, n, both, out);
    case 8: return map_row_even<8>(row, n, both, out);
    case 0: {
      std::size_t x = 0;
      for (; x + 4 <= n; x += 4) {
        const std::uint32_t a = both[row[x]], b = both[row[x + 1]], c = both[row[x + 2]], d = both[row[x + 3]];
        row[x] = static_cast<Sample>(a);
        row[x + 1] = static_cast<Sample>(b);
        row[x + 2] = static_cast<Sample>(c);
        row[x + 3] = static_cast<Sample>(d);
      }
      for (; x < n; ++x) row[x] = static_cast<Sample>(both[row[x]]);
      if (out != nullptr) *out = 0;
      return;
    }
    // Widths such as 3 or 11 can straddle bytes and go through pack. The buffer holds one tile
    // row, so `n` may not exceed kTileSize.
    default: {
      std::uint16_t rests[plane_ops::kTileSize];
      for (std::size_t x = 0; x < n; ++x) {
        const std::uint32_t m = both[row[x]];
        rests[x] = static_cast<std::uint16_t>(m >> 16);
        row[x] = static_cast<Sample>(m);
      }
      pack(rests, n, bits, out);
    }
  }
}

// The inverse of map_row: each sample becomes the first input of its value
// plus the remainder unpacked from `in` (none when null).
template <unsigned Bits, class Sample>
void restore_row_even(Sample* row, std::size_t n, const std::uint16_t* first, const std::uint8_t* in) {
  constexpr std::size_t per = 8 / Bits;
  constexpr unsigned mask = (1u << Bits) - 1;
  std::size_t x = 0;
  for (; x + per <= n; x += per, ++in) {
    std::uint16_t f[per];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < per; ++k) f[k] = first[row[x + k]];
    const unsigned byte = *in;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < per; ++k) row[x + k] = static_cast<Sample>(f[k] + ((byte >> (k * Bits)) & mask));
  }
  // A row that ended on a full byte has no tail, so `in` is not read past it.
  for (std::size_t k = 0; x + k < n; ++k)
    row[x + k] = static_cast<Sample>(first[row[x + k]] + ((*in >> (k * Bits)) & mask));
}

// The leading count byte selects the loop, so a row's packed bytes describe themselves. A null
// `in` stands for a tile stored without remainders.
template <class Sample>
void restore_row(Sample* row, std::size_t n, const std::uint16_t* first, const std::uint8_t* in) {
  switch (in == nullptr ? 0u : *in) {
    case 1: return restore_row_even<1>(row, n, first, in + 1);
    case 2: return restore_row_even<2>(row, n, first, in + 1);
    case 4: return restore_row_even<4>(row, n, first, in + 1);
    case 8: return restore_row_even<8>(row, n, first, in + 1);
    // All remainders are zero, so the first input is the old sample itself.
    case 0: {
      std::size_t x = 0;
      for (; x + 4 <= n; x += 4) {
        const std::uint16_t a = first[row[x]], b = first[row[x + 1]], c = first[row[x + 2]], d = first[row[x + 3]];
        row[x] = static_cast<Sample>(a);
        row[x + 1] = static_cast<Sample>(b);
        row[x + 2] = static_cast<Sample>(c);
        row[x + 3] = static_cast<Sample>(d);
      }
      for (; x < n; ++x) row[x] = static_cast<Sample>(first[row[x]]);
      return;
    }
    default: {
      std::uint16_t rests[plane_ops::kTileSize];
      unpack(in, n, rests);
      for (std::size_t x = 0; x < n; ++x) row[x] = static_cast<Sample>(first[row[x]] + rests[x]);
    }
  }
}

// The bitwise or of the remainders of a row's samples, from the lookups of
// map_row. Kept scalar: GCC would otherwise emulate gathers for them, at
// several times the cost.
template <class Sample>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
unsigned largest_rest(const Sample* row, std::size_t n, const std::uint32_t* both) {
  std::uint32_t a = 0, b = 0, c = 0, d = 0;
  std::size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    a |= both[row[x]];
    b |= both[row[x + 1]];
    c |= both[row[x + 2]];
    d |= both[row[x + 3]];
  }
  for (; x < n; ++x) a |= both[row[x]];
  // This is the union of the remainders' bits, not their maximum, but its bit width is the same: 5
  // and 2 give 7, and both 5 and 7 take 3 bits. The shift drops the outputs that were or-ed in
  // along the way.
  return (a | b | c | d) >> 16;
}

// True when the `size` bytes at `packed` are whole rows of what pack writes
// for `rect`.
bool rests_fit(const std::uint8_t* packed, std::size_t size, const IRect& rect) {
  // A tile with no remainders in any row is stored as nothing at all, without even count bytes.
  if (size == 0) return true;
  std::size_t at = 0;
  const auto width = static_cast<std::size_t>(rect.width());
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    // A row's length follows from its count byte, so the count is checked before the walk steps by
    // it. More than 16 bits would not fit a remainder, and a walk that ends anywhere but at `size`
    // is refused.
    if (at >= size || packed[at] > 16) return false;
    at += packed_size(width, packed[at]);
  }
  return at == size;
}

// One spilled block of at most `limit` bytes.
bool read_block(SpillSource& source, std::size_t limit, std::vector<std::uint8_t>& out) {
  std::uint64_t length = 0;
  if (!source.begin_record(&length) || length > limit) return false;
  out.resize(static_cast<std::size_t>(length));
  return source.read(out.data(), length) && source.end_record();
}

// Tells whether the 8-bit samples in `r` are the top bytes of their 16-bit twins: 0x12 beside
// 0x12FF passes. Undo relies on it to rebuild bytes with narrow_row instead of from a copy, so the
// two must agree on the rounding.
bool high_bytes(const Plane8& bytes, const Plane16& deep, const IRect& r) {
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* b = bytes.row(y) + r.left;
    const std::uint16_t* d = deep.row(y) + r.left;
    unsigned differ = 0;
    for (std::int32_t x = 0; x < r.width(); ++x) differ |= static_cast<unsigned>(b[x] ^ (d[x] >> 8));
    if (differ != 0) return false;
  }
  return true;
}

// Runs `job(i)` for every tile index on the pool.
template <class Job>
void for_tiles(std::size_t count, const Job& job) {
  platform::parallel_for(0, static_cast<int>(count), [&](int first, int last) {
    for (int i = first; i < last; ++i) job(static_cast<std::size_t>(i));
  });
}

// Runs `job(y, i)` for every row y of every tile i of a row-major grid of
// tiles cut from the plane's tile grid, whole rows of the grid at a time on
// the pool: the processor streams long rows far better than one short tile
// row after another. `rect_of(i)` is tile i's rectangle.
template <class RectOf, class Job>
void for_grid_rows(std::size_t count, const RectOf& rect_of, const Job& job) {
  if (count == 0) return;
  std::size_t columns = 0;
  while (columns < count && rect_of(columns).top == rect_of(0).top) ++columns;
  const std::int32_t top = rect_of(0).top, bottom = rect_of(count - 1).bottom;
  // Rows that make up 65536 samples or a little fewer: 65 for an area 1000 wide. Wider areas than
  // 65536 still get one row, not zero.
  const int grain = std::max(1, 65536 / std::max(1, rect_of(count - 1).right - rect_of(0).left));
  platform::parallel_bands(bottom - top, grain, 0, [&](int first, int last) {
    for (std::int32_t y = top + first; y < top + last; ++y) {
      // The area's top may cut the first band, so bands are counted in the plane's own tile rows.
      // Were tiles 100 high, a top of 150 would put row 199 in band 0 and row 200 in band 1.
      const auto band = static_cast<std::size_t>(y / plane_ops::kTileSize - top / plane_ops::kTileSize);
      for (std::size_t c = 0; c < columns; ++c) job(y, band * columns + c);
    }
  });
}

}  // namespace

// Maps one plane in two passes over the grid. The first reads the samples and finds the bits each
// row needs, sums of those give each row its place in the block, and the second pass changes the
// samples and packs. Places known beforehand let rows run on the pool in any order without
// touching each other's bytes. `proxy` is the 8-bit twin of a 16-bit plane and null for an 8-bit
// one.
template <class Plane>
void TableMapChange::map_plane(Plane& plane, const Plane8* proxy, const std::vector<IRect>& grid, PlaneRecord& record) {
  using Sample = std::remove_reference_t<decltype(*plane.row(0))>;
  constexpr auto kTile = static_cast<std::size_t>(plane_ops::kTileSize);
  // One lookup a sample: the output in the low half, and above it what the
  // input keeps beyond the first input of that output.
  std::vector<std::uint32_t> mapped(record.forward.size());
  {
    const std::vector<std::uint16_t> first = first_inputs(record.forward);
    // `v` is never below the first input of its output, so the difference fits the upper 16 bits.
    // With 10, 11 and 12 mapped to 5, mapped[12] holds 5 with 2 above it, 0x20005.
    for (std::size_t v = 0; v < mapped.size(); ++v)
      mapped[v] = record.forward[v] | static_cast<std::uint32_t>(v - first[record.forward[v]]) << 16;
  }
  record.tiles.resize(grid.size());
  if (grid.empty()) return;
  for (std::size_t i = 0; i < grid.size(); ++i) record.tiles[i].rect = grid[i];
  const auto rect_of = [&](std::size_t i) -> const IRect& { return grid[i]; };

  // First how many bits each row needs, so every row packs straight into
  // its place in the plane's block.
  std::vector<std::uint8_t> row_bits(grid.size() * kTile, 0);
  // Rows of one tile may run on different threads and set the same flag, hence the atomics.
  // Relaxed order is enough because the flag announces no other data.
  std::unique_ptr<std::atomic<bool>[]> proxy_differs(new std::atomic<bool>[grid.size()]);
  for (std::size_t i = 0; i < grid.size(); ++i) proxy_differs[i].store(false, std::memory_order_relaxed);
  for_grid_rows(grid.size(), rect_of, [&](std::int32_t y, std::size_t i) {
    const IRect& r = grid[i];
    const auto width = static_cast<std::size_t>(r.width());
    const Sample* row = plane.row(y) + r.left;
    const unsigned largest = largest_rest(row, width, mapped.data());
    row_bits[i * kTile + static_cast<std::size_t>(y - r.top)] = static_cast<std::uint8_t>(std::bit_width(largest));
    if constexpr (std::is_same_v<Plane, Plane16>) {
      // Once one row of the tile is known to differ, comparing the others can be skipped.
      if (proxy != nullptr && !proxy_differs[i].load(std::memory_order_relaxed) &&
          !high_bytes(*proxy, plane, {y, r.left, y + 1, r.right}))
        proxy_differs[i].store(true, std::memory_order_relaxed);
    }
  });

  std::vector<std::uint32_t> row_at(grid.size() * kTile, 0);  // from the tile's offset
  // Lays a tile's rows out one after another. In a tile 100 wide, rows of 0 and 3 bits start at 0
  // and 1 and take 1 and 39 bytes, 40 in all.
  for (std::size_t i = 0; i < grid.size(); ++i) {
    TilePart& part = record.tiles[i];
    const auto width = static_cast<std::size_t>(part.rect.width());
    bool any = false;
    for (std::int32_t k = 0; k < part.rect.height(); ++k) {
      row_at[i * kTile + static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(part.size);
      part.size += packed_size(width, row_bits[i * kTile + static_cast<std::size_t>(k)]);
      any = any || row_bits[i * kTile + static_cast<std::size_t>(k)] != 0;
    }
    // With no remainder in any row the count bytes go too, and the second pass is given a null
    // pointer for this tile.
    if (!any) part.size = 0;
    part.offset = record.block_size;
    record.block_size += part.size;
  }
  // Left uninitialised, because map_row fills the bytes allotted to each row completely.
  if (record.block_size > 0) record.block.reset(new std::uint8_t[record.block_size]);
  // The old 8-bit samples have to be copied here, before map narrows the new 16-bit ones over
  // them.
  if constexpr (std::is_same_v<Plane, Plane16>) {
    for_tiles(grid.size(), [&](std::size_t i) {
      if (proxy == nullptr || !proxy_differs[i].load(std::memory_order_relaxed)) return;
      TilePart& part = record.tiles[i];
      const IRect& r = part.rect;
      const auto width = static_cast<std::size_t>(r.width());
      part.bytes.resize(width * static_cast<std::size_t>(r.height()));
      for (std::int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(part.bytes.data() + static_cast<std::size_t>(y - r.top) * width, proxy->row(y) + r.left, width);
    });
  }

  // Overwrites the samples the widths were measured on, so it has to follow the first pass and use
  // the same `mapped`; otherwise a remainder could outgrow its row's bits.
  for_grid_rows(grid.size(), rect_of, [&](std::int32_t y, std::size_t i) {
    const TilePart& part = record.tiles[i];
    const IRect& r = part.rect;
    const auto width = static_cast<std::size_t>(r.width());
    const std::size_t k = i * kTile + static_cast<std::size_t>(y - r.top);
    map_row(plane.row(y) + r.left, width, mapped.data(), row_bits[k],
            part.size > 0 ? record.block.get() + part.offset + row_at[k] : nullptr);
  });
}

// Maps 16-bit planes at once and answers the change that can undo it; apply is for a later redo.
// Null means nothing was altered, since layer, tables and area are checked before the first sample
// is touched.
std::unique_ptr<TableMapChange> TableMapChange::map(DivuzDocument& document, std::uint64_t layer_id,
                                                    const std::vector<Table>& tables, const IRect& rect) {
  PixelLayer* layer = usable_layer(document, layer_id);
  if (layer == nullptr) return nullptr;
  for (const Table& t : tables)
    if (t.values == nullptr || t.plane < 0 || t.plane >= static_cast<std::int32_t>(layer->deep_planes.size()))
      return nullptr;
  const std::int32_t rows = layer->deep_planes.front().rows, cols = layer->deep_planes.front().cols;
  const IRect area = clip_to(rect, rows, cols);
  if (area.empty()) return nullptr;

  auto change = std::unique_ptr<TableMapChange>(new TableMapChange);
  change->layer_id_ = layer_id;
  change->bounds_ = layer->bounds;
  change->area_ = area;
  change->rows_ = rows;
  change->cols_ = cols;
  const std::vector<IRect> grid = tile_grid(rows, cols, area);
  for (const Table& t : tables) {
    PlaneRecord record;
    record.plane = t.plane;
    record.forward.assign(t.values, t.values + kTableSize);
    const auto p = static_cast<std::size_t>(t.plane);
    map_plane(layer->deep_planes[p], &layer->planes[p], grid, record);
    change->payload_ += record.block_size;
    for (const TilePart& part : record.tiles) change->payload_ += part.bytes.size();
    // The table itself, 131072 bytes as 16-bit entries, which stays in memory even when the rest
    // is spilled.
    change->payload_ += 2 * kTableSize;
    // Only the mapped planes' 8-bit samples follow their twins: undo gives
    // back no others.
    narrow_rect(layer->deep_planes[p], layer->planes[p], area);
    change->planes_.push_back(std::move(record));
  }
  return change;
}

// The 8-bit form has no twins, so map_plane gets no proxy and nothing is narrowed afterwards. The
// tables are widened to 16-bit entries to share the code; remainders reach 255 at most, so 8 bits
// a sample suffice.
std::unique_ptr<TableMapChange> TableMapChange::map_bytes(DivuzDocument& document, std::uint64_t layer_id,
                                                          const std::vector<ByteTable>& tables, const IRect& rect) {
  PixelLayer* layer = byte_layer(document, layer_id);
  if (layer == nullptr) return nullptr;
  for (const ByteTable& t : tables)
    if (t.values == nullptr || t.plane < 0 || t.plane >= static_cast<std::int32_t>(layer->planes.size()))
      return nullptr;
  const std::int32_t rows = layer->planes.front().rows, cols = layer->planes.front().cols;
  const IRect area = clip_to(rect, rows, cols);
  if (area.empty()) return nullptr;

  auto change = std::unique_ptr<TableMapChange>(new TableMapChange);
  change->layer_id_ = layer_id;
  change->deep_ = false;
  change->bounds_ = layer->bounds;
  change->area_ = area;
  change->rows_ = rows;
  change->cols_ = cols;
  const std::vector<IRect> grid = tile_grid(rows, cols, area);
  for (const ByteTable& t : tables) {
    PlaneRecord record;
    record.plane = t.plane;
    record.forward.assign(t.values, t.values + kByteTableSize);
    map_plane(layer->planes[static_cast<std::size_t>(t.plane)], nullptr, grid, record);
    change->payload_ += record.block_size + 2 * kByteTableSize;
    change->planes_.push_back(std::move(record));
  }
  return change;
}

// Answers null unless the layer still has the planes, bounds and size it had when mapped. The
// stored tile rectangles index straight into the planes, so a smaller plane would be overrun;
// apply and unapply do nothing on null.
PixelLayer* TableMapChange::layer_of(DivuzDocument& document) const {
  PixelLayer* layer = deep_ ? usable_layer(document, layer_id_) : byte_layer(document, layer_id_);
  if (layer == nullptr || layer->bounds != bounds_) return nullptr;
  const std::int32_t rows = deep_ ? layer->deep_planes.front().rows : layer->planes.front().rows;
  const std::int32_t cols = deep_ ? layer->deep_planes.front().cols : layer->planes.front().cols;
  return rows == rows_ && cols == cols_ ? layer : nullptr;
}

namespace {

// Redo needs the table and the rectangles alone, so it works even while the remainders are
// spilled. They stay valid for the next undo as long as it starts from the samples first mapped.
template <class Plane, class Record>
void map_tiles(Plane& plane, const Record& record) {
  using Sample = std::remove_reference_t<decltype(*plane.row(0))>;
  const auto rect_of = [&](std::size_t i) -> const IRect& { return record.tiles[i].rect; };
  for_grid_rows(record.tiles.size(), rect_of, [&](std::int32_t y, std::size_t i) {
    const IRect& r = record.tiles[i].rect;
    const std::uint16_t* forward = record.forward.data();
    Sample* row = plane.row(y) + r.left;
    for (std::int32_t x = 0; x < r.width(); ++x) row[x] = static_cast<Sample>(forward[row[x]]);
  });
}

// Puts back the samples before a map: each one's first input plus its
// remainder; with `proxy`, the 8-bit samples of the 16-bit `plane` too.
template <class Plane, class Record>
void restore_tiles(Plane& plane, Plane8* proxy, const Record& record) {
  using Sample = std::remove_reference_t<decltype(*plane.row(0))>;
  constexpr auto kTile = static_cast<std::size_t>(plane_ops::kTileSize);
  const std::vector<std::uint16_t> firsts = first_inputs(record.forward);
  // Where each row's remainders start in its tile's part of the block.
  std::vector<std::uint32_t> row_at(record.tiles.size() * kTile, 0);
  // Rows differ in length, so their starts are found by stepping from count byte to count byte,
  // which yields the same offsets map_plane summed up but did not keep.
  for_tiles(record.tiles.size(), [&](std::size_t i) {
    const auto& part = record.tiles[i];
    if (part.size == 0) return;
    const std::uint8_t* packed = record.block.get() + part.offset;
    const auto width = static_cast<std::size_t>(part.rect.width());
    std::size_t at = 0;
    for (std::int32_t k = 0; k < part.rect.height(); ++k) {
      row_at[i * kTile + static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(at);
      at += packed_size(width, packed[at]);
    }
  });
  const auto rect_of = [&](std::size_t i) -> const IRect& { return record.tiles[i].rect; };
  for_grid_rows(record.tiles.size(), rect_of, [&](std::int32_t y, std::size_t i) {
    const auto& part = record.tiles[i];
    const IRect& r = part.rect;
    const auto width = static_cast<std::size_t>(r.width());
    const auto k = static_cast<std::size_t>(y - r.top);
    Sample* row = plane.row(y) + r.left;
    // An output of 5 with first input 10 and remainder 2 goes back to 12.
    restore_row(row, width, firsts.data(), part.size > 0 ? record.block.get() + part.offset + row_at[i * kTile + k] : nullptr);
    if constexpr (std::is_same_v<Plane, Plane16>) {
      if (proxy == nullptr) return;
      // No copy means the bytes matched the twins' top halves before the map, so they are rebuilt
      // from the row restored just above; doing this before restore_row would narrow the mapped
      // samples.
      if (part.bytes.empty())
        narrow_row(row, proxy->row(y) + r.left, width);
      else
        std::memcpy(proxy->row(y) + r.left, part.bytes.data() + k * width, width);
    }
  });
}

}  // namespace

void TableMapChange::apply(DivuzDocument& document) {
  PixelLayer* layer = layer_of(document);
  if (layer == nullptr) return;
  for (const PlaneRecord& record : planes_) {
    const auto p = static_cast<std::size_t>(record.plane);
    if (!deep_) {
      map_tiles(layer->planes[p], record);
      continue;
    }
    map_tiles(layer->deep_planes[p], record);
    narrow_rect(layer->deep_planes[p], layer->planes[p], area_);
  }
}

// Needs the remainders in memory: after a spill, unspill has to succeed first.
void TableMapChange::unapply(DivuzDocument& document) {
  PixelLayer* layer = layer_of(document);
  if (layer == nullptr) return;
  for (const PlaneRecord& record : planes_) {
    const auto p = static_cast<std::size_t>(record.plane);
    if (deep_)
      restore_tiles(layer->deep_planes[p], &layer->planes[p], record);
    else
      restore_tiles(layer->planes[p], nullptr, record);
  }
}

// Writes two blocks a tile, remainders and then saved bytes, empty ones included, so unspill can
// read the same sequence without markers. On false this call has given up no data.
bool TableMapChange::spill(SpillSink& sink) {
  if (spilled_) return false;
  std::uint64_t held = 0;
  for (const PlaneRecord& record : planes_) {
    held += record.block_size;
    for (const TilePart& part : record.tiles) held += part.bytes.size();
  }
  // Only tables are held, as when no row needed remainders and no bytes were saved, so a spill
  // would free nothing.
  if (held == 0) return false;
  for (const PlaneRecord& record : planes_)
    for (const TilePart& part : record.tiles)
      if (!spill_write_block(sink, record.block.get() + part.offset, part.size) ||
          !spill_write_block(sink, part.bytes.data(), part.bytes.size()))
        return false;
  // Memory is released after the last block went out, so a failed write leaves the change whole.
  // Tables, rectangles, offsets and sizes stay, because unspill needs them to lay out what it
  // reads.
  for (PlaneRecord& record : planes_) {
    record.block.reset();
    for (TilePart& part : record.tiles) std::vector<std::uint8_t>().swap(part.bytes);
  }
  payload_ -= held;
  spilled_ = true;
  return true;
}

bool TableMapChange::unspill(SpillSource& source) {
  if (!spilled_) return false;
  // Collected apart and moved in at the end, so a failure leaves the change as it was, still
  // spilled.
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  std::vector<std::vector<std::uint8_t>> bytes;
  std::uint64_t held = 0;
  for (const PlaneRecord& record : planes_) {
    blocks.emplace_back(record.block_size > 0 ? new std::uint8_t[record.block_size] : nullptr);
    held += record.block_size;
    for (const TilePart& part : record.tiles) {
      const IRect& r = part.rect;
      const std::size_t area = static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
      std::uint8_t* rests = blocks.back().get() + part.offset;
      bytes.emplace_back();
      // restore_tiles follows the count bytes unchecked and copies a full tile whenever saved
      // bytes exist. Blocks that would lead it out of bounds are therefore refused here:
      // remainders must be whole rows, and saved bytes either none or width x height.
      if (!unspill_read_exact(source, part.size > 0 ? rests : nullptr, part.size) || !rests_fit(rests, part.size, r) ||
          !read_block(source, area, bytes.back()) || (!bytes.back().empty() && bytes.back().size() != area))
        return false;
      held += bytes.back().size();
    }
  }
  std::size_t next = 0;
  for (std::size_t p = 0; p < planes_.size(); ++p) {
    planes_[p].block = std::move(blocks[p]);
    // `next` runs on across planes because the saved bytes were gathered in one list, in plane and
    // tile order.
    for (TilePart& part : planes_[p].tiles) part.bytes = std::move(bytes[next++]);
  }
  payload_ += held;
  spilled_ = false;
  return true;
}

// Shifts the area from plane coordinates by the layer's corner: with bounds starting at row 100,
// rows 20 to 50 become 120 to 150.
void TableMapChange::dirty_rects(DirtyList& out) const {
  out.emplace_back(layer_id_, IRect{bounds_.top + area_.top, bounds_.left + area_.left, bounds_.top + area_.bottom,
                                    bounds_.left + area_.right});
}

}  // namespace photodoc
