/*
 * Collects a command's edits into one open History step, then either stores that step or puts the
 * document back. Touch calls save old pixels in captures_, one TileSwapChange per plane, while
 * added records go straight into the step; the two lists are joined only in commit. Saved tiles
 * serve twice: undo restores them, and at 16-bit depth commit compares them with the written bytes
 * to find the samples to refresh. That is why a touch must come before the write it covers.
 */
#include "raster-engine/history/pixel_tx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/twin_conversion.h"

namespace photodoc {

// History::begin returns null when a step is already open (after an assert in debug builds), which
// leaves step_ null and is_open false for good.
PixelTx::PixelTx(History& history, DivuzDocument& document, std::string label, std::string* err)
    : history_(history), document_(document), step_(history.begin(std::move(label), err)) {}

PixelTx::~PixelTx() {
  if (is_open()) rollback();
}

void PixelTx::add(std::unique_ptr<RasterChange> record) {
  if (is_open() && record) step_->add(std::move(record));
}

// The record runs before it is appended, because add takes ownership and leaves `record` empty.
void PixelTx::apply(std::unique_ptr<RasterChange> record) {
  if (!is_open() || !record) return;
  record->apply(document_);
  step_->add(std::move(record));
}

void PixelTx::mark_dirty(std::uint64_t layer_id, const IRect& rect) {
  if (is_open()) step_->add_dirty(layer_id, rect);
}

std::uint64_t PixelTx::touch_plane_rect(std::uint64_t layer_id, EditTarget target, const IRect& rect,
                                        const Selection* coverage) {
  if (!is_open()) return 0;
  TileSwapChange& capture = capture_for(layer_id, target);
  return capture.capture(document_, rect, coverage);
}

std::uint64_t PixelTx::touch_changed_tiles(std::uint64_t layer_id, EditTarget target, const IRect& rect,
                                           const TileChanges& changes) {
  if (!is_open()) return 0;
  return capture_for(layer_id, target).capture(document_, rect, nullptr, &changes);
}

TileSwapChange* PixelTx::find_capture(std::uint64_t layer_id, EditTarget target) const {
  for (const auto& c : captures_)
    if (c->layer_id == layer_id && same_edit_target(c->target, target)) return c.get();
  return nullptr;
}

TileSwapChange& PixelTx::capture_for(std::uint64_t layer_id, EditTarget target) {
  if (TileSwapChange* capture = find_capture(layer_id, target)) return *capture;
  // Captures are held by pointer, so a reference returned here stays valid when a later touch of
  // another plane makes the vector grow.
  captures_.push_back(std::make_unique<TileSwapChange>(layer_id, target));
  return *captures_.back();
}

bool PixelTx::can_hold_whole(std::uint64_t layer_id, EditTarget target) const {
  const TileSwapChange* capture = find_capture(layer_id, target);
  return is_open() && (capture == nullptr || capture->tiles.empty());
}

bool PixelTx::hold_whole_plane(std::uint64_t layer_id, EditTarget target, Plane8&& before, Plane16&& before_deep) {
  // Checked before capture_for, so a refusal creates no capture and leaves both planes with the
  // caller.
  if (!can_hold_whole(layer_id, target)) return false;
  TileSwapChange& capture = capture_for(layer_id, target);
  return capture.hold_whole(document_, std::move(before), std::move(before_deep));
}

// Returns 0 for an unknown layer or one without pixels, as well as when nothing new was saved.
std::uint64_t PixelTx::touch_layer(std::uint64_t layer_id, const IRect& rect) {
  Layer* layer = document_.layers.find(layer_id);
  if (!is_open() || layer == nullptr || !layer->is_pixel()) return 0;
  auto* pixels = static_cast<PixelLayer*>(layer);
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < pixels->planes.size(); ++i)
    count += touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, static_cast<std::int32_t>(i)), rect);
  if (pixels->alpha) count += touch_plane_rect(layer_id, make_edit_target(kAlphaPlaneTarget), rect);
  return count;
}

