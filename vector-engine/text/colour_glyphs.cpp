/*
 * Turns one glyph id into the stack of coloured glyphs that draws it. colour_glyph_layers gets the
 * face's raw table bytes from tables_of, searches the base glyph records for the id, then walks
 * that record's run of layers while palette_colour writes each colour as text. Counts and offsets
 * are checked against the table sizes before they are followed; a failed check gives no layers, or
 * a layer without a fill.
 */
#include "vector-engine/text/colour_glyphs.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/byte_order.h"
#include "platform/numbers.h"

namespace svgscene {

namespace {

constexpr std::size_t kMaxCachedTypefaces = 1024;

struct ColourTables {
  std::string colr;
  std::string cpal;
  bool present = false;  // the COLR table exists and is not empty
};

using TablesRef = std::shared_ptr<const ColourTables>;

struct TableCache {
  std::mutex lock;
  std::unordered_map<std::uint32_t, TablesRef> by_typeface;
};

TableCache& table_cache() {
  static TableCache* cache = new TableCache;
  return *cache;
}

// The lock is let go while the tables are read, so two threads may read the same face at once;
// emplace then keeps the first entry and drops the second. The returned reference keeps the bytes
// alive even if the cache is cleared meanwhile.
TablesRef tables_of(const TypefaceRef& typeface) {
  static const TablesRef empty = std::make_shared<ColourTables>();
  if (!typeface) return empty;
  TableCache& cache = table_cache();
  {
    std::lock_guard<std::mutex> lock(cache.lock);
    if (auto it = cache.by_typeface.find(typeface->unique_id()); it != cache.by_typeface.end()) return it->second;
  }
  auto tables = std::make_shared<ColourTables>();
  tables->colr = typeface->table(make_axis_tag('C', 'O', 'L', 'R'));
  if (!tables->colr.empty()) {
    tables->present = true;
    tables->cpal = typeface->table(make_axis_tag('C', 'P', 'A', 'L'));
  }
  std::lock_guard<std::mutex> lock(cache.lock);
  // Typefaces made again after leaving a cache come back with new ids; the
  // table starts over rather than grow without end.
  if (cache.by_typeface.size() >= kMaxCachedTypefaces) cache.by_typeface.clear();
  return cache.by_typeface.emplace(typeface->unique_id(), std::move(tables)).first->second;
}

// No bounds check here: the caller must know that the bytes at `at` lie within the table.
std::uint32_t u16(const std::string& t, std::size_t at) {
  return platform::load_be16(reinterpret_cast<const std::uint8_t*>(t.data()) + at);
}

std::uint32_t u32(const std::string& t, std::size_t at) {
  return platform::load_be32(reinterpret_cast<const std::uint8_t*>(t.data()) + at);
}

// Leaves the layer untouched when the entry is 0xFFFF or leads outside the table. The 14 bytes are
// the header's 12 and the first palette's start index.
void palette_colour(const std::string& cpal, std::uint32_t entry, ColourLayer& layer) {
  if (entry == 0xFFFF || cpal.size() < 14) return;
  const std::uint32_t entries = u16(cpal, 2);
  const std::uint32_t palettes = u16(cpal, 4);
  const std::uint32_t records = u16(cpal, 6);
  const std::uint64_t records_offset = u32(cpal, 8);
  if (palettes == 0 || entry >= entries) return;
  const std::uint32_t first = u16(cpal, 12);
  const std::uint64_t index = std::uint64_t(first) + entry;
  if (index >= records) return;
  const std::uint64_t at = records_offset + 4 * index;
  if (at + 4 > cpal.size()) return;
  const auto byte = [&](std::uint64_t k) { return static_cast<unsigned>(std::uint8_t(cpal[k])); };
  // Colour records are stored blue first: bytes 00 80 ff 80 give "#ff8000" and the opacity 128 /
  // 255, "0.502".
  const unsigned blue = byte(at), green = byte(at + 1), red = byte(at + 2), alpha = byte(at + 3);
  static constexpr char kHex[] = "0123456789abcdef";
  layer.fill = {'#', kHex[red >> 4], kHex[red & 15], kHex[green >> 4], kHex[green & 15], kHex[blue >> 4], kHex[blue & 15]};
  if (alpha != 255) layer.fill_opacity = platform::format_general(alpha / 255.0, 3);
}

}  // namespace

std::vector<ColourLayer> colour_glyph_layers(const TypefaceRef& typeface, std::uint16_t glyph) {
  std::vector<ColourLayer> layers;
  const TablesRef tables = tables_of(typeface);
  const std::string& colr = tables->colr;
  if (!tables->present || colr.size() < 14) return layers;
  const std::uint32_t base_count = u16(colr, 2);
  const std::uint64_t base_offset = u32(colr, 4);
  const std::uint64_t layer_offset = u32(colr, 8);
  const std::uint32_t layer_count = u16(colr, 12);
  // Both arrays are checked whole, so the reads in the loops below need no checks of their own.
  if (base_count == 0 || base_offset + 6ull * base_count > colr.size() ||
      layer_offset + 4ull * layer_count > colr.size()) {
    return layers;
  }
  // Relies on records sorted by glyph id. A hit narrows the range to one record, a miss empties
  // it: among ids 5, 9 and 12, looking for 9 tries index 1 and leaves [1, 2).
  std::uint32_t lo = 0, hi = base_count;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint32_t id = u16(colr, base_offset + 6ull * mid);
    if (id == glyph) {
      lo = mid;
      hi = mid + 1;
      break;
    }
    if (id < glyph) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo >= hi || u16(colr, base_offset + 6ull * lo) != glyph) return layers;
  const std::size_t record = base_offset + 6ull * lo;
  const std::uint32_t first_layer = u16(colr, record + 2);
  const std::uint32_t count = u16(colr, record + 4);
  // The run must end within the layer array: first layer 10 with count 3 needs at least 13 layers.
  if (count == 0 || std::uint64_t(first_layer) + count > layer_count) return layers;
  layers.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::size_t at = layer_offset + 4ull * (first_layer + k);
    ColourLayer layer;
    layer.glyph = static_cast<std::uint16_t>(u16(colr, at));
    palette_colour(tables->cpal, u16(colr, at + 2), layer);
    layers.push_back(std::move(layer));
  }
  return layers;
}

}  // namespace svgscene
