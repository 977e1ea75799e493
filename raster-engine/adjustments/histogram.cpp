/*
 * Counts how many pixels of a layer fall on each of 256 levels, optionally under the selection,
 * and derives the statistics from the result. Requests by layer id pass through count_histogram to
 * count_layer_histogram, which calls layer_histogram for the raw 64-bit counts, clips them into
 * the record's 32-bit bins and then fills in the statistics. The document's mode decides the
 * counting: RGB may combine three planes, Indexed maps index counts through the colour table, and
 * the others count a single plane.
 */
#include "raster-engine/adjustments/histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/adjustments/plane_histograms.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc::pixel_ops {

namespace {

// Points at the region's first pixel; the region must lie within the layer's bounds, or the
// offsets leave the plane.
const std::uint8_t* plane_at(const Plane8& plane, const PixelLayer& layer, const IRect& region) {
  return plane.row(region.top - layer.bounds.top) + (region.left - layer.bounds.left);
}

}  // namespace

// Zeroes the counts before any test, so they are defined on each return. False means no planes or
// a channel past the last; a selection that misses the layer returns true with `empty` set.
bool layer_histogram(const DivuzDocument& document, const PixelLayer& layer, std::int32_t channel, bool composite,
                     bool selection_only, std::uint64_t* counts, bool* empty) {
  std::fill_n(counts, 256, 0);
  *empty = false;
  const auto planes = static_cast<std::int32_t>(layer.planes.size());
  if (planes == 0 || channel >= planes) return false;

  const Selection& selection = document.selection;
  IRect region = layer.bounds;
  // A null mask leaves the region alone to limit the count, which covers both no selection and a
  // plain rectangular one.
  const std::uint8_t* mask = nullptr;
  std::int64_t mask_stride = 0;
  if (selection_only && !selection.bounds.empty()) {
    region = intersect(region, selection.bounds);
    if (region.empty()) {
      *empty = true;
      return true;
    }
    if (selection_has_mask(selection)) {
      mask = selection_mask_at(selection, region.top, region.left);
      mask_stride = selection.mask->stride;
    }
  }
  const int rows = region.height();
  const int cols = region.width();

  if (channel < 0 && document.mode == Mode::RGB && planes >= 3) {
    const Plane8* p = layer.planes.data();
    if (composite) {
      // One stride, that of plane 0, serves all three planes here, so they must share the same row
      // layout.
      fast::histogram_luma(plane_at(p[0], layer, region), plane_at(p[1], layer, region), plane_at(p[2], layer, region),
                           p[0].stride, rows, cols, mask, mask_stride, counts, nullptr, 0);
      return true;
    }
    // Each plane is counted into its own array and then added, so a layer of 100 unmasked pixels
    // yields a sum of 300.
    std::uint64_t one[256];
    for (int c = 0; c < 3; ++c) {
      fast::histogram_plane(plane_at(p[c], layer, region), p[c].stride, rows, cols, mask, mask_stride, one, 0);
      for (int i = 0; i < 256; ++i) counts[i] += one[i];
    }
    return true;
  }

  // A negative channel that was not handled above falls back to plane 0, as for a CMYK layer.
  const Plane8& plane = layer.planes[static_cast<std::size_t>(std::max(channel, 0))];
  if (document.mode != Mode::Indexed) {
    fast::histogram_plane(plane_at(plane, layer, region), plane.stride, rows, cols, mask, mask_stride, counts, 0);
    return true;
  }
  // Counting indices first means the colour table is read at most once per index, not once per
  // pixel.
  std::uint64_t indices[256];
  fast::histogram_plane(plane_at(plane, layer, region), plane.stride, rows, cols, mask, mask_stride, indices, 0);
  const ColorTable& table = document.color_table;
  for (int k = 0; k < 256; ++k) {
    if (indices[k] == 0) continue;
    if (composite) {
      // Several indices can share a level, hence the addition. If 40 pixels use an index coloured
      // 200, 10, 10, the branch below adds 40 to level 200 and 80 to level 10.
      counts[color::byte_luminance(table.r[k], table.g[k], table.b[k])] += indices[k];
    } else {
      counts[table.r[k]] += indices[k];
      counts[table.g[k]] += indices[k];
      counts[table.b[k]] += indices[k];
    }
  }
  return true;
}

bool histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel, bool selection_only,
               Histogram* out) {
  // Asks for the composite, so a negative channel gives luminance in RGB and Indexed, where
  // Equalize gets the channel sum.
  return count_histogram(document, layer_id, channel, true, selection_only, out);
}

bool count_histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel, bool composite,
                     bool selection_only, Histogram* out) {
  const PixelLayer* layer = resolve_pixel_layer(document, layer_id);
  if (layer == nullptr) {
    *out = Histogram{};
    return false;
  }
  return count_layer_histogram(document, *layer, channel, composite, selection_only, out);
}

bool count_layer_histogram(const DivuzDocument& document, const PixelLayer& layer, std::int32_t channel,
                           bool composite, bool selection_only, Histogram* out) {
  *out = Histogram{};
  if (channel >= static_cast<std::int32_t>(layer.planes.size())) return false;
  const Selection& selection = document.selection;
  if (selection_only && !selection.bounds.empty() && intersect(selection.bounds, layer.bounds).empty()) return true;
  // The Indexed branch of layer_histogram looks at `composite` but not at the channel, so a
  // request for a specific channel has to clear the flag here.
  composite = composite && channel < 0 &&
              ((document.mode == Mode::RGB && layer.planes.size() >= 3) || document.mode == Mode::Indexed);
  std::uint64_t counts[256];
  bool empty = false;
  if (!layer_histogram(document, layer, channel, composite, selection_only, counts, &empty)) return false;
  if (empty) return true;
  // Counts above 4294967295 are held at that value instead of wrapping round to a small number.
  for (int i = 0; i < 256; ++i)
    out->bins[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(counts[i], std::numeric_limits<std::uint32_t>::max()));
  fill_histogram_stats(out);
  return true;
}

// Works from the bins already in the record, so the statistics agree with the clipped values
// stored there. The moments come first because the median needs their total.
void fill_histogram_stats(Histogram* out) {
  std::uint64_t counts[256];
  std::copy(out->bins, out->bins + 256, counts);
  const HistogramMoments m = histogram_moments(counts);
  out->total = m.total;
  out->mean = m.mean();
  out->median = histogram_median(counts, m.total);
  out->deviation = std::sqrt(m.sample_variance());
}

}  // namespace photodoc::pixel_ops