// A 16-bit sample is rewritten only where the command changed its byte, so
// pixels it never touched keep their low bytes. Tiles captured under one
// frame origin never overlap, so they are refreshed on the worker pool.
void PixelTx::refresh_twins_where_changed(const TileSwapChange& capture) {
  const EditPlane proxy = resolve_edit_target(document_, capture.layer_id, capture.target);
  const EditPlane16 twin = resolve_edit_target16(document_, capture.layer_id, capture.target);
  if (proxy.plane == nullptr || !proxy.plane->has_data() || twin.plane == nullptr) return;
  const Plane8& bytes = *proxy.plane;
  Plane16& deep = *twin.plane;
  const IRect& frame = twin.frame;
  auto refresh = [&](const SwapTile& tile, std::vector<std::uint8_t>& made) {
    IRect area{std::max(tile.rect.top, capture.capture_bounds.top), std::max(tile.rect.left, capture.capture_bounds.left),
               std::min(tile.rect.bottom, capture.capture_bounds.bottom),
               std::min(tile.rect.right, capture.capture_bounds.right)};
    // From document pixels to plane pixels: with frame.top 100, document row 300 becomes plane row
    // 200. The clip that follows keeps the area inside both planes, whose sizes are checked
    // separately.
    area = {area.top - frame.top, area.left - frame.left, area.bottom - frame.top, area.right - frame.left};
    area = clip_to(clip_to(area, bytes.rows, bytes.cols), deep.rows, deep.cols);
    // Counts the whole tile, not the clipped area, since saved samples are laid out by the full
    // tile width. A tile holding any other number is skipped, as the row offsets below would not
    // fit it.
    const std::size_t n = static_cast<std::size_t>(tile.rect.height()) * tile.rect.width();
    if (area.empty()) return;
    // The bytes before, made from the twin samples of a tile that shares them.
    const std::uint8_t* held = tile.samples.data();
    if (tile.shared_bytes) {
      if (tile.deep_samples.size() != n) return;
      made.resize(n);
      narrow_row(tile.deep_samples.data(), made.data(), n);
      held = made.data();
    } else if (tile.samples.size() != n) {
      return;
    }
    // Saved rows count from the tile's own corner. For a tile at document row 256, width 256,
    // under frame.top 100, tile_top is 156, so plane row 200 reads from saved row 44, offset 44 *
    // 256 = 11264, plus the column offset.
    const std::int32_t tile_top = tile.rect.top - frame.top;
    const std::int32_t tile_left = tile.rect.left - frame.left;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      const std::uint8_t* before =
          held + static_cast<std::size_t>(y - tile_top) * tile.rect.width() + (area.left - tile_left);
      widen_changed_row(bytes.row(y) + area.left, before, deep.row(y) + area.left,
                        static_cast<std::size_t>(area.width()));
    }
  };
  const auto& keys = capture.captured;
  // Tiles captured under different frame origins may overlap, and two workers could then write the
  // same samples, so such a capture is refreshed serially. With no keys all_of is true without
  // calling the lambda, so begin() is not dereferenced.
  const bool one_frame = std::all_of(keys.begin(), keys.end(), [&](const TileKey& k) {
    return k.frame_top == keys.begin()->frame_top && k.frame_left == keys.begin()->frame_left;
  });
  // Below a few tiles' worth, waking the pool costs more than the work.
  if (!one_frame || capture.tiles.size() < 2 || capture.payload_bytes() < (std::uint64_t{2} << 20)) {
    std::vector<std::uint8_t> made;
    for (const SwapTile& tile : capture.tiles) refresh(tile, made);
    return;
  }
  platform::parallel_for(0, static_cast<int>(capture.tiles.size()), [&](int first, int last) {
    // One scratch buffer per chunk: tiles within it reuse the memory, and workers share none.
    std::vector<std::uint8_t> made;
    for (int i = first; i < last; ++i) refresh(capture.tiles[static_cast<std::size_t>(i)], made);
  });
}

void PixelTx::commit() {
  if (!is_open()) return;
  if (document_.depth == 16 && !deep_written) {
    for (const auto& capture : captures_) {
      const std::uint8_t kind = edit_target_kind(capture->target);
      if (!capture->tiles.empty() && (kind == kColourPlaneTarget || kind == kAlphaPlaneTarget))
        refresh_twins_where_changed(*capture);
    }
    bool geometry = false;
    for (const auto& record : step_->records) geometry = geometry || std::strcmp(record->kind(), "DocumentGeometry") == 0;
    // A geometry record makes every pixel layer rebuild its twins, captured or not. It runs after
    // the refresh above and replaces those results.
    if (geometry) {
      document_.layers.for_each([](Layer& layer) {
        if (!layer.is_pixel()) return;
        auto& pixels = static_cast<PixelLayer&>(layer);
        pixels.drop_deep_planes();
        pixels.promote_to_deep();
      });
    }
  }
  ensure_deep_consistent(document_);
  // Set before end_step notifies the observer, so a call back into this transaction does nothing.
  committed_ = true;

  // Undo unapplies the added records first and restores the saved tiles last.
  std::vector<std::unique_ptr<RasterChange>> records;
  // With captures A and B and added record R, the list is A, B, R: redo runs it in that order and
  // undo runs R, B, A, the order rollback uses too.
  records.reserve(captures_.size() + step_->records.size());
  for (auto& capture : captures_)
    if (!capture->holds_nothing()) records.push_back(std::move(capture));
  // Moved-out entries are null by now, and the tile and byte counts would dereference them.
  captures_.clear();
  for (auto& record : step_->records) records.push_back(std::move(record));
  step_->records = std::move(records);
  step_ = nullptr;  // the History owns it from here on
  // A step left without records is discarded here: nothing is published and existing redo steps
  // survive.
  history_.end_step();
}

void PixelTx::rollback() {
  if (!is_open()) return;
  rolled_back_ = true;
  // Gathered before anything is undone, since the captures and the step that name these regions
  // are destroyed below.
  DirtyList dirty;
  step_->collect_dirty(dirty);
  for (const auto& capture : captures_) capture->dirty_rects(dirty);

  History::Summary summary;
  // The step's flags describe only its added records, so they are used only when there are no
  // captures to account for.
  if (captures_.empty()) {
    summary.changes_pixels = step_->changes_pixels();
    summary.properties_only = step_->properties_only();
    summary.pure_translation = step_->pure_translation();
  }
  step_->touched_layers(summary.touched_layers);

  step_->unapply(document_);
  for (auto it = captures_.rbegin(); it != captures_.rend(); ++it) (*it)->unapply(document_);
  captures_.clear();
  // Step::unapply already repaired the twins, but the captures were restored after it, so the
  // check runs again.
  ensure_deep_consistent(document_);
  history_.drop_open_step();
  step_ = nullptr;

  // Stored before notify, so the observer finds the summary of this rollback.
  history_.summary = std::move(summary);
  history_.notify(HistoryEvent::Rollback, dirty);
}

// Counts only while the transaction is open; commit and rollback both empty captures_, after which
// it returns 0.
std::uint64_t PixelTx::captured_tile_count() const {
  std::uint64_t n = 0;
  for (const auto& capture : captures_) n += capture->tiles.size();
  return n;
}

std::uint64_t PixelTx::captured_bytes() const {
  std::uint64_t n = 0;
  for (const auto& capture : captures_) n += capture->payload_bytes();
  return n;
}

}  // namespace photodoc
