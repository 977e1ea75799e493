/*
 * Copies, takes and trades a pixel layer's planes, both the 8-bit proxies and their 16-bit twins.
 * When each proxy can be recomputed from its twin, its storage may be left empty with
 * proxies_derived set, and exchange_with fills it again once the planes are on the layer. Plane
 * counts and the presence of alpha outlive the data, because the read calls take from them how
 * many planes to expect. Reads must therefore follow the writes in the same order, colour before
 * alpha.
 */
#include "raster-engine/history/layer_plane_copies.h"

#include <optional>
#include <utility>
#include <vector>

#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

std::uint64_t twin_size(const Plane16& plane) { return plane.has_data() ? plane.sample_count() * 2 : 0; }

// Every 8-bit plane, alpha included, is its twin narrowed sample for sample.
bool narrowed_twins(const std::vector<Plane8>& planes, const std::optional<Plane8>& alpha,
                    const std::vector<Plane16>& twins, const std::optional<Plane16>& twin_alpha) {
  // Without colour planes there is nothing to derive, so the answer is no. Requiring alpha on both
  // sides or neither is also what allows twin_alpha to be dereferenced below.
  if (planes.empty() || planes.size() != twins.size() || alpha.has_value() != twin_alpha.has_value()) return false;
  for (std::size_t i = 0; i < planes.size(); ++i)
    if (planes[i].channels != 1 || !proxy_matches_twin(planes[i], twins[i])) return false;
  return !alpha || (alpha->channels == 1 && proxy_matches_twin(*alpha, *twin_alpha));
}

}  // namespace

bool copy_deep_planes(const PixelLayer& layer, std::vector<Plane16>& planes, std::optional<Plane16>& alpha) {
  planes.clear();
  alpha.reset();
  // True here means nothing failed, not that twins were copied; a caller that needs them has to
  // look at the count.
  if (!layer.deep_planes_consistent() || !layer.plane_cache_valid()) return true;
  for (const Plane16& twin : layer.deep_planes) {
    planes.push_back(twin.clone());
    // A clone without data is taken as a failed copy. The twins copied so far go too, so the
    // caller gets the whole set or none.
    if (!planes.back().has_data()) {
      planes.clear();
      return false;
    }
  }
  if (layer.deep_alpha && layer.deep_alpha->has_data()) {
    alpha = layer.deep_alpha->clone();
    if (!alpha->has_data()) {
      planes.clear();
      alpha.reset();
      return false;
    }
  }
  return true;
}

bool LayerPlaneCopies::copy_from(const PixelLayer& layer) {
  bool complete = true;
  planes.clear();
  for (const Plane8& plane : layer.planes) {
    planes.push_back(plane.clone());
    // Only a plane that had data can fail; an empty one gives an empty clone and still counts as
    // complete. The loop goes on after a failure, which keeps the plane count equal to the
    // layer's.
    complete = complete && (planes.back().has_data() || !plane.has_data());
  }
  alpha.reset();
  if (layer.alpha) {
    alpha = layer.alpha->clone();
    complete = complete && (alpha->has_data() || !layer.alpha->has_data());
  }
  // The twins come first in this expression so that they are copied even when an 8-bit copy has
  // already failed.
  return copy_deep_planes(layer, deep_planes, deep_alpha) && complete;
}

bool LayerPlaneCopies::copy_twins_alone_from(const PixelLayer& layer) {
  const bool twins_usable = layer.deep_planes_consistent() && layer.plane_cache_valid();
  if (!twins_usable || !narrowed_twins(layer.planes, layer.alpha, layer.deep_planes, layer.deep_alpha))
    return copy_from(layer);
  // The count is compared because copy_deep_planes can also return true with nothing copied, and
  // dropping the proxies then would leave no pixels at all.
  if (!copy_deep_planes(layer, deep_planes, deep_alpha) || deep_planes.size() != layer.planes.size())
    return copy_from(layer);
  // Empty 8-bit planes keep the count and the presence of alpha.
  planes.clear();
  planes.resize(layer.planes.size());
  alpha.reset();
  if (layer.alpha) alpha.emplace();
  proxies_derived = true;
  return true;
}

bool LayerPlaneCopies::take_from(PixelLayer& layer) {
  const bool twins_usable = layer.deep_planes_consistent() && layer.plane_cache_valid();
  const bool derived = twins_usable && narrowed_twins(layer.planes, layer.alpha, layer.deep_planes, layer.deep_alpha);
  const bool no_twins = layer.deep_planes.empty() && !layer.deep_alpha;
  // Decided before the first swap. Twins that do not narrow to the proxies are refused, as the
  // proxies could not be remade from them.
  if (!derived && !no_twins) return false;
  planes.clear();
  // Clearing first means the swap hands the layer an empty list, and the pixels change owner
  // without being copied.
  planes.swap(layer.planes);
  alpha.reset();
  alpha.swap(layer.alpha);
  deep_planes.clear();
  deep_planes.swap(layer.deep_planes);
  deep_alpha.reset();
  deep_alpha.swap(layer.deep_alpha);
  proxies_derived = derived;
  if (derived) {
    // Each plane is emptied but stays in the list, so the count still tells exchange_with how many
    // to remake.
    for (Plane8& plane : planes) plane.reset();
    if (alpha) alpha->reset();
  }
  return true;
}

