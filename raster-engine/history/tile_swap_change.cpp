#include "raster-engine/history/tile_swap_change.h"

#include <algorithm>
#include <cstring>

#include "platform/worker_pool.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

bool colour_or_alpha(EditTarget target) {
  const std::uint8_t kind = edit_target_kind(target);
  return kind == kColourPlaneTarget || kind == kAlphaPlaneTarget;
}

// The twin to carry along with `plane`, when it matches the plane's size.
Plane16* matching_twin(DivuzDocument& document, std::uint64_t layer_id, EditTarget target, const Plane8& plane) {
  if (!colour_or_alpha(target)) return nullptr;
  Plane16* twin = resolve_edit_target16(document, layer_id, target).plane;
  if (twin == nullptr) return nullptr;
  const std::int32_t rows = twin->has_data() ? twin->rows : 0;
  const std::int32_t cols = twin->has_data() ? twin->cols : 0;
  return rows == plane.rows && cols == plane.cols ? twin : nullptr;
}

// Trades two rows that never overlap (one lives in the record, one in the
// plane) through a small stack buffer, a tile row at a time at most.
template <class T>
void swap_row(T* a, T* b, std::size_t n) {
  T row[plane_ops::kTileSize];
  while (n > 0) {
    const std::size_t k = std::min<std::size_t>(n, plane_ops::kTileSize);
    std::memcpy(row, a, k * sizeof(T));
    std::memcpy(a, b, k * sizeof(T));
    std::memcpy(b, row, k * sizeof(T));
    a += k;
    b += k;
    n -= k;
  }
}

// Trades a tile's samples (laid out over `rect`, document coordinates) with
// the plane rows under it, in place; false when nothing could be traded.
template <class T, class PlaneT>
bool exchange(TileSamples<T>& samples, PlaneT& plane, const IRect& rect, const IRect& frame) {
  if (!plane.has_data() || samples.size() != static_cast<std::size_t>(rect.height()) * rect.width()) return false;
  const IRect in_plane{rect.top - frame.top, rect.left - frame.left, rect.bottom - frame.top,
                       rect.right - frame.left};
  const IRect area = clip_to(in_plane, plane.rows, plane.cols);
  if (area.empty()) return false;
  const auto width = static_cast<std::size_t>(area.width());
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    T* held = samples.data() + static_cast<std::size_t>(y - in_plane.top) * rect.width() + (area.left - in_plane.left);
    T* live = plane.row(y) + area.left;
    swap_row(held, live, width);
  }
  return true;
}

// Below this many bytes a capture copies on the calling thread: waking the
// pool costs more than the copy.
constexpr std::size_t kParallelCaptureBytes = std::size_t{2} << 20;

// Runs `copy(i)` for every tile index in [0, count), in bands on the pool
// when the tiles hold at least kParallelCaptureBytes between them.
template <class Copy>
void for_each_tile(std::size_t count, std::size_t bytes, const Copy& copy) {
  if (bytes < kParallelCaptureBytes || count < 2) {
    for (std::size_t i = 0; i < count; ++i) copy(i);
    return;
  }
  platform::parallel_for(0, static_cast<int>(count), [&](int first, int last) {
    for (int i = first; i < last; ++i) copy(static_cast<std::size_t>(i));
  });
}

// A block of `count` samples for tiles to alias, not initialised: every
// sample is written by the copy that follows.
template <class T>
std::shared_ptr<T> fresh_block(std::size_t count) {
  return std::shared_ptr<T>(new T[count], std::default_delete<T[]>());
}

constexpr std::size_t kCompareBlock = 64;

// True when every byte is the high byte of the twin's sample beside it.
bool bytes_are_high_bytes(const std::uint8_t* bytes, const std::uint16_t* deep, std::size_t n) {
  std::size_t i = 0;
  unsigned differ = 0;
  for (; i + kCompareBlock <= n; i += kCompareBlock) {
    for (std::size_t k = 0; k < kCompareBlock; ++k) differ |= static_cast<unsigned>(bytes[i + k] ^ (deep[i + k] >> 8));
    if (differ != 0) return false;
  }
  for (; i < n; ++i) differ |= static_cast<unsigned>(bytes[i] ^ (deep[i] >> 8));
  return differ == 0;
}

