/*
 * Splits the planes of the active layer into a filtered low part and the detail that remains, and
 * stacks the two in a new group. Both layers are built completely outside the document, from
 * 16-bit planes where the source has usable ones and from 8-bit planes otherwise. Only then are
 * ids taken and a transaction opened that inserts the group and activates the detail layer. The
 * source layer is only read.
 */
#include "raster-engine/layers/frequency_separation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/retouch_kernels.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc::layer_ops {

namespace {

constexpr const char* kLabel = "Frequency Separation";

// The radius also selects the filter: above 0 the median runs and sigma is ignored.
struct Split {
  std::int32_t median_radius = 0;  // 0: Gaussian
  double sigma = 0;
};

// Low then high of one plane; false with the kernel's sentence.
template <typename Plane, typename Sample>
bool split_plane(const Plane& source, Plane& low, Plane& high, const Split& s, std::string* error) {
  // Both targets must already have the size of the source, since the source's rows and columns
  // drive the filter and the split.
  const auto src = fast::to_view(source), lo = fast::to_view(low), hi = fast::to_view(high);
  const IRect all{0, 0, source.rows, source.cols};
  std::string message;
  bool ok = false;
  // The sample size picks the 8-bit or 16-bit kernels at compile time, so the planes and the
  // sample type must match.
  if constexpr (sizeof(Sample) == 1) {
    ok = s.median_radius > 0
             ? fast::rank_filter_u8(src, lo, all, s.median_radius, fast::RankShape::square, fast::RankStat::median,
                                    &message)
             : fast::gaussian_blur_impl<fast::View8, unsigned short>(src, lo, all, s.sigma, &message);
  } else {
    ok = s.median_radius > 0
             ? fast::rank_filter_u16(src, lo, all, s.median_radius, fast::RankShape::square, fast::RankStat::median,
                                     &message)
             : fast::gaussian_blur_impl<fast::View16, unsigned int>(src, lo, all, s.sigma, &message);
  }
  if (!ok) return refuse(error, message.empty() ? "Frequency Separation failed." : message);
  // Runs only once the low plane is complete, because the high plane is worked out from source and
  // low together. Each band covers its own rows, so bands do not write over each other.
  fast::parallel_bands(all, 0, [&](const IRect& band) {
    const auto rows = band.height();
    if constexpr (sizeof(Sample) == 1)
      fast::frequency_split(src.row(band.top), src.stride, lo.row(band.top), lo.stride, hi.row(band.top), hi.stride,
                            src.cols, rows);
    else
      fast::frequency_split16(src.row(band.top), src.stride, lo.row(band.top), lo.stride, hi.row(band.top), hi.stride,
                              src.cols, rows);
  });
  return true;
}

std::unique_ptr<PixelLayer> new_half(const char* name, LayerBlend blend) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  layer->blend = blend;
  return layer;
}

}  // namespace

