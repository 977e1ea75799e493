/*
 * Builds, exchanges and spills the record that undoes a whole-document edit. Capturing either
 * clones planes out of the document or moves them, and both ways start from of_document and finish
 * with recount. swap then trades the held state with the document's, so one record serves undo and
 * redo in turn. spill writes the held planes out and frees them, and unspill must bring them back
 * before swap will act again. Small shape blocks ahead of the planes let unspill check that the
 * stream fits the record.
 */
#include "raster-engine/history/document_geometry_change.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

// Fails only when the source has data and the copy has none; an empty source counts as copied.
bool copied(const Plane8& source, const Plane8& copy) { return copy.has_data() || !source.has_data(); }

// The 9-byte block ahead of everything: u32 snapshots, u32 channels, u8
// selection mask present; packed.
std::array<std::uint8_t, 9> record_shape(const DocumentGeometryChange& r) {
  // memcpy to offsets 0 and 4 keeps the machine's byte order and lets no padding in. On a
  // little-endian machine 5 snapshots, 3 channels and a mask give 5 0 0 0, 3 0 0 0, 1.
  std::array<std::uint8_t, 9> b{};
  const auto snapshots = static_cast<std::uint32_t>(r.layers.size());
  const auto channels = static_cast<std::uint32_t>(r.channels.size());
  std::memcpy(b.data(), &snapshots, 4);
  std::memcpy(b.data() + 4, &channels, 4);
  b[8] = r.selection_mask ? 1 : 0;
  return b;
}

// The 11-byte block ahead of each snapshot: u32 colour copies, u8 alpha
// present, u8 mask present, u32 16-bit copies, u8 16-bit alpha present.
std::array<std::uint8_t, 11> snapshot_shape(const LayerGeometrySnapshot& s) {
  std::array<std::uint8_t, 11> b{};
  const auto colour = static_cast<std::uint32_t>(s.copies.planes.size());
  const auto deep = static_cast<std::uint32_t>(s.copies.deep_planes.size());
  std::memcpy(b.data(), &colour, 4);
  b[4] = s.copies.alpha ? 1 : 0;
  // 0 stands for no mask and 1 for a plane held by the record; only with 1 does spill write a mask
  // plane.
  b[5] = !s.has_mask ? 0 : s.mask_held ? 1 : 2;  // 2: the plane stayed in the document
  std::memcpy(b.data() + 6, &deep, 4);
  b[10] = s.copies.deep_alpha ? 1 : 0;
  return b;
}

// Fails on a short read as well as on any differing byte, so planes are not read from a stream
// laid out for another shape.
template <std::size_t N>
bool read_shape(SpillSource& source, const std::array<std::uint8_t, N>& expected) {
  std::array<std::uint8_t, N> got{};
  return unspill_read_exact(source, got.data(), N) && got == expected;
}

}  // namespace

bool GeometryScope::holds_layer(std::uint64_t id) const {
  return std::find(pixel_layers.begin(), pixel_layers.end(), id) != pixel_layers.end();
}

std::unique_ptr<DocumentGeometryChange> DocumentGeometryChange::capture_before(const DivuzDocument& document) {
  // All three flags on and every pixel layer named, so capture_scope leaves no plane out.
  GeometryScope whole{{}, true, true, true};
  document.layers.for_each([&](const Layer& layer) {
    if (layer.is_pixel()) whole.pixel_layers.push_back(layer.id);
  });
  return capture_scope(document, whole);
}

std::unique_ptr<DocumentGeometryChange> DocumentGeometryChange::of_document(const DivuzDocument& document) {
  std::unique_ptr<DocumentGeometryChange> record(new DocumentGeometryChange());
  DocumentGeometryChange& r = *record;
  r.rows = document.height;
  r.cols = document.width;
  r.mode = document.mode;
  r.color_table = document.color_table;
  r.previous_extent = {0, 0, r.rows, r.cols};
  // Starts true; the copies made later can only clear it.
  r.complete = true;
  return record;
}