// Copies rect (plane coordinates) of `plane` into `out`, rows back to back.
template <class T, class PlaneT>
void copy_tile(const PlaneT& plane, const IRect& r, T* out) {
  const auto width = static_cast<std::size_t>(r.width());
  for (std::int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(out + static_cast<std::size_t>(y - r.top) * width, plane.row(y) + r.left, width * sizeof(T));
}

// The plane rows under a tile's rect, clipped to the plane; empty when the
// tile lies outside it.
IRect plane_area(const IRect& rect, const IRect& frame, std::int32_t rows, std::int32_t cols) {
  return clip_to({rect.top - frame.top, rect.left - frame.left, rect.bottom - frame.top, rect.right - frame.left},
                 rows, cols);
}

// True when the 8-bit plane under `area` holds the high bytes of the twin's samples.
bool plane_bytes_are_high_bytes(const Plane8& plane, const Plane16& twin, const IRect& area) {
  for (std::int32_t y = area.top; y < area.bottom; ++y)
    if (!bytes_are_high_bytes(plane.row(y) + area.left, twin.row(y) + area.left, static_cast<std::size_t>(area.width())))
      return false;
  return true;
}

// Whether `coverage` selects nothing over `area` (document pixels).
bool nothing_selected(const Selection& coverage, const IRect& area) {
  const IRect b = coverage.bounds;
  const IRect over{std::max(area.top, b.top), std::max(area.left, b.left), std::min(area.bottom, b.bottom),
                   std::min(area.right, b.right)};
  if (over.empty()) return true;
  if (!coverage.mask || !coverage.mask->has_data()) return false;
  const Plane8& mask = *coverage.mask;
  const IRect in_mask = clip_to({over.top - b.top, over.left - b.left, over.bottom - b.top, over.right - b.left},
                                mask.rows, mask.cols);
  for (std::int32_t y = in_mask.top; y < in_mask.bottom; ++y) {
    const std::uint8_t* row = mask.row(y) + in_mask.left;
    if (std::any_of(row, row + in_mask.width(), [](std::uint8_t m) { return m != 0; })) return false;
  }
  return true;
}

// Reads `length` bytes of samples for one tile. They go into `block` at
// `*used` (rounded up to kRunAlign) while it has room, so that the tiles of
// a record read back share one block as a capture's do; otherwise into a
// block of their own from the source.
constexpr std::uint64_t kRunAlign = 16;

template <class T>
bool read_samples(SpillSource& source, std::uint64_t length, const std::shared_ptr<std::uint8_t>& block,
                  std::uint64_t room, std::uint64_t* used, TileSamples<T>& out) {
  if (length == 0) {
    out.clear();
    return source.read(nullptr, 0);
  }
  const std::uint64_t at = (*used + kRunAlign - 1) / kRunAlign * kRunAlign;
  std::shared_ptr<std::uint8_t> into;
  std::uint8_t* bytes = nullptr;
  if (block && at <= room && length <= room - at) {
    into = block;
    bytes = block.get() + at;
    *used = at + length;
  } else {
    into = source.buffer(length);
    bytes = into.get();
  }
  if (bytes == nullptr || !source.read(bytes, length)) return false;
  T* first = reinterpret_cast<T*>(bytes);
  out = TileSamples<T>(std::shared_ptr<T>(std::move(into), first), static_cast<std::size_t>(length / sizeof(T)));
  return true;
}

}  // namespace

template <class T>
TileSamples<T>& TileSamples<T>::operator=(const TileSamples& other) {
  if (this == &other) return *this;
  TileSamples copy = uninitialised(other.size_);
  if (other.size_ > 0) std::memcpy(copy.data(), other.data(), other.size_ * sizeof(T));
  *this = std::move(copy);
  return *this;
}

template <class T>
TileSamples<T>& TileSamples<T>::operator=(TileSamples&& other) noexcept {
  data_ = std::move(other.data_);
  size_ = other.size_;
  other.size_ = 0;
  return *this;
}