void LayerPlaneCopies::drop_derived_proxies() {
  // Planes already emptied are not compared with their twins again.
  if (proxies_derived || !narrowed_twins(planes, alpha, deep_planes, deep_alpha)) return;
  for (Plane8& plane : planes) plane.reset();
  if (alpha) alpha->reset();
  proxies_derived = true;
}

bool LayerPlaneCopies::exchange_with(PixelLayer& layer, std::int32_t document_depth) {
  std::swap(layer.planes, planes);
  std::swap(layer.alpha, alpha);
  std::swap(layer.deep_planes, deep_planes);
  std::swap(layer.deep_alpha, deep_alpha);
  // What the copies hold now came from the layer whole.
  bool remade = true;
  if (proxies_derived) {
    // Cleared before the remake, because the flag describes the copies and these now hold the
    // layer's former planes, not the emptied ones.
    proxies_derived = false;
    // The call stands to the left of the && so that one failed plane does not keep the later ones
    // from being remade.
    for (std::size_t i = 0; i < layer.planes.size() && i < layer.deep_planes.size(); ++i)
      remade = proxy_from_twin(layer.deep_planes[i], layer.planes[i]) && remade;
    if (layer.alpha && layer.deep_alpha) remade = proxy_from_twin(*layer.deep_alpha, *layer.alpha) && remade;
  }
  // A layer left without a remade copy keeps its twins rather than losing
  // them to a rebuild from nothing.
  if (document_depth != 16 || !remade) return remade;
  // Twins that came along and fit need only a current plane cache. Otherwise, as when 8-bit copies
  // without twins return to a 16-bit document, the old twins are dropped before new ones are made.
  if (layer.deep_planes_consistent()) {
    layer.refresh_plane_cache();
  } else {
    layer.drop_deep_planes();
    layer.promote_to_deep();
  }
  return remade;
}

std::uint64_t LayerPlaneCopies::proxy_bytes() const {
  std::uint64_t bytes = 0;
  for (const Plane8& plane : planes) bytes += plane.byte_size();
  if (alpha) bytes += alpha->byte_size();
  return bytes;
}

std::uint64_t LayerPlaneCopies::twin_bytes() const {
  std::uint64_t bytes = 0;
  for (const Plane16& plane : deep_planes) bytes += twin_size(plane);
  if (deep_alpha) bytes += twin_size(*deep_alpha);
  return bytes;
}

// Storage is reset but no list is shortened: three colour planes and an alpha stay as three empty
// planes and an empty alpha, so read_proxies later asks for four.
void LayerPlaneCopies::release() {
  for (Plane8& plane : planes) plane.reset();
  if (alpha) alpha->reset();
  for (Plane16& plane : deep_planes) plane.reset();
  if (deep_alpha) deep_alpha->reset();
}

// Stops at the first failure, when earlier planes may already be in the sink, so the caller must
// not count the block as written.
bool LayerPlaneCopies::write_proxies(SpillSink& sink) const {
  for (const Plane8& plane : planes)
    if (!spill_write_plane8(sink, plane)) return false;
  return !alpha || spill_write_plane8(sink, *alpha);
}

bool LayerPlaneCopies::write_twins(SpillSink& sink) const {
  for (const Plane16& plane : deep_planes)
    if (!spill_write_plane16(sink, plane)) return false;
  return !deep_alpha || spill_write_plane16(sink, *deep_alpha);
}

bool LayerPlaneCopies::read_proxies(SpillSource& source, LayerPlaneCopies& out) const {
  // The flag goes along with the shape; without it exchange_with would hand the layer empty planes
  // and not remake them.
  out.proxies_derived = proxies_derived;
  out.planes.resize(planes.size());
  for (Plane8& plane : out.planes)
    if (!unspill_read_plane8(source, plane)) return false;
  out.alpha.reset();
  if (alpha) {
    out.alpha.emplace();
    if (!unspill_read_plane8(source, *out.alpha)) return false;
  }
  return true;
}

bool LayerPlaneCopies::read_twins(SpillSource& source, LayerPlaneCopies& out) const {
  out.deep_planes.resize(deep_planes.size());
  for (Plane16& plane : out.deep_planes)
    if (!unspill_read_plane16(source, plane)) return false;
  out.deep_alpha.reset();
  if (deep_alpha) {
    out.deep_alpha.emplace();
    if (!unspill_read_plane16(source, *out.deep_alpha)) return false;
  }
  return true;
}

}  // namespace photodoc