std::unique_ptr<DocumentGeometryChange> DocumentGeometryChange::capture_scope(const DivuzDocument& document,
                                                                              const GeometryScope& scope) {
  std::unique_ptr<DocumentGeometryChange> record = of_document(document);
  DocumentGeometryChange& r = *record;

  document.layers.for_each([&](const Layer& layer) {
    if (!layer.is_pixel() && !layer.mask) return;
    LayerGeometrySnapshot snapshot;
    snapshot.layer_id = layer.id;
    if (layer.is_pixel()) {
      const auto& pixels = static_cast<const PixelLayer&>(layer);
      snapshot.bounds = pixels.bounds;
      // Bounds are kept for every pixel layer, planes only for those in scope. A failed copy
      // clears `complete` but the walk goes on, so the caller learns of it from the flag and not
      // from a null record.
      snapshot.planes_held = scope.holds_layer(layer.id);
      if (snapshot.planes_held && !snapshot.copies.copy_twins_alone_from(pixels)) r.complete = false;
    }
    if (layer.mask) {
      snapshot.has_mask = true;
      snapshot.mask_bounds = layer.mask->bounds;
      snapshot.mask_held = scope.masks;
      if (scope.masks) {
        snapshot.mask_plane = layer.mask->plane.clone();
        if (!copied(layer.mask->plane, snapshot.mask_plane)) r.complete = false;
      }
    }
    r.layers.push_back(std::move(snapshot));
  });

  r.channels_held = scope.channels;
  if (scope.channels) {
    for (const AlphaChannel& channel : document.alpha_channels) {
      // Document order matters: swap pairs planes with channels by position.
      r.channels.push_back(channel.plane.clone());
      if (!copied(channel.plane, r.channels.back())) r.complete = false;
    }
  }

  r.selection_held = scope.selection;
  if (scope.selection) {
    r.selection_bounds = document.selection.bounds;
    r.selection_hidden = document.selection.hidden;
    if (document.selection.mask) {
      r.selection_mask = document.selection.mask->clone();
      if (!copied(*document.selection.mask, *r.selection_mask)) r.complete = false;
    }
  }
  r.recount();
  return record;
}

std::unique_ptr<DocumentGeometryChange> DocumentGeometryChange::take_before(DivuzDocument& document) {
  std::unique_ptr<DocumentGeometryChange> record = of_document(document);
  DocumentGeometryChange& r = *record;

  // A mask the edit leaves alone stays where it is.
  if (document.selection.mask && document.selection.bounds.empty()) return nullptr;
  // Cleared by the first layer that cannot be taken. The walk still visits the remaining layers,
  // and the early return leaves them untouched.
  bool whole = true;
  document.layers.for_each([&](Layer& layer) {
    if (!whole || (!layer.is_pixel() && !layer.mask)) return;
    LayerGeometrySnapshot snapshot;
    snapshot.layer_id = layer.id;
    if (layer.is_pixel()) {
      auto& pixels = static_cast<PixelLayer&>(layer);
      snapshot.bounds = pixels.bounds;
      // A layer with no planes or with empty bounds has nothing to move. It keeps `taken` false
      // without failing the whole take.
      if (!pixels.planes.empty() && !pixels.bounds.empty()) {
        snapshot.taken = snapshot.copies.take_from(pixels);
        whole = snapshot.taken;
      }
    }
    // Skipped when the take above failed, so that layer's snapshot has neither `taken` nor
    // `has_mask` set and the rollback passes over it.
    if (whole && layer.mask) {
      snapshot.has_mask = true;
      snapshot.mask_bounds = layer.mask->bounds;
      snapshot.mask_plane = std::move(layer.mask->plane);
    }
    r.layers.push_back(std::move(snapshot));
  });
  if (!whole) {
    // Everything taken so far goes back unchanged.
    for (LayerGeometrySnapshot& s : r.layers) {
      // The id was read from this same tree just above, so the result is used without a null
      // check. `taken` is set on pixel layers alone, which makes the cast below valid.
      Layer* layer = document.layers.find(s.layer_id);
      if (s.taken) s.copies.exchange_with(static_cast<PixelLayer&>(*layer), document.depth);
      if (s.has_mask) layer->mask->plane = std::move(s.mask_plane);
    }
    return nullptr;
  }

  // Channels and selection move only after every layer has been taken, because the rollback above
  // gives back layer planes and masks alone.
  for (AlphaChannel& channel : document.alpha_channels) r.channels.push_back(std::move(channel.plane));

  r.selection_bounds = document.selection.bounds;
  r.selection_hidden = document.selection.hidden;
  // Moves the plane out but leaves the document's optional engaged, so the document still counts
  // as having a selection mask.
  if (document.selection.mask) r.selection_mask = std::move(*document.selection.mask);
  r.recount();
  return record;
}

const LayerGeometrySnapshot* DocumentGeometryChange::layer_snapshot(std::uint64_t id) const {
  for (const LayerGeometrySnapshot& s : layers)
    if (s.layer_id == id) return &s;
  return nullptr;
}

// Adds up what the record holds now, so it has to run after planes move in or out. A total no
// larger than the bare object tells spill that there is nothing to write.
void DocumentGeometryChange::recount() {
  std::uint64_t bytes = sizeof(DocumentGeometryChange);
  for (const LayerGeometrySnapshot& s : layers)
    bytes += s.copies.proxy_bytes() + s.copies.twin_bytes() + s.mask_plane.byte_size();
  for (const Plane8& channel : channels) bytes += channel.byte_size();
  if (selection_mask) bytes += selection_mask->byte_size();
  payload = bytes;
}