template <class T>
TileSamples<T> TileSamples<T>::uninitialised(std::size_t size) {
  if (size == 0) return {};
  return TileSamples(fresh_block<T>(size), size);
}

template <class T>
bool TileSamples<T>::operator==(const TileSamples& other) const {
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data(), other.data(), size_ * sizeof(T)) == 0);
}

template class TileSamples<std::uint8_t>;
template class TileSamples<std::uint16_t>;

std::uint64_t TileSwapChange::capture(DivuzDocument& document, const IRect& rect, const Selection* coverage,
                                      const TileChanges* changes) {
  if (whole_held) return 0;
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr || !resolved.plane->has_data() || rect.empty()) return 0;
  const Plane8& plane = *resolved.plane;
  const IRect& frame = resolved.frame;
  const IRect in_plane = clip_to({rect.top - frame.top, rect.left - frame.left, rect.bottom - frame.top,
                                  rect.right - frame.left},
                                 plane.rows, plane.cols);
  if (in_plane.empty()) return 0;
  capture_bounds = unite(capture_bounds, {frame.top + in_plane.top, frame.left + in_plane.left,
                                          frame.top + in_plane.bottom, frame.left + in_plane.right});

  // The tiles not held yet, in plane coordinates, and where each one's
  // samples start in the capture's blocks.
  std::vector<TileKey> keys;
  std::vector<IRect> areas;
  std::vector<std::size_t> offsets;
  std::size_t total = 0;
  const std::int32_t tile = plane_ops::kTileSize;
  const Plane16* twin = matching_twin(document, layer_id, target, plane);
  for (std::int32_t ty = in_plane.top / tile; ty <= (in_plane.bottom - 1) / tile; ++ty) {
    for (std::int32_t tx = in_plane.left / tile; tx <= (in_plane.right - 1) / tile; ++tx) {
      const TileKey key{tx, ty, frame.top, frame.left};
      if (captured.count(key) != 0) continue;
      const IRect r = plane.tile_rect(tx, ty);
      if (r.empty()) continue;
      // A blend by coverage 0 keeps every sample, and a commit rewrites
      // nothing there while the bytes are their twin's high bytes.
      if (coverage != nullptr || changes != nullptr) {
        const IRect on_canvas{std::max(r.top, in_plane.top) + frame.top, std::max(r.left, in_plane.left) + frame.left,
                              std::min(r.bottom, in_plane.bottom) + frame.top,
                              std::min(r.right, in_plane.right) + frame.left};
        const bool kept = (coverage != nullptr && nothing_selected(*coverage, on_canvas)) ||
                          (changes != nullptr && !(*changes)(on_canvas));
        if (kept && (twin == nullptr || plane_bytes_are_high_bytes(plane, *twin, r))) continue;
      }
      keys.push_back(key);
      areas.push_back(r);
      offsets.push_back(total);
      total += static_cast<std::size_t>(r.height()) * static_cast<std::size_t>(r.width());
    }
  }
  const std::size_t added = areas.size();
  if (added == 0) return 0;
  offsets.push_back(total);
  auto count_of = [&](std::size_t i) { return offsets[i + 1] - offsets[i]; };

  // 16 bits: the twin's tiles first. A tile whose bytes are the twin's high
  // bytes shares them instead of holding a copy.
  std::vector<char> shared(added, 0);
  std::shared_ptr<std::uint16_t> deep_block;
  if (twin != nullptr) {
    deep_block = fresh_block<std::uint16_t>(total);
    for_each_tile(added, total * 3, [&](std::size_t i) {
      copy_tile(*twin, areas[i], deep_block.get() + offsets[i]);
      shared[i] = plane_bytes_are_high_bytes(plane, *twin, areas[i]) ? 1 : 0;
    });
  }
  // The bytes of every tile that does not share them.
  std::vector<std::size_t> byte_offsets(added, 0);
  std::size_t byte_total = 0;
  for (std::size_t i = 0; i < added; ++i) {
    byte_offsets[i] = byte_total;
    if (!shared[i]) byte_total += count_of(i);
  }
  std::shared_ptr<std::uint8_t> byte_block;
  if (byte_total > 0) {
    byte_block = fresh_block<std::uint8_t>(byte_total);
    for_each_tile(added, byte_total, [&](std::size_t i) {
      if (!shared[i]) copy_tile(plane, areas[i], byte_block.get() + byte_offsets[i]);
    });
  }

  tiles.reserve(tiles.size() + added);
  for (std::size_t i = 0; i < added; ++i) {
    const IRect& r = areas[i];
    SwapTile held;
    held.tx = keys[i].tx;
    held.ty = keys[i].ty;
    held.rect = {r.top + frame.top, r.left + frame.left, r.bottom + frame.top, r.right + frame.left};
    const std::size_t n = count_of(i);
    if (deep_block) {
      held.deep_samples = TileSamples<std::uint16_t>(
          std::shared_ptr<std::uint16_t>(deep_block, deep_block.get() + offsets[i]), n);
      held.shared_bytes = shared[i] != 0;
    }
    if (!held.shared_bytes)
      held.samples = TileSamples<std::uint8_t>(std::shared_ptr<std::uint8_t>(byte_block, byte_block.get() + byte_offsets[i]), n);
    payload += held.samples.size() + 2 * held.deep_samples.size();
    captured.insert(keys[i]);
    tiles.push_back(std::move(held));
  }
  return added;
}

