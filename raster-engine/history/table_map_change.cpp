#include "raster-engine/history/table_map_change.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/layer_lookup.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

constexpr std::size_t kTableSize = 65536;

PixelLayer* usable_layer(DivuzDocument& document, std::uint64_t layer_id) {
  auto* layer = find_layer_of_kind<PixelLayer>(document, layer_id, kPixelLayer);
  return layer != nullptr && layer->has_deep_planes() && layer->deep_planes_consistent() ? layer : nullptr;
}

// The first input `table` maps to each output (0 for none).
std::vector<std::uint16_t> first_inputs(const std::vector<std::uint16_t>& table) {
  std::vector<std::uint16_t> first(kTableSize, 0);
  for (std::size_t v = kTableSize; v-- > 0;) first[table[v]] = static_cast<std::uint16_t>(v);
  return first;
}

// The bytes pack writes for one row.
std::size_t packed_size(std::size_t n, unsigned bits) { return 1 + (n * bits + 7) / 8; }

// Writes `n` remainders of `bits` bits each, low bits first, after the bit
// count; answers where the next row starts.
std::uint8_t* pack(const std::uint16_t* rests, std::size_t n, unsigned bits, std::uint8_t* out) {
  *out++ = static_cast<std::uint8_t>(bits);
  if (bits == 0) return out;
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

// True when the `size` bytes at `packed` are whole rows of what pack writes
// for `rect`.
bool rests_fit(const std::uint8_t* packed, std::size_t size, const IRect& rect) {
  if (size == 0) return true;
  std::size_t at = 0;
  const auto width = static_cast<std::size_t>(rect.width());
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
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

}  // namespace

std::unique_ptr<TableMapChange> TableMapChange::map(DivuzDocument& document, std::uint64_t layer_id,
                                                    const std::vector<Table>& tables) {
  PixelLayer* layer = usable_layer(document, layer_id);
  if (layer == nullptr) return nullptr;
  for (const Table& t : tables)
    if (t.values == nullptr || t.plane < 0 || t.plane >= static_cast<std::int32_t>(layer->deep_planes.size())) return nullptr;

  auto change = std::unique_ptr<TableMapChange>(new TableMapChange);
  change->layer_id_ = layer_id;
  change->bounds_ = layer->bounds;
  const std::int32_t rows = layer->deep_planes.front().rows, cols = layer->deep_planes.front().cols;
  std::vector<IRect> grid;
  for (std::int32_t ty = 0; ty * plane_ops::kTileSize < rows; ++ty)
    for (std::int32_t tx = 0; tx * plane_ops::kTileSize < cols; ++tx)
      grid.push_back(plane_ops::tile_rect(rows, cols, tx, ty));

  for (const Table& t : tables) {
    PlaneRecord record;
    record.plane = t.plane;
    record.forward.assign(t.values, t.values + kTableSize);
    // What each input keeps beyond the first input of its output.
    const std::vector<std::uint16_t> first = first_inputs(record.forward);
    std::vector<std::uint16_t> rest_of(kTableSize);
    for (std::size_t v = 0; v < kTableSize; ++v) rest_of[v] = static_cast<std::uint16_t>(v - first[record.forward[v]]);
    record.tiles.resize(grid.size());
    Plane16& deep = layer->deep_planes[static_cast<std::size_t>(t.plane)];
    const Plane8& bytes = layer->planes[static_cast<std::size_t>(t.plane)];
    // First how many bits each row needs, so every tile packs straight into
    // its place in the plane's block.
    std::vector<std::uint8_t> row_bits(grid.size() * plane_ops::kTileSize, 0);
    for_tiles(grid.size(), [&](std::size_t i) {
      TilePart& part = record.tiles[i];
      part.rect = grid[i];
      const IRect& r = part.rect;
      const auto width = static_cast<std::size_t>(r.width());
      bool any = false;
      for (std::int32_t y = r.top; y < r.bottom; ++y) {
        const std::uint16_t* row = deep.row(y) + r.left;
        unsigned largest = 0;
        for (std::size_t x = 0; x < width; ++x) largest |= rest_of[row[x]];
        const auto bits = static_cast<unsigned>(std::bit_width(largest));
        row_bits[i * plane_ops::kTileSize + static_cast<std::size_t>(y - r.top)] = static_cast<std::uint8_t>(bits);
        part.size += packed_size(width, bits);
        any = any || largest != 0;
      }
      if (!any) part.size = 0;
      if (!high_bytes(bytes, deep, r)) {
        part.bytes.resize(width * static_cast<std::size_t>(r.height()));
        for (std::int32_t y = r.top; y < r.bottom; ++y)
          std::memcpy(part.bytes.data() + static_cast<std::size_t>(y - r.top) * width, bytes.row(y) + r.left, width);
      }
    });
    for (TilePart& part : record.tiles) {
      part.offset = record.block_size;
      record.block_size += part.size;
    }
    if (record.block_size > 0) record.block.reset(new std::uint8_t[record.block_size]);
    for_tiles(grid.size(), [&](std::size_t i) {
      const TilePart& part = record.tiles[i];
      const IRect& r = part.rect;
      const auto width = static_cast<std::size_t>(r.width());
      std::uint8_t* out = part.size > 0 ? record.block.get() + part.offset : nullptr;
      std::uint16_t rests[plane_ops::kTileSize];
      for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint16_t* row = deep.row(y) + r.left;
        for (std::size_t x = 0; x < width; ++x) {
          rests[x] = rest_of[row[x]];
          row[x] = record.forward[row[x]];
        }
        if (out != nullptr)
          out = pack(rests, width, row_bits[i * plane_ops::kTileSize + static_cast<std::size_t>(y - r.top)], out);
      }
    });
    change->payload_ += record.block_size;
    for (const TilePart& part : record.tiles) change->payload_ += part.bytes.size();
    change->payload_ += 2 * kTableSize;
    change->planes_.push_back(std::move(record));
  }
  layer->proxy_from_deep({0, 0, rows, cols});
  return change;
}