void DocumentGeometryChange::swap(DivuzDocument& document) {
  // The planes of a spilled record are released; trading them would hand the document empty ones.
  if (spilled) return;
  previous_extent = {0, 0, document.height, document.width};
  std::swap(rows, document.height);
  std::swap(cols, document.width);
  std::swap(mode, document.mode);
  std::swap(color_table, document.color_table);

  for (LayerGeometrySnapshot& s : layers) {
    Layer* layer = document.layers.find(s.layer_id);
    // A layer no longer in the tree is passed over, and its snapshot stays as it was.
    if (layer == nullptr) continue;
    if (layer->is_pixel()) {
      auto& pixels = static_cast<PixelLayer&>(*layer);
      // Bounds trade even for layers outside the scope: a layer that was only moved goes back
      // without any copy of its planes.
      std::swap(pixels.bounds, s.bounds);
      if (s.planes_held) {
        s.copies.exchange_with(pixels, document.depth);
        // The trade can bring in 8-bit planes that merely repeat the twins; dropping them keeps
        // the record to the twins alone.
        s.copies.drop_derived_proxies();
      }
    }
    if (s.has_mask && layer->mask) {
      std::swap(layer->mask->bounds, s.mask_bounds);
      if (s.mask_held) std::swap(layer->mask->plane, s.mask_plane);
    }
  }

  // With 3 planes held and 2 channels in the document, only positions 0 and 1 trade. Channels
  // outside the scope leave the vector empty, so nothing trades.
  const std::size_t shared = std::min(channels.size(), document.alpha_channels.size());
  for (std::size_t i = 0; i < shared; ++i) std::swap(document.alpha_channels[i].plane, channels[i]);

  // When the selection was not captured these fields hold defaults, and trading them would wipe
  // the document's selection.
  if (selection_held) {
    std::swap(selection_bounds, document.selection.bounds);
    std::swap(selection_mask, document.selection.mask);
    std::swap(selection_hidden, document.selection.hidden);
  }
  // The planes just received may differ in size from those given away.
  recount();
}

void DocumentGeometryChange::dirty_rects(DirtyList& out) const {
  out.push_back({0, unite(IRect{0, 0, rows, cols}, previous_extent)});
}

bool DocumentGeometryChange::spill(SpillSink& sink) {
  if (spilled || payload <= sizeof(DocumentGeometryChange)) return false;
  const auto shape = record_shape(*this);
  if (!spill_write_block(sink, shape.data(), shape.size())) return false;
  // For each layer the order is shape, proxies, mask, twins. unspill reads in the same order, so
  // the two must change together.
  for (const LayerGeometrySnapshot& s : layers) {
    const auto snapshot = snapshot_shape(s);
    if (!spill_write_block(sink, snapshot.data(), snapshot.size()) || !s.copies.write_proxies(sink)) return false;
    if (s.has_mask && s.mask_held && !spill_write_plane8(sink, s.mask_plane)) return false;
    if (!s.copies.write_twins(sink)) return false;
  }
  for (const Plane8& channel : channels)
    if (!spill_write_plane8(sink, channel)) return false;
  if (selection_mask && !spill_write_plane8(sink, *selection_mask)) return false;

  // Nothing is released until every write has succeeded, so a failure above returns with all
  // planes still in memory.
  for (LayerGeometrySnapshot& s : layers) {
    s.copies.release();
    s.mask_plane.reset();
  }
  for (Plane8& channel : channels) channel.reset();
  // Resets the plane inside the optional, not the optional itself. Likewise `channels` keeps its
  // length, so record_shape gives unspill the same bytes that were written here.
  if (selection_mask) selection_mask->reset();
  spilled = true;
  recount();
  return true;
}

bool DocumentGeometryChange::unspill(SpillSource& source) {
  if (!spilled || !read_shape(source, record_shape(*this))) return false;
  struct Fresh {
    LayerPlaneCopies copies;
    Plane8 mask_plane;
  };
  // Everything is read into fresh storage, and the members change only after the last read
  // succeeds. A short or mismatched stream leaves the record marked as spilled.
  std::vector<Fresh> fresh(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const LayerGeometrySnapshot& s = layers[i];
    if (!read_shape(source, snapshot_shape(s)) || !s.copies.read_proxies(source, fresh[i].copies)) return false;
    if (s.has_mask && s.mask_held && !unspill_read_plane8(source, fresh[i].mask_plane)) return false;
    if (!s.copies.read_twins(source, fresh[i].copies)) return false;
  }
  std::vector<Plane8> fresh_channels(channels.size());
  for (Plane8& channel : fresh_channels)
    if (!unspill_read_plane8(source, channel)) return false;
  Plane8 fresh_selection;
  if (selection_mask && !unspill_read_plane8(source, fresh_selection)) return false;

  for (std::size_t i = 0; i < layers.size(); ++i) {
    layers[i].copies = std::move(fresh[i].copies);
    layers[i].mask_plane = std::move(fresh[i].mask_plane);
  }
  channels = std::move(fresh_channels);
  if (selection_mask) selection_mask = std::move(fresh_selection);
  spilled = false;
  recount();
  return true;
}

}  // namespace photodoc