bool TileSwapChange::has_tile(std::int32_t tx, std::int32_t ty, std::int32_t frame_top, std::int32_t frame_left) const {
  return captured.count({tx, ty, frame_top, frame_left}) != 0;
}

IRect TileSwapChange::tiles_bounds() const {
  if (whole_held) return whole_frame;
  IRect bounds;
  for (const SwapTile& t : tiles) bounds = unite(bounds, t.rect);
  return bounds;
}

void TileSwapChange::swap(DivuzDocument& document, bool backwards) {
  if (whole_held) {
    swap_whole(document);
    return;
  }
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr) return;
  Plane8& plane = *resolved.plane;
  Plane16* twin = matching_twin(document, layer_id, target, plane);
  PixelLayer* layer = twin != nullptr ? resolve_edit_target16(document, layer_id, target).layer : nullptr;
  const IRect& frame = resolved.frame;
  std::vector<std::uint64_t> grown(tiles.size(), 0);
  auto trade = [&](std::size_t i) {
    SwapTile& t = tiles[i];
    const std::size_t n = static_cast<std::size_t>(t.rect.height()) * static_cast<std::size_t>(t.rect.width());
    if (t.shared_bytes && (twin == nullptr || !plane.has_data() || t.deep_samples.size() != n)) {
      // Nothing to share with here: the held bytes are made from the held twin samples.
      if (t.deep_samples.size() != n) return;
      t.samples = TileSamples<std::uint8_t>::uninitialised(n);
      narrow_row(t.deep_samples.data(), t.samples.data(), n);
      t.shared_bytes = false;
      grown[i] = n;
    }
    if (t.shared_bytes) {
      const IRect area = plane_area(t.rect, frame, plane.rows, plane.cols);
      if (area.empty()) return;
      // The bytes leaving the plane are held apart unless they are the high
      // bytes of the twin samples leaving with them.
      if (!plane_bytes_are_high_bytes(plane, *twin, area)) {
        TileSamples<std::uint8_t> leaving = TileSamples<std::uint8_t>::uninitialised(n);
        const IRect in_plane{t.rect.top - frame.top, t.rect.left - frame.left, t.rect.bottom - frame.top,
                             t.rect.right - frame.left};
        if (area != in_plane) std::memset(leaving.data(), 0, n);
        for (std::int32_t y = area.top; y < area.bottom; ++y)
          std::memcpy(leaving.data() + static_cast<std::size_t>(y - in_plane.top) * t.rect.width() +
                          (area.left - in_plane.left),
                      plane.row(y) + area.left, static_cast<std::size_t>(area.width()));
        exchange(t.deep_samples, *twin, t.rect, frame);
        narrow_rect(*twin, plane, area);
        t.samples = std::move(leaving);
        t.shared_bytes = false;
        grown[i] = n;
        return;
      }
      exchange(t.deep_samples, *twin, t.rect, frame);
      narrow_rect(*twin, plane, area);
      return;
    }
    if (!exchange(t.samples, plane, t.rect, frame) || twin == nullptr) return;
    if (!exchange(t.deep_samples, *twin, t.rect, frame) && layer != nullptr) {
      // No twin samples held for this tile: derive them from the new bytes.
      layer->deep_from_proxy({t.rect.top - frame.top, t.rect.left - frame.left, t.rect.bottom - frame.top,
                              t.rect.right - frame.left});
    }
  };
  // Tiles captured under one frame origin never overlap, so they trade in
  // any order; otherwise a later tile may cover an earlier one's pixels.
  const bool one_frame = std::all_of(captured.begin(), captured.end(), [&](const TileKey& k) {
    return k.frame_top == captured.begin()->frame_top && k.frame_left == captured.begin()->frame_left;
  });
  if (one_frame) {
    for_each_tile(tiles.size(), static_cast<std::size_t>(payload), trade);
  } else if (backwards) {
    for (std::size_t i = tiles.size(); i-- > 0;) trade(i);
  } else {
    for (std::size_t i = 0; i < tiles.size(); ++i) trade(i);
  }
  for (const std::uint64_t n : grown) payload += n;
}