std::uint64_t frequency_separation(DivuzDocument& document, History& history, double radius, std::int32_t method,
                                   std::string* error) {
  if (history.open) {
    set_error(error, "A History step is already open.");
    return 0;
  }
  if (!filters::mode_supports_filters(document.mode)) {
    set_error(error, "Frequency Separation is not available in Bitmap or Indexed Color mode.");
    return 0;
  }
  Layer* active = document.layers.find(document.active_layer);
  // No active layer and an active group both end up as null here and get the same answer as a
  // layer without pixels.
  auto* source = active != nullptr && active->is_pixel() ? static_cast<PixelLayer*>(active) : nullptr;
  if (source == nullptr || source->planes.empty() || source->bounds.empty()) {
    set_error(error, "The active layer has no pixels.");
    return 0;
  }
  // The finite test is needed because clamp would let NaN through. Infinity also becomes 1, not
  // 30.
  const double r = std::isfinite(radius) ? std::clamp(radius, 1.0, 30.0) : 1.0;
  Split split;
  // Rounding after the limit keeps the radius within 1..30, so it never falls to the 0 that means
  // Gaussian: 4.5 becomes 5, while the Gaussian would use 4.5 itself.
  if (method == 1)
    split.median_radius = static_cast<std::int32_t>(std::round(r));
  else
    split.sigma = r;

  auto low = new_half("Low", kBlendNormal);
  auto high = new_half("High", kBlendLinearLight);
  // A reference into the source layer, read again after the group is inserted, so that layer must
  // stay alive until the end.
  const IRect& bounds = source->bounds;
  const auto count = static_cast<std::int32_t>(source->planes.size());
  const bool with_alpha = source->alpha.has_value() && source->alpha->has_data();
  if (!low->allocate_planes(bounds, count, with_alpha, 0, 255) ||
      !high->allocate_planes(bounds, count, with_alpha, 0, 255)) {
    set_error(error, "Frequency Separation could not allocate its planes.");
    return 0;
  }
  // A 16-bit document can hold a layer whose 16-bit planes are absent or inconsistent. Such a
  // layer is split in 8 bits and its halves are promoted further down.
  const bool deep = document.depth == 16 && source->has_deep_planes() && source->deep_planes_consistent();
  for (std::int32_t k = 0; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!source->planes[i].has_data()) {
      set_error(error, "Frequency Separation could not allocate its planes.");
      return 0;
    }
    if (deep) {
      const Plane16& twin = source->deep_planes[i];
      Plane16 l = Plane16::allocate(twin.rows, twin.cols), h = Plane16::allocate(twin.rows, twin.cols);
      if (!l.has_data() || !h.has_data()) {
        set_error(error, "Frequency Separation could not allocate its planes.");
        return 0;
      }
      // split_plane has already written the sentence. Returning here simply drops both unfinished
      // layers, which the document does not know yet.
      if (!split_plane<Plane16, std::uint16_t>(twin, l, h, split, error)) return 0;
      low->deep_planes.push_back(std::move(l));
      high->deep_planes.push_back(std::move(h));
    } else if (!split_plane<Plane8, std::uint8_t>(source->planes[i], low->planes[i], high->planes[i], split, error)) {
      return 0;
    }
  }
  if (with_alpha) {
    // Transparency is copied, not filtered, so both halves keep the exact outline of the source.
    low->alpha = source->alpha->clone();
    high->alpha = source->alpha->clone();
    if (!low->alpha->has_data() || !high->alpha->has_data()) {
      set_error(error, "Frequency Separation could not allocate its layers.");
      return 0;
    }
  }
  if (document.depth == 16) {
    if (deep) {
      if (with_alpha && source->deep_alpha) {
        low->deep_alpha = source->deep_alpha->clone();
        high->deep_alpha = source->deep_alpha->clone();
      }
      // Plane coordinates, starting at 0, not the layer's place on the canvas. In the 16-bit case
      // the loop above filled only the 16-bit planes, so the 8-bit ones still have to be derived
      // from them.
      const IRect all{0, 0, bounds.height(), bounds.width()};
      low->proxy_from_deep(all);
      high->proxy_from_deep(all);
    } else if (!low->promote_to_deep() || !high->promote_to_deep()) {
      set_error(error, "Frequency Separation could not allocate its layers.");
      return 0;
    }
  }

  // Ids in the order Low, High, group.
  low->id = ++document.layers.last_id;
  high->id = ++document.layers.last_id;
  // Saved now because `high` is null once it has been moved into the group.
  const std::uint64_t high_id = high->id;
  auto group = std::make_unique<GroupLayer>();
  group->name = name_in_use(document, kLabel) ? unique_layer_name(document, kLabel) : kLabel;
  // Keeps the blending inside the group: High's Linear Light acts on Low alone and not on the
  // layers underneath.
  group->passThrough = false;
  // Low goes in first and so lies at the bottom, with High above it.
  group->children.push_back(std::move(low));
  group->children.push_back(std::move(high));
  const LayerStack::Location at = document.layers.locate(source->id);
  const std::uint64_t parent = at.parent != nullptr ? at.parent->id : 0;

  PixelTx tx(history, document, kLabel, error);
  if (!tx.is_open()) return 0;
  // One above the source among the same siblings: a source at index 2 puts the group at 3.
  const std::uint64_t group_id = insert_in_tx(tx, std::move(group), parent, at.index + 1);
  if (group_id == 0) {
    set_error(error, "Frequency Separation could not allocate its layers.");
    return 0;
  }
  activate_in_tx(tx, document, high_id);
  tx.deep_written = deep;
  tx.mark_dirty(0, bounds);
  tx.commit();
  return group_id;
}

}  // namespace photodoc::layer_ops
