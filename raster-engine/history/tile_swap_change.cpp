#include "raster-engine/history/tile_swap_change.h"

#include <algorithm>
#include <cstring>

#include "raster-engine/document/plane_ops.h"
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
bool exchange(std::vector<T>& samples, PlaneT& plane, const IRect& rect, const IRect& frame) {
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

template <class T>
void release_storage(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

std::uint64_t TileSwapChange::capture(DivuzDocument& document, const IRect& rect) {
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

  const Plane16* twin = matching_twin(document, layer_id, target, plane);
  std::uint64_t added = 0;
  const std::int32_t tile = plane_ops::kTileSize;
  for (std::int32_t ty = in_plane.top / tile; ty <= (in_plane.bottom - 1) / tile; ++ty) {
    for (std::int32_t tx = in_plane.left / tile; tx <= (in_plane.right - 1) / tile; ++tx) {
      const TileKey key{tx, ty, frame.top, frame.left};
      if (captured.count(key) != 0) continue;
      const IRect r = plane.tile_rect(tx, ty);
      if (r.empty()) continue;
      SwapTile held{tx, ty, {r.top + frame.top, r.left + frame.left, r.bottom + frame.top, r.right + frame.left}, {}, {}};
      held.samples = plane.read_tile(tx, ty);
      if (held.samples.empty()) continue;
      if (twin != nullptr) {
        held.deep_samples.resize(held.samples.size());
        for (std::int32_t y = r.top; y < r.bottom; ++y)
          std::copy_n(twin->row(y) + r.left, r.width(),
                      held.deep_samples.data() + static_cast<std::size_t>(y - r.top) * r.width());
      }
      payload += held.samples.size() + 2 * held.deep_samples.size();
      captured.insert(key);
      tiles.push_back(std::move(held));
      ++added;
    }
  }
  return added;
}

bool TileSwapChange::has_tile(std::int32_t tx, std::int32_t ty, std::int32_t frame_top, std::int32_t frame_left) const {
  return captured.count({tx, ty, frame_top, frame_left}) != 0;
}

IRect TileSwapChange::tiles_bounds() const {
  IRect bounds;
  for (const SwapTile& t : tiles) bounds = unite(bounds, t.rect);
  return bounds;
}

void TileSwapChange::swap(DivuzDocument& document, bool backwards) {
  const EditPlane resolved = resolve_edit_target(document, layer_id, target);
  if (resolved.plane == nullptr) return;
  Plane8& plane = *resolved.plane;
  Plane16* twin = matching_twin(document, layer_id, target, plane);
  PixelLayer* layer = twin != nullptr ? resolve_edit_target16(document, layer_id, target).layer : nullptr;
  const IRect& frame = resolved.frame;
  auto trade = [&](SwapTile& t) {
    if (!exchange(t.samples, plane, t.rect, frame) || twin == nullptr) return;
    if (!exchange(t.deep_samples, *twin, t.rect, frame) && layer != nullptr) {
      // No twin samples held for this tile: derive them from the new bytes.
      layer->deep_from_proxy({t.rect.top - frame.top, t.rect.left - frame.left, t.rect.bottom - frame.top,
                              t.rect.right - frame.left});
    }
  };
  if (backwards) {
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) trade(*it);
  } else {
    for (SwapTile& t : tiles) trade(t);
  }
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
  const auto count = static_cast<std::uint32_t>(tiles.size());
  if (!spill_write_block(sink, &count, sizeof count)) return false;
  for (const SwapTile& t : tiles) {
    if (!spill_write_block(sink, t.samples.data(), t.samples.size())) return false;
    if (!spill_write_block(sink, t.deep_samples.data(), t.deep_samples.size() * sizeof(std::uint16_t))) return false;
  }
  for (SwapTile& t : tiles) {
    release_storage(t.samples);
    release_storage(t.deep_samples);
  }
  payload = 0;
  spilled = true;
  return true;
}

bool TileSwapChange::unspill(SpillSource& source) {
  if (!spilled) return false;
  std::uint32_t count = 0;
  if (!unspill_read_exact(source, &count, sizeof count) || count != tiles.size()) return false;
  std::vector<std::vector<std::uint8_t>> samples(tiles.size());
  std::vector<std::vector<std::uint16_t>> deep(tiles.size());
  std::uint64_t restored = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto n = static_cast<std::uint64_t>(tiles[i].rect.height()) * static_cast<std::uint64_t>(tiles[i].rect.width());
    if (!unspill_read_bytes(source, samples[i], static_cast<std::int64_t>(n))) return false;
    // The twin block is either empty or exactly the tile's 16-bit samples.
    std::uint64_t deep_length = 0;
    if (!source.begin_record(&deep_length) || (deep_length != 0 && deep_length != 2 * n)) return false;
    deep[i].resize(static_cast<std::size_t>(deep_length / 2));
    if (!source.read(deep[i].data(), deep_length) || !source.end_record()) return false;
    restored += n + deep_length;
  }
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tiles[i].samples = std::move(samples[i]);
    tiles[i].deep_samples = std::move(deep[i]);
  }
  payload = restored;
  spilled = false;
  return true;
}

}  // namespace photodoc