void TileSwapChange::dirty_rects(DirtyList& out) const {
  const IRect bounds = tiles_bounds();
  if (bounds.empty()) return;
  const std::uint8_t kind = edit_target_kind(target);
  const bool document_plane = kind == kAlphaChannelTarget || kind == kSelectionMaskTarget;
  out.emplace_back(document_plane ? 0 : layer_id, bounds);
}

bool TileSwapChange::spill(SpillSink& sink) {
  if (spilled || payload == 0) return false;
  if (whole_held) return spill_whole(sink);
  const auto count = static_cast<std::uint32_t>(tiles.size());
  if (!spill_write_block(sink, &count, sizeof count)) return false;
  for (const SwapTile& t : tiles) {
    if (!spill_write_block(sink, t.samples.data(), t.samples.size())) return false;
    if (!spill_write_block(sink, t.deep_samples.data(), t.deep_samples.size() * sizeof(std::uint16_t))) return false;
  }
  for (SwapTile& t : tiles) {
    t.samples.clear();
    t.deep_samples.clear();
  }
  spilled_payload = payload;
  payload = 0;
  spilled = true;
  return true;
}

bool TileSwapChange::unspill(SpillSource& source) {
  if (!spilled) return false;
  if (whole_held) return unspill_whole(source);
  std::uint32_t count = 0;
  if (!unspill_read_exact(source, &count, sizeof count) || count != tiles.size()) return false;
  std::vector<TileSamples<std::uint8_t>> samples(tiles.size());
  std::vector<TileSamples<std::uint16_t>> deep(tiles.size());
  std::uint64_t restored = 0;
  // One block for all the tiles, with room for each run to start aligned.
  const std::uint64_t room = spilled_payload == 0 ? 0 : spilled_payload + 2 * kRunAlign * tiles.size();
  const std::shared_ptr<std::uint8_t> block = room == 0 ? nullptr : source.buffer(room);
  std::uint64_t used = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto n = static_cast<std::uint64_t>(tiles[i].rect.height()) * static_cast<std::uint64_t>(tiles[i].rect.width());
    // The byte block is the tile's bytes, or empty where they are shared
    // with the twin block, which then holds exactly the tile's 16-bit samples.
    std::uint64_t length = 0;
    if (!source.begin_record(&length) || length != (tiles[i].shared_bytes ? 0 : n)) return false;
    if (!read_samples(source, length, block, room, &used, samples[i]) || !source.end_record()) return false;
    std::uint64_t deep_length = 0;
    if (!source.begin_record(&deep_length) || (deep_length != 0 && deep_length != 2 * n) ||
        (tiles[i].shared_bytes && deep_length == 0))
      return false;
    if (!read_samples(source, deep_length, block, room, &used, deep[i]) || !source.end_record()) return false;
    restored += length + deep_length;
  }
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tiles[i].samples = std::move(samples[i]);
    tiles[i].deep_samples = std::move(deep[i]);
  }
  payload = restored;
  spilled = false;
  return true;
}

