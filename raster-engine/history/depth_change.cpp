/*
 * Switches a document between 8 and 16 bits per channel and makes the switch undoable. The command
 * captures a record, converts, and then hands the record to a PixelTx; capture has to come first
 * because it reads the twins as they are before the conversion. Going to 16 bits on redo makes
 * twins from the 8-bit planes, while undo back to 16 bits uses the kept copies, since the 8-bit
 * planes cannot give back the finer samples.
 */
#include "raster-engine/history/depth_change.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc {

namespace {

// Every pixel layer drops its twins and, for 16 bits, makes them afresh
// from its 8-bit planes.
void rebuild_twins(DivuzDocument& document, std::int32_t depth) {
  document.layers.for_each([depth](Layer& layer) {
    if (!layer.is_pixel()) return;
    auto& pixels = static_cast<PixelLayer&>(layer);
    pixels.drop_deep_planes();
    if (depth == 16) pixels.promote_to_deep();
  });
}

// Two bytes per sample: 1000 samples count as 2000 bytes, and a plane without data counts as 0.
std::uint64_t twin_bytes(const Plane16& plane) { return plane.has_data() ? plane.sample_count() * 2 : 0; }

}  // namespace

std::unique_ptr<DepthChange> DepthChange::capture_before(const DivuzDocument& document, std::int32_t new_depth) {
  std::unique_ptr<DepthChange> record(new DepthChange());
  DepthChange& r = *record;
  r.old_depth = document.depth;
  r.new_depth = new_depth;
  r.extent = {0, 0, document.height, document.width};
  r.complete = true;
  std::uint64_t bytes = 0;
  // Only twins hold samples that undo could not make again. From 8 bits the record stays without
  // planes and `complete` stays true.
  if (r.old_depth == 16) {
    document.layers.for_each([&](const Layer& layer) {
      if (!layer.is_pixel()) return;
      const auto& pixels = static_cast<const PixelLayer&>(layer);
      if (!pixels.has_deep_planes()) return;
      DeepSnapshot snapshot;
      snapshot.layer_id = layer.id;
      auto keep = [&](const Plane16& twin, Plane16& copy) {
        copy = twin.clone();
        if (copy.has_data()) bytes += twin_bytes(copy);
        // A twin with data whose clone has none is a failed copy; a twin that was empty to begin
        // with is not.
        if (twin.has_data() && !copy.has_data()) r.complete = false;
      };
      for (const Plane16& twin : pixels.deep_planes) keep(twin, snapshot.deep_planes.emplace_back());
      if (pixels.deep_alpha) keep(*pixels.deep_alpha, snapshot.deep_alpha.emplace());
      r.deep_snapshots.push_back(std::move(snapshot));
    });
  }
  r.payload = sizeof(DepthChange) + bytes;
  return record;
}

void DepthChange::restore_deep(DivuzDocument& document) const {
  for (const DeepSnapshot& snapshot : deep_snapshots) {
    Layer* layer = document.layers.find(snapshot.layer_id);
    if (layer == nullptr || !layer->is_pixel()) continue;
    auto& pixels = static_cast<PixelLayer&>(*layer);
    pixels.deep_planes.clear();
    // Cloned, not moved, so that undo after a later redo still finds the samples in the record.
    for (const Plane16& twin : snapshot.deep_planes) pixels.deep_planes.push_back(twin.clone());
    pixels.deep_alpha.reset();
    if (snapshot.deep_alpha) pixels.deep_alpha = snapshot.deep_alpha->clone();
    pixels.refresh_plane_cache();
  }
}

void DepthChange::apply(DivuzDocument& document) {
  document.depth = new_depth;
  rebuild_twins(document, new_depth);
}

void DepthChange::unapply(DivuzDocument& document) {
  document.depth = old_depth;
  if (old_depth == 16) {
    restore_deep(document);
  } else {
    rebuild_twins(document, 8);
  }
}

bool convert_bit_depth(DivuzDocument& document, History& history, std::int32_t depth, std::string* err) {
  if (depth != 8 && depth != 16) {
    set_error(err, "depth must be 8 or 16 bits per channel");
    return false;
  }
  // Tested before the open step, so asking for the depth the document already has succeeds even
  // while a step is open.
  if (document.depth == depth) return true;
  if (history.open) {
    set_error(err, "a History step is already open");
    return false;
  }
  std::unique_ptr<DepthChange> record = DepthChange::capture_before(document, depth);
  if (!record->complete) {
    set_error(err, "could not snapshot the document for undo");
    return false;
  }
  if (!convert_depth(document, depth)) {
    set_error(err, "the depth conversion failed (out of memory?)");
    return false;
  }
  // The transaction begins only after the conversion has succeeded, so the failures above leave no
  // step behind.
  PixelTx tx(history, document, depth == 16 ? "Convert to 16 Bits/Channel" : "Convert to 8 Bits/Channel");
  tx.add(std::move(record));
  tx.mark_dirty(0, {0, 0, document.height, document.width});
  tx.commit();
  return true;
}

}  // namespace photodoc