PixelLayer* TableMapChange::layer_of(DivuzDocument& document) const {
  PixelLayer* layer = usable_layer(document, layer_id_);
  return layer != nullptr && layer->bounds == bounds_ ? layer : nullptr;
}

void TableMapChange::apply(DivuzDocument& document) {
  PixelLayer* layer = layer_of(document);
  if (layer == nullptr) return;
  for (const PlaneRecord& record : planes_) {
    Plane16& deep = layer->deep_planes[static_cast<std::size_t>(record.plane)];
    for_tiles(record.tiles.size(), [&](std::size_t i) {
      const IRect& r = record.tiles[i].rect;
      for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint16_t* row = deep.row(y) + r.left;
        for (std::int32_t x = 0; x < r.width(); ++x) row[x] = record.forward[row[x]];
      }
    });
    narrow_rect(deep, layer->planes[static_cast<std::size_t>(record.plane)], {0, 0, deep.rows, deep.cols});
  }
}

void TableMapChange::unapply(DivuzDocument& document) {
  PixelLayer* layer = layer_of(document);
  if (layer == nullptr) return;
  for (const PlaneRecord& record : planes_) {
    Plane16& deep = layer->deep_planes[static_cast<std::size_t>(record.plane)];
    Plane8& bytes = layer->planes[static_cast<std::size_t>(record.plane)];
    const std::vector<std::uint16_t> first = first_inputs(record.forward);
    for_tiles(record.tiles.size(), [&](std::size_t i) {
      const TilePart& part = record.tiles[i];
      const IRect& r = part.rect;
      const auto width = static_cast<std::size_t>(r.width());
      std::uint16_t rests[plane_ops::kTileSize] = {};
      const std::uint8_t* packed = part.size > 0 ? record.block.get() + part.offset : nullptr;
      for (std::int32_t y = r.top; y < r.bottom; ++y) {
        if (packed != nullptr) packed = unpack(packed, width, rests);
        std::uint16_t* row = deep.row(y) + r.left;
        for (std::size_t x = 0; x < width; ++x) row[x] = static_cast<std::uint16_t>(first[row[x]] + rests[x]);
      }
      if (part.bytes.empty()) {
        narrow_rect(deep, bytes, r);
      } else {
        for (std::int32_t y = r.top; y < r.bottom; ++y)
          std::memcpy(bytes.row(y) + r.left, part.bytes.data() + static_cast<std::size_t>(y - r.top) * width, width);
      }
    });
  }
}

bool TableMapChange::spill(SpillSink& sink) {
  if (spilled_) return false;
  std::uint64_t held = 0;
  for (const PlaneRecord& record : planes_) {
    held += record.block_size;
    for (const TilePart& part : record.tiles) held += part.bytes.size();
  }
  if (held == 0) return false;
  for (const PlaneRecord& record : planes_)
    for (const TilePart& part : record.tiles)
      if (!spill_write_block(sink, record.block.get() + part.offset, part.size) ||
          !spill_write_block(sink, part.bytes.data(), part.bytes.size()))
        return false;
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
      if (!unspill_read_exact(source, part.size > 0 ? rests : nullptr, part.size) || !rests_fit(rests, part.size, r) ||
          !read_block(source, area, bytes.back()) || (!bytes.back().empty() && bytes.back().size() != area))
        return false;
      held += bytes.back().size();
    }
  }
  std::size_t next = 0;
  for (std::size_t p = 0; p < planes_.size(); ++p) {
    planes_[p].block = std::move(blocks[p]);
    for (TilePart& part : planes_[p].tiles) part.bytes = std::move(bytes[next++]);
  }
  payload_ += held;
  spilled_ = false;
  return true;
}

void TableMapChange::dirty_rects(DirtyList& out) const { out.emplace_back(layer_id_, bounds_); }

}  // namespace photodoc