namespace {

std::uint64_t held_bytes(const Plane8& plane, const Plane16& twin) {
  return plane.byte_size() + 2 * static_cast<std::uint64_t>(twin.has_data() ? twin.sample_count() : 0);
}

}  // namespace

bool TileSwapChange::hold_whole(DivuzDocument& document, Plane8&& before, Plane16&& before_deep) {
  if (!tiles.empty() || spilled) return false;
  if (whole_held) return true;
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr || (!before.has_data() && !before_deep.has_data())) return false;
  const Plane8& plane = *resolved.plane;
  const std::int32_t rows = before.has_data() ? before.rows : before_deep.rows;
  const std::int32_t cols = before.has_data() ? before.cols : before_deep.cols;
  const bool sized = plane.rows == rows && plane.cols == cols &&
                     (!before.has_data() || (before.rows == rows && before.cols == cols)) &&
                     (!before_deep.has_data() || (before_deep.rows == rows && before_deep.cols == cols));
  if (!sized) return false;
  whole = std::move(before);
  whole_deep = std::move(before_deep);
  whole_frame = {resolved.frame.top, resolved.frame.left, resolved.frame.top + rows, resolved.frame.left + cols};
  capture_bounds = unite(capture_bounds, whole_frame);
  payload = held_bytes(whole, whole_deep);
  whole_held = true;
  return true;
}

void TileSwapChange::swap_whole(DivuzDocument& document) {
  if (spilled) return;
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr) return;
  Plane8& plane = *resolved.plane;
  const std::int32_t rows = whole_frame.height(), cols = whole_frame.width();
  // A plane reallocated at another size is another record's to put back.
  if (plane.rows != rows || plane.cols != cols) return;
  if (!whole_deep.has_data()) {
    std::swap(plane, whole);
    return;
  }
  const EditPlane16 twin = resolve_edit_target16(document, layer_id, target);
  if (twin.plane == nullptr || twin.plane->rows != rows || twin.plane->cols != cols) return;
  std::swap(*twin.plane, whole_deep);
  if (whole.has_data()) std::swap(plane, whole);
  else narrow_rect(*twin.plane, plane, {0, 0, rows, cols});
  if (twin.layer != nullptr) twin.layer->refresh_plane_cache();
}

// The tile count (none), then the plane and its twin in the plane formats.
bool TileSwapChange::spill_whole(SpillSink& sink) {
  const std::uint32_t count = 0;
  if (!spill_write_block(sink, &count, sizeof count) || !spill_write_plane8(sink, whole) ||
      !spill_write_plane16(sink, whole_deep))
    return false;
  sink.let_go(std::move(whole));
  sink.let_go(std::move(whole_deep));
  payload = 0;
  spilled = true;
  return true;
}

bool TileSwapChange::unspill_whole(SpillSource& source) {
  std::uint32_t count = 1;
  Plane8 bytes;
  Plane16 deep;
  if (!unspill_read_exact(source, &count, sizeof count) || count != 0 || !unspill_read_plane8(source, bytes) ||
      !unspill_read_plane16(source, deep))
    return false;
  const std::int32_t rows = whole_frame.height(), cols = whole_frame.width();
  const auto fits = [&](std::int32_t r, std::int32_t c, bool data) { return !data || (r == rows && c == cols); };
  if ((!bytes.has_data() && !deep.has_data()) || !fits(bytes.rows, bytes.cols, bytes.has_data()) ||
      !fits(deep.rows, deep.cols, deep.has_data()))
    return false;
  whole = std::move(bytes);
  whole_deep = std::move(deep);
  payload = held_bytes(whole, whole_deep);
  spilled = false;
  return true;
}

}  // namespace photodoc
