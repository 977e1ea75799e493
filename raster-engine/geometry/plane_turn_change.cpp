/*
 * Turns or mirrors a document's listed planes, forward or back, without storing pixels. run()
 * first gathers pointers to 8-bit and 16-bit planes into one list, so the later steps need not
 * care where a plane came from. Flips and half turns then rewrite each plane where it lies;
 * quarter turns take two passes, one making the results and one moving them in. The pointers stay
 * good because no container is resized in between.
 */
#include "raster-engine/geometry/plane_turn_change.h"

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/geometry_kernels.h"
#include "raster-engine/geometry/plane_turns.h"

namespace photodoc::geometry_ops {

namespace {

// One plane to move, by a turn of `tenths` (0: the flip) of either width.
struct MovedPlane {
  Plane8* narrow = nullptr;
  Plane16* deep = nullptr;

  // Just one of the two pointers is set; with narrow null, deep is used unchecked.
  bool has_data() const { return narrow ? narrow->has_data() : deep->has_data(); }
  // Flips and the half turn, in place.
  void move_in_place(std::int32_t tenths, int flip) const {
    // A half turn equals a mirror on both axes, so 1800 sets both flags whatever the flip.
    const bool horizontal = tenths == 1800 || flip == 1;
    const bool vertical = tenths == 1800 || flip == 2;
    if (narrow) fast::flip_in_place(fast::to_view(*narrow), horizontal, vertical);
    else fast::flip_in_place(fast::to_view(*deep), horizontal, vertical);
  }
};

}  // namespace

bool PlaneTurnChange::turns_cleanly(const PixelLayer& layer) {
  const bool no_twins = layer.deep_planes.empty() && !layer.deep_alpha;
  return no_twins || (layer.deep_planes_consistent() && layer.plane_cache_valid());
}

bool PlaneTurnChange::run(DivuzDocument& document, bool forward, std::string* error) {
  // Undoing 900 runs -900. A half turn is its own inverse, and so is a flip, whose 0 stays 0 when
  // negated.
  const std::int32_t tenths = forward || tenths_ == 1800 ? tenths_ : -tenths_;
  std::vector<MovedPlane> planes;
  std::vector<PixelLayer*> cached;  // layers whose plane cache follows their planes
  // Ids that are not found are passed over. List each id once: a duplicate would be flipped twice,
  // back to its start.
  for (std::uint64_t id : layers) {
    Layer* layer = document.layers.find(id);
    if (layer == nullptr || !layer->is_pixel()) continue;
    auto& pixels = static_cast<PixelLayer&>(*layer);
    if (pixels.deep_planes_consistent() && pixels.plane_cache_valid()) cached.push_back(&pixels);
    const bool twins = pixels.deep_planes_consistent();
    for (Plane8& plane : pixels.planes) planes.push_back({&plane, nullptr});
    if (pixels.alpha) planes.push_back({&*pixels.alpha, nullptr});
    if (twins) {
      for (Plane16& twin : pixels.deep_planes) planes.push_back({nullptr, &twin});
      if (pixels.deep_alpha) planes.push_back({nullptr, &*pixels.deep_alpha});
    }
  }
  for (std::uint64_t id : masks) {
    Layer* layer = document.layers.find(id);
    if (layer != nullptr && layer->mask) planes.push_back({&layer->mask->plane, nullptr});
  }
  // The count is capped by the channels present: 3 asked with 2 in the document moves 2.
  for (std::size_t i = 0; i < channels && i < document.alpha_channels.size(); ++i)
    planes.push_back({&document.alpha_channels[i].plane, nullptr});

  if (tenths == 1800 || tenths == 0) {
    for (const MovedPlane& plane : planes)
      if (plane.has_data()) plane.move_in_place(tenths, flip_);
    return true;
  }
  // Every quarter-turned plane is made before any replaces its source, so
  // running out of memory half way leaves the document as it was.
  std::vector<Plane8> narrow(planes.size());
  // Both vectors share the index of planes, so at least one of the two slots at each i stays
  // empty.
  std::vector<Plane16> deep(planes.size());
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const MovedPlane& plane = planes[i];
    if (!plane.has_data()) continue;
    const bool made = plane.narrow ? quarter_turned8(*plane.narrow, tenths, narrow[i], error)
                                   : quarter_turned16(*plane.deep, tenths, deep[i], error);
    if (!made) return false;
  }
  for (std::size_t i = 0; i < planes.size(); ++i) {
    if (!planes[i].has_data()) continue;
    if (planes[i].narrow) *planes[i].narrow = std::move(narrow[i]);
    else *planes[i].deep = std::move(deep[i]);
  }
  for (PixelLayer* layer : cached) layer->refresh_plane_cache();
  return true;
}

std::uint64_t PlaneTurnChange::payload_bytes() const {
  return sizeof(PlaneTurnChange) + (layers.size() + masks.size()) * sizeof(std::uint64_t);
}

void PlaneTurnChange::touched_layers(std::vector<std::uint64_t>& out) const {
  // Appends without clearing out; an id in both lists is added twice.
  out.insert(out.end(), layers.begin(), layers.end());
  out.insert(out.end(), masks.begin(), masks.end());
}

}  // namespace photodoc::geometry_ops
