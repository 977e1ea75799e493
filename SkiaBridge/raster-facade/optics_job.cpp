/*
 * Turns layers or the composite into float planes of 0..1, measures them, and edits the document
 * from the result: it levels a tilt, shifts layers onto the first one, or blends frames by
 * sharpness into a new layer. The file-local helpers fill rows and planes, the window functions
 * allocate and fill an OpticsPlane, and optics_align_pair builds on those for both autoAlign and
 * focusStack. The OpticsJob methods that edit measure and check first, then clear the tonal
 * preview, then change the document, so a refusal before that point leaves the document as it was.
 * A failure puts a sentence in the caller's error string and returns false, -1 or 0.
 */
#include "SkiaBridge/raster-facade/optics_job.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <optional>

#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "platform/numbers.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/focus_stack_blend.h"
#include "raster-engine/filters/optics_kernels.h"
#include "raster-engine/geometry/orientation.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_moves.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/new_layers.h"

namespace skiabridge {

namespace {

namespace fast = photodoc::fast;

// Passed to parallel_for with the row loops. layer_gray_reduced passes a quarter of it, because
// each of its output rows costs `factor` source rows.
constexpr int kOpticsBandRows = 32;

// Lets a failing caller set the message and return in one statement. `error` may be null; T is
// named explicitly where the literal's own type is not the method's return type.
template <typename T>
T optics_refuse(std::string* error, const std::string& sentence, T result) {
  if (error) *error = sentence;
  return result;
}

// Disjoint inputs give an inverted rectangle, not a zero one: rows 0..10 and 20..30 yield top 20,
// bottom 10. Test empty() before using the result as a range.
photodoc::IRect intersect_rects(const photodoc::IRect& a, const photodoc::IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}

// IRect lists top, left, bottom, right, so dy goes into the first and third fields.
photodoc::IRect moved_rect(const photodoc::IRect& r, std::int32_t dx, std::int32_t dy) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

// The three tests must hold together before the 16-bit planes are read; otherwise channel_twin
// returns null and readers fall back to the 8-bit planes.
bool layer_twins_current(const photodoc::PixelLayer& layer) {
  return layer.has_deep_planes() && layer.deep_planes_consistent() && layer.plane_cache_valid();
}

// Row y of `rect` of one channel as if the layer were moved by (dx, dy),
// extended by its edge pixels, 0..1; `twin` is the channel's current 16-bit
// twin or none.
void channel_row(const photodoc::Plane8& plane, const photodoc::Plane16* twin, const photodoc::IRect& bounds,
                 const photodoc::IRect& rect, std::int32_t dx, std::int32_t dy, std::int32_t y, float* o) {
  const std::int32_t W = rect.width();
  // Undoes the move to find the source row: with rect.top 0, dy 5 and bounds.top 10, row 20 reads
  // layer row 5. Rows above or below the layer clamp to its edge row, which needs plane.rows to be
  // at least 1.
  const std::int32_t r = std::clamp(rect.top + y - dy - bounds.top, 0, plane.rows - 1);
  // Layer column under window column 0, negative when the window starts left of the layer. With c0
  // = -3, 10 columns and W = 20, first is 3 and last is 13: columns 0..2 repeat the left edge
  // pixel and 13..19 the right one.
  const std::int32_t c0 = rect.left - dx - bounds.left;
  // Columns [first, last) of the window lie on the layer and need no clamping.
  const std::int32_t first = std::clamp(-c0, 0, W), last = std::clamp(plane.cols - c0, first, W);
  // Generic over the sample type, so 8-bit and 16-bit rows share the same edge handling.
  auto convert = [&](const auto* row, float scale) {
    for (std::int32_t x = 0; x < first; ++x) o[x] = row[std::clamp(c0 + x, 0, plane.cols - 1)] * scale;
    for (std::int32_t x = first; x < last; ++x) o[x] = row[c0 + x] * scale;
    for (std::int32_t x = last; x < W; ++x) o[x] = row[std::clamp(c0 + x, 0, plane.cols - 1)] * scale;
  };
  // Each depth is divided by its own maximum, so callers get the same 0..1 range whichever plane
  // was read.
  if (twin != nullptr) {
    convert(twin->row(r), 1.0f / 65535.0f);
  } else {
    convert(plane.row(r), 1.0f / 255.0f);
  }
}

// Guards the clamps in channel_row, whose upper limits rows - 1 and cols - 1 must not fall below
// zero. Check this before channel_twin too, since that one indexes without a range test.
bool channel_readable(const photodoc::PixelLayer& layer, std::int32_t channel) {
  if (channel < 0 || channel >= static_cast<std::int32_t>(layer.planes.size())) return false;
  const photodoc::Plane8& plane = layer.planes[static_cast<std::size_t>(channel)];
  return plane.has_data() && plane.rows >= 1 && plane.cols >= 1;
}

const photodoc::Plane16* channel_twin(const photodoc::PixelLayer& layer, std::int32_t channel) {
  return layer_twins_current(layer) ? &layer.deep_planes[static_cast<std::size_t>(channel)] : nullptr;
}

// layer_channel_window into a plane of rect's size.
bool layer_channel_into(const photodoc::PixelLayer& layer, std::int32_t channel, const photodoc::IRect& rect,
                        std::int32_t dx, std::int32_t dy, const fast::PlaneF& out) {
  // The plane must already have rect's size, because nothing is allocated here. That lets
  // focusStack write straight into the blend's own input plane.
  if (!channel_readable(layer, channel) || out.width != rect.width() || out.height != rect.height()) return false;
  const photodoc::Plane8& plane = layer.planes[static_cast<std::size_t>(channel)];
  const photodoc::Plane16* twin = channel_twin(layer, channel);
  // Each output row depends on its own y and the unchanged layer, so bands can be filled in
  // parallel without locking.
  platform::parallel_for(0, out.height, [&](int first, int last) {
    for (int y = first; y < last; ++y) channel_row(plane, twin, layer.bounds, rect, dx, dy, y, out.row(y));
  }, kOpticsBandRows);
  return true;
}

// Mean of the channels read as layer_channel_window reads them, into a plane
// of rect's size.
bool layer_mean_into(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, std::int32_t dx,
                     std::int32_t dy, const fast::PlaneF& out) {
  const auto channels = static_cast<std::int32_t>(layer.planes.size());
  if (channels < 1 || out.width != rect.width() || out.height != rect.height()) return false;
  // The channels are checked before the first write, so a refusal leaves `out` untouched.
  for (std::int32_t c = 0; c < channels; ++c)
    if (!channel_readable(layer, c)) return false;
  const float scale = 1.0f / static_cast<float>(channels);
  const std::int32_t W = out.width;
  platform::parallel_for(0, out.height, [&](int first, int last) {
    // A scratch row per band, since bands may run at the same time and must not share it.
    std::vector<float> one(static_cast<std::size_t>(W));
    for (int y = first; y < last; ++y) {
      float* o = out.row(y);
      // Channel 0 is written directly into the output, which initialises the row; the later
      // channels are added to it, and the division by the channel count comes last.
      channel_row(layer.planes[0], channel_twin(layer, 0), layer.bounds, rect, dx, dy, y, o);
      for (std::int32_t c = 1; c < channels; ++c) {
        channel_row(layer.planes[static_cast<std::size_t>(c)], channel_twin(layer, c), layer.bounds, rect, dx, dy, y,
                    one.data());
        for (std::int32_t x = 0; x < W; ++x) o[x] += one[static_cast<std::size_t>(x)];
      }
      for (std::int32_t x = 0; x < W; ++x) o[x] *= scale;
    }
  }, kOpticsBandRows);
  return true;
}

// Allocates `out` and fills it with the channel mean, extending the layer by its edge pixels where
// the moved layer does not reach. layer_gray_window fills such places with a flat value instead.
bool layer_mean_window(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, std::int32_t dx,
                       std::int32_t dy, OpticsPlane& out) {
  return out.allocate(rect.width(), rect.height()) && layer_mean_into(layer, rect, dx, dy, out.plane());
}

// What layer_gray_window reads outside the layer: the mean of what it reads
// inside, summed in the same order; 0.5 when nothing is inside.
float gray_fill(const photodoc::PixelLayer& layer, const photodoc::IRect& overlap, float scale) {
  // Also keeps the division below from running with a zero count.
  if (overlap.empty()) return 0.5f;
  double sum = 0;
  for (std::int32_t y = overlap.top; y < overlap.bottom; ++y)
    for (std::int32_t x = overlap.left; x < overlap.right; ++x) {
      unsigned total = 0;
      for (const photodoc::Plane8& p : layer.planes) total += p.row(y - layer.bounds.top)[x - layer.bounds.left];
      sum += static_cast<float>(total) * scale;
    }
  // Multiplied as doubles, since a 50,000 × 50,000 overlap has 2.5 billion pixels, more than a
  // 32-bit integer holds.
  const double count = static_cast<double>(overlap.width()) * static_cast<double>(overlap.height());
  return static_cast<float>(sum / count);
}

// Columns [0, count) of row y of layer_gray_window's plane.
void gray_row(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, const photodoc::IRect& overlap,
              float scale, float fill, std::int32_t y, std::int32_t count, float* o) {
  const std::int32_t docY = rect.top + y;
  const bool rowInside = !overlap.empty() && docY >= overlap.top && docY < overlap.bottom;
  // For a row outside the overlap both limits become `count`, so the first fill covers the whole
  // row and the last one nothing. With rect.left 0, an overlap of columns 3..13 and a count of 20,
  // columns 0..2 and 13..19 get the fill and 3..12 get pixels.
  const std::int32_t first = rowInside ? std::clamp(overlap.left - rect.left, 0, count) : count;
  const std::int32_t last = rowInside ? std::clamp(overlap.right - rect.left, first, count) : count;
  std::fill(o, o + first, fill);
  if (first < last) {
    // c0 may be negative, but x starts at `first`, where c0 + x is already a column of the layer.
    const std::int32_t r = docY - layer.bounds.top, c0 = rect.left - layer.bounds.left;
    // Sums of a few bytes are whole numbers a float holds exactly.
    std::fill(o + first, o + last, 0.0f);
    for (const photodoc::Plane8& p : layer.planes) {
      const std::uint8_t* row = p.row(r);
      for (std::int32_t x = first; x < last; ++x) o[x] += static_cast<float>(row[c0 + x]);
    }
    for (std::int32_t x = first; x < last; ++x) o[x] *= scale;
  }
  std::fill(o + last, o + count, fill);
}

// The gray readers use the 8-bit planes even on 16-bit layers, so these are the planes that need
// data.
bool gray_readable(const photodoc::PixelLayer& layer, const photodoc::IRect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0 || layer.planes.empty()) return false;
  for (const photodoc::Plane8& p : layer.planes)
    if (!p.has_data()) return false;
  return true;
}

}  // namespace

bool OpticsPlane::allocate(std::int32_t w, std::int32_t h) {
  // Emptied before any check, so after a failure the plane is 0 × 0 and holds no stale pixels. The
  // size is set again once the memory is there.
  pixels.clear();
  width = height = 0;
  if (w <= 0 || h <= 0) return false;
  try {
    // Widened before the multiplication, so a large area does not overflow 32 bits.
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool layer_gray_window(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, OpticsPlane& out) {
  if (!gray_readable(layer, rect) || !out.allocate(rect.width(), rect.height())) return false;
  // The overlap stays in document coordinates; gray_fill and gray_row subtract the layer's origin
  // themselves.
  const photodoc::IRect overlap = intersect_rects(rect, layer.bounds);
  // One factor for both averaging and normalising: three channels at 255 sum to 765, and 765 × 1 /
  // (3 × 255) is 1.
  const float scale = 1.0f / (static_cast<float>(layer.planes.size()) * 255.0f);
  // Worked out once before the bands start, then only read by them.
  const float fill = gray_fill(layer, overlap, scale);
  platform::parallel_for(0, out.height, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      gray_row(layer, rect, overlap, scale, fill, y, out.width, out.pixels.data() + static_cast<std::size_t>(y) * out.width);
  }, kOpticsBandRows);
  return true;
}

bool layer_channel_window(const photodoc::PixelLayer& layer, std::int32_t channel, const photodoc::IRect& rect,
                          std::int32_t dx, std::int32_t dy, OpticsPlane& out) {
  if (!channel_readable(layer, channel) || rect.width() <= 0 || rect.height() <= 0) return false;
  return out.allocate(rect.width(), rect.height()) && layer_channel_into(layer, channel, rect, dx, dy, out.plane());
}

// Averages factor × factor blocks of the gray window while holding one source row per band, so the
// full-size plane never exists in memory. A factor of 1 is the plain window.
bool layer_gray_reduced(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, std::int32_t factor,
                        OpticsPlane& out) {
  if (factor == 1) return layer_gray_window(layer, rect, out);
  if (!gray_readable(layer, rect) || factor < 1) return false;
  // Integer division drops what does not fill a block: 4003 columns at factor 4 give 1000, and the
  // last 3 columns are not read.
  const std::int32_t w = rect.width() / factor, h = rect.height() / factor;
  // A reduced plane needs at least 4 pixels each way; anything smaller is refused.
  if (w <= 3 || h <= 3 || !out.allocate(w, h)) return false;
  const photodoc::IRect overlap = intersect_rects(rect, layer.bounds);
  const float scale = 1.0f / (static_cast<float>(layer.planes.size()) * 255.0f);
  const float fill = gray_fill(layer, overlap, scale);
  const double inv = 1.0 / (static_cast<double>(factor) * factor);
  // The source columns that fall into whole blocks, so gray_row is asked for these rather than the
  // full rectangle width.
  const std::int32_t span = w * factor;
  platform::parallel_for(0, h, [&](int first, int last) {
    std::vector<float> row(static_cast<std::size_t>(span));
    std::vector<double> sums(static_cast<std::size_t>(w));
    for (int y = first; y < last; ++y) {
      // The sums gather `factor` source rows for one output row, so they start from zero for each
      // output row.
      std::fill(sums.begin(), sums.end(), 0.0);
      for (std::int32_t j = 0; j < factor; ++j) {
        // Source rows count from the top of `rect`: at factor 4, output row 2 adds up rows 8 to
        // 11.
        gray_row(layer, rect, overlap, scale, fill, y * factor + j, span, row.data());
        for (std::int32_t x = 0; x < w; ++x)
          for (std::int32_t i = 0; i < factor; ++i) sums[static_cast<std::size_t>(x)] += row[static_cast<std::size_t>(x * factor + i)];
      }
      float* o = out.pixels.data() + static_cast<std::size_t>(y) * w;
      for (std::int32_t x = 0; x < w; ++x) o[x] = static_cast<float>(sums[static_cast<std::size_t>(x)] * inv);
    }
  }, kOpticsBandRows / 4);
  return true;
}

// The block average of layer_gray_reduced for a plane already in memory, with the same dropped
// remainder and 4-pixel minimum. Factor 1 makes a plain copy and has no minimum beyond a valid
// view.
bool box_reduce(const fast::ConstPlaneF& view, std::int32_t factor, OpticsPlane& out) {
  if (!view.valid() || factor < 1) return false;
  if (factor == 1) {
    if (!out.allocate(view.width, view.height)) return false;
    for (std::int32_t y = 0; y < view.height; ++y)
      std::copy(view.row(y), view.row(y) + view.width, out.pixels.data() + static_cast<std::size_t>(y) * view.width);
    return true;
  }
  const std::int32_t w = view.width / factor, h = view.height / factor;
  if (w <= 3 || h <= 3 || !out.allocate(w, h)) return false;
  const double inv = 1.0 / (static_cast<double>(factor) * factor);
  platform::parallel_for(0, h, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      float* o = out.pixels.data() + static_cast<std::size_t>(y) * w;
      for (std::int32_t x = 0; x < w; ++x) {
        double sum = 0;
        for (std::int32_t j = 0; j < factor; ++j) {
          const float* row = view.row(y * factor + j) + static_cast<std::ptrdiff_t>(x) * factor;
          for (std::int32_t i = 0; i < factor; ++i) sum += row[i];
        }
        o[x] = static_cast<float>(sum * inv);
      }
    }
  }, kOpticsBandRows);
  return true;
}

// Measures how far `moving` must shift to lie on `reference`, first on reduced planes and then at
// full size. False means a plane could not be made or the coarse estimate failed; no match is
// still true, with a zero shift, so callers must look at dx and dy.
bool optics_align_pair(const photodoc::PixelLayer& reference, const photodoc::PixelLayer& moving,
                       const photodoc::IRect& area, std::int32_t* dx, std::int32_t* dy, double* ratio,
                       double maxShift, double minRatio) {
  *dx = *dy = 0;
  *ratio = 0;
  const std::int32_t longest = std::max(area.width(), area.height());
  // Rounds up so the longer side ends at 1024 or less: 1025 gives 2, and 4000 gives 5023 / 1024 =
  // 4, a side of 1000.
  const std::int32_t f = longest > 1024 ? (longest + 1023) / 1024 : 1;
  OpticsPlane refSmall, movSmall;
  if (!layer_gray_reduced(reference, area, f, refSmall) || !layer_gray_reduced(moving, area, f, movSmall))
    return false;
  fast::PhaseCorrResult coarse;
  if (!fast::estimate_shift(refSmall.view(), movSmall.view(), {1, 1, maxShift, 0}, coarse, nullptr, minRatio))
    return false;
  *ratio = coarse.ratio;
  // The ratio is already stored, so a caller can see how weak the rejected match was while the
  // shift stays zero.
  if (!coarse.found) return true;
  *dx = f * static_cast<std::int32_t>(coarse.dx);
  *dy = f * static_cast<std::int32_t>(coarse.dy);
  // At f = 1 the coarse pass already ran on full-size pixels, so there is nothing to refine.
  if (f == 1 || area.width() < 16 || area.height() < 16) return true;

  // The fine pass reads a centred window of at most 1024 × 1024 at full size: for 4000 × 3000 at
  // the origin, left is 1488 and top 988.
  const std::int32_t vw = std::min(area.width(), 1024), vh = std::min(area.height(), 1024);
  const std::int32_t left = area.left + (area.width() - vw) / 2, top = area.top + (area.height() - vh) / 2;
  const photodoc::IRect window{top, left, top + vh, left + vw};
  OpticsPlane refFine, movFine;
  // The moving layer is read with the coarse shift applied, so the second estimate sees just the
  // remainder. If either window cannot be made, the coarse shift stands.
  if (!layer_gray_window(reference, window, refFine) || !layer_mean_window(moving, window, *dx, *dy, movFine))
    return true;
  fast::PhaseCorrResult fine;
  // The coarse shift comes in steps of f: at f = 4 a reduced shift of 12 gives 48, and a fine
  // result of -1 corrects it to 47. The weaker of the two ratios is reported; an unsuccessful fine
  // pass changes nothing.
  if (fast::estimate_shift(refFine.view(), movFine.view(), {1, 1, 0.25, 0}, fine, nullptr, minRatio) && fine.found) {
    *ratio = std::min(*ratio, fine.ratio);
    *dx += static_cast<std::int32_t>(fine.dx);
    *dy += static_cast<std::int32_t>(fine.dy);
  }
  return true;
}

// Gathers the layers to work on in the order of the ids; callers treat the first as the reference.
// The pointers belong to the document, so they must not outlive a change to its layers.
bool optics_collect_layers(const photodoc::DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                           std::vector<const photodoc::PixelLayer*>& layers, std::string* error,
                           const std::string& label) {
  layers.clear();
  std::vector<std::uint64_t> candidates = ids;
  // Fewer than two ids count as no choice, and the single id is dropped in favour of the default
  // set.
  if (ids.size() < 2) candidates = OpticsJob::defaultLayerIds(&document);
  for (std::uint64_t id : candidates) {
    const photodoc::Layer* layer = document.layers.find(id);
    // Ids that are unknown or name something other than a pixel layer are skipped silently; the
    // count is checked after the loop.
    if (layer == nullptr || !layer->is_pixel()) continue;
    const auto* pixels = static_cast<const photodoc::PixelLayer*>(layer);
    if (pixels->planes.empty()) continue;
    layers.push_back(pixels);
  }
  if (layers.size() < 2) return optics_refuse(error, label + " needs at least two visible pixel layers.", false);
  return true;
}

// Four-byte floats for two planes per frame plus three more. Ten frames of 6000 × 4000 give 23 ×
// 96 MB, about 2.2 GB; twenty give 43 × 96 MB, about 4.1 GB, which focusStack refuses. Doubles
// keep the product from overflowing.
double focus_stack_working_bytes(std::size_t frames, std::int32_t width, std::int32_t height) {
  return (2.0 * static_cast<double>(frames) + 3.0) * static_cast<double>(width) * static_cast<double>(height) * 4.0;
}

bool OpticsJob::straighten(double maxAngle, double minConfidence, double* foundAngle, std::string* error) {
  if (foundAngle) *foundAngle = 0;
  if (!session_.hasDocument()) return optics_refuse(error, "There is no document to straighten.", false);
  std::int32_t w = 0, h = 0;
  // The tilt is measured on a reduced composite, while the rotation below works on the document
  // itself. w and h start at 0, so a composite that sets no size is caught by the next check.
  const std::vector<std::uint8_t> rgba = session_.printing().compositeRGBAWithMaxDim(2048, &w, &h);
  if (w < 8 || h < 8) return optics_refuse(error, "Straighten: the document could not be read.", false);
  if (rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return optics_refuse(error, "Straighten: out of memory.", false);
  OpticsPlane luma;
  if (!luma.allocate(w, h)) return optics_refuse(error, "Straighten: out of memory.", false);
  platform::parallel_for(0, h, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* px = rgba.data() + static_cast<std::size_t>(y) * w * 4;
      float* o = luma.pixels.data() + static_cast<std::size_t>(y) * w;
      // The three weights add up to 1, so white gives 1. Alpha is skipped.
      for (int x = 0; x < w; ++x, px += 4) o[x] = (0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2]) / 255.0f;
    }
  }, kOpticsBandRows);
  fast::HorizonOptions options;
  // A limit outside 0..45 falls back to 15 rather than to the nearest bound, so 60 gives 15.
  options.maxAngleDeg = maxAngle > 0 && maxAngle <= 45 ? maxAngle : 15;
  fast::HorizonResult result;
  std::string sentence;
  if (!fast::estimate_horizon_angle(luma.view(), options, result, &sentence))
    return optics_refuse(error, sentence.empty() ? std::string("Straighten failed.") : sentence, false);
  // Reported before the confidence test, so the caller gets the measured angle even when the
  // straightening is refused.
  if (foundAngle) *foundAngle = result.angleDeg;
  const double needed = minConfidence > 0 ? minConfidence : 0.25;
  if (result.found != 1 || result.confidence < needed)
    return optics_refuse(error,
                         "Straighten: no dominant straight edge was found — use the Straighten tool and draw the line "
                         "yourself.",
                         false);
  // The rotation works in tenths of a degree: a tilt that rounds to zero is
  // already level.
  if (std::fabs(result.angleDeg) < 0.05) return true;
  session_.tonal().clearPreview();
  std::string message;
  // The measured tilt is negated to turn it back: a tilt of 2.3 degrees is rotated by -2.3.
  if (!photodoc::geometry_ops::straighten(*session_.divuzDocument(), session_.history(), -result.angleDeg,
                                          photodoc::geometry_ops::Interp::Bicubic, {}, &message,
                                          session_.pathsJob().geometryFollower()))
    return optics_refuse(error, message.empty() ? std::string("Straighten failed.") : message, false);
  return true;
}

// Looks for any variation in the visible layers and stops at the first sign of it. False means the
// visible pixel layers cover the canvas and share one flat colour, or there are none.
bool OpticsJob::hasStructure(const photodoc::DivuzDocument* document) {
  if (document == nullptr) return false;
  // Shared across layers: the first pixel layer to be scanned sets the colour and later ones are
  // compared with it, so two flat layers of different colours count as structure.
  bool seen = false;
  std::uint8_t first[8] = {};
  // A std::function, because the lambda calls itself for the children of a group. A hidden group
  // returns at once, so its visible children are not looked at.
  const std::function<bool(const photodoc::Layer&)> varies = [&](const photodoc::Layer& layer) {
    if (!layer.visible) return false;
    if (layer.is_group()) {
      for (const auto& child : static_cast<const photodoc::GroupLayer&>(layer).children)
        if (child && varies(*child)) return true;
      return false;
    }
    if (!layer.is_pixel()) return true;  // adjustments, smart objects: let the measurement decide
    const auto& pixels = static_cast<const photodoc::PixelLayer&>(layer);
    // A layer short of the canvas has edges of its own.
    if (!pixels.bounds.contains({0, 0, document->height, document->width})) return true;
    const std::vector<photodoc::Plane8>& planes = pixels.planes;
    // Stops at 8 because `first` has room for 8 channels.
    for (std::size_t c = 0; c < planes.size() && c < 8; ++c) {
      const photodoc::Plane8& p = planes[c];
      if (!p.has_data()) continue;
      if (!seen) first[c] = p.row(0)[0];
      for (std::int32_t r = 0; r < p.rows; ++r) {
        const std::uint8_t* row = p.row(r);
        for (std::int32_t k = 0; k < p.cols; ++k)
          if (row[k] != first[c]) return true;
      }
    }
    // Alpha is compared with its own first pixel, not with that of other layers.
    if (pixels.alpha && pixels.alpha->has_data()) {
      const photodoc::Plane8& a = *pixels.alpha;
      const std::uint8_t a0 = a.row(0)[0];
      for (std::int32_t r = 0; r < a.rows; ++r)
        for (std::int32_t k = 0; k < a.cols; ++k)
          if (a.row(r)[k] != a0) return true;
    }
    // Set after the whole layer is scanned, so each of its channels could record its own first
    // value.
    seen = true;
    return false;
  };
  for (const auto& layer : document->layers.roots)
    if (layer && varies(*layer)) return true;
  return false;
}

// Takes top-level layers in the order of the roots; pixel layers inside groups are not included.
std::vector<std::uint64_t> OpticsJob::defaultLayerIds(const photodoc::DivuzDocument* document) {
  std::vector<std::uint64_t> ids;
  if (document == nullptr) return ids;
  for (const auto& layer : document->layers.roots)
    if (layer && layer->visible && layer->is_pixel()) ids.push_back(layer->id);
  return ids;
}

// Returns the number of layers moved, 0 when none needed it and -1 on failure. The first layer is
// the reference and stays where it is.
std::int64_t OpticsJob::autoAlign(const std::vector<std::uint64_t>& ids, double maxShiftPct, double minRatio,
                                  std::string* error) {
  photodoc::DivuzDocument* document = session_.divuzDocument();
  if (document == nullptr) return optics_refuse<std::int64_t>(error, "There is no document to align.", -1);
  std::vector<const photodoc::PixelLayer*> layers;
  if (!optics_collect_layers(*document, ids, layers, error, "Auto-Align Layers")) return -1;
  if (document->width < 1 || document->height < 1)
    return optics_refuse<std::int64_t>(error, "Auto-Align Layers: the canvas is empty.", -1);
  const photodoc::IRect canvas{0, 0, document->height, document->width};
  // Percent becomes a fraction within 0.01..0.5: 80 gives 0.5, 0.2 gives 0.01, and zero or less
  // gives the default 0.25.
  const double maxShift = maxShiftPct > 0 ? std::clamp(maxShiftPct / 100.0, 0.01, 0.5) : 0.25;
  const double ratio = minRatio > 0 ? minRatio : 1.5;
  struct PlannedMove {
    std::uint64_t id;
    std::int32_t dx, dy;
  };
  // Shifts are gathered first and applied later, so each measurement reads unmoved layers and a
  // failed one leaves the document alone.
  std::vector<PlannedMove> plan;
  for (std::size_t i = 1; i < layers.size(); ++i) {
    std::int32_t dx = 0, dy = 0;
    double found = 0;
    if (!optics_align_pair(*layers[0], *layers[i], canvas, &dx, &dy, &found, maxShift, ratio))
      return optics_refuse<std::int64_t>(error, "Auto-Align Layers: out of memory.", -1);
    // A layer without a match comes back with a zero shift and is left out, just like one already
    // in place.
    if (dx != 0 || dy != 0) plan.push_back({layers[i]->id, dx, dy});
  }
  // Leaves before the transaction is opened, so nothing is recorded when no layer has to move.
  if (plan.empty()) return 0;
  session_.tonal().clearPreview();
  std::string message;
  photodoc::PixelTx tx(session_.history(), *document, "Auto-Align Layers", &message);
  if (!tx.is_open())
    return optics_refuse<std::int64_t>(error, message.empty() ? "Auto-Align Layers failed." : message, -1);
  for (const PlannedMove& move : plan) {
    if (!photodoc::layer_ops::move_layer(*document, tx, move.id, move.dx, move.dy, &message)) {
      // Takes back the moves already made in this transaction, so the layers are aligned together
      // or not at all.
      tx.rollback();
      return optics_refuse<std::int64_t>(error, message.empty() ? "Auto-Align Layers failed." : message, -1);
    }
  }
  tx.commit();
  return static_cast<std::int64_t>(plan.size());
}

std::uint64_t OpticsJob::focusStack(const std::vector<std::uint64_t>& ids, bool align, std::int64_t sharpnessRadius,
                                    double contrast, std::string* error) {
  photodoc::DivuzDocument* document = session_.divuzDocument();
  if (document == nullptr) return optics_refuse<std::uint64_t>(error, "There is no document to stack.", 0);
  std::vector<const photodoc::PixelLayer*> frames;
  if (!optics_collect_layers(*document, ids, frames, error, "Focus Stacking")) return 0;
  // The blend is set up for one channel count, so the frames must agree with the first one.
  const std::size_t channels = frames[0]->planes.size();
  for (const photodoc::PixelLayer* f : frames)
    if (f->planes.size() != channels)
      return optics_refuse<std::uint64_t>(
          error, "Focus Stacking: the layers do not have the same number of colour channels.", 0);
  const std::string oom = "Focus Stacking: out of memory.";
  const photodoc::IRect canvas{0, 0, document->height, document->width};
  struct FrameShift {
    std::int32_t dx = 0, dy = 0;
  };
  // Starts at zero, which is what the reference frame keeps, and the other frames too when `align`
  // is off or no match is found.
  std::vector<FrameShift> shifts(frames.size());
  if (align) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
      double ratio = 0;
      if (!optics_align_pair(*frames[0], *frames[i], canvas, &shifts[i].dx, &shifts[i].dy, &ratio, 0.25, 1.5))
        return optics_refuse<std::uint64_t>(error, oom, 0);
    }
  }
  // Shrinks to the part of the canvas that each shifted frame covers, so no edge-extended pixels
  // enter the blend. A frame as wide as a 100-pixel canvas, moved by 5, covers 5..105 and leaves
  // 5..100.
  photodoc::IRect rect = canvas;
  for (std::size_t i = 0; i < frames.size(); ++i)
    rect = intersect_rects(rect, moved_rect(frames[i]->bounds, shifts[i].dx, shifts[i].dy));
  if (rect.empty() || rect.width() < 4 || rect.height() < 4)
    return optics_refuse<std::uint64_t>(error, "Focus Stacking: the layers do not overlap enough to be stacked.", 0);
  const std::int32_t W = rect.width(), H = rect.height();
  const double bytes = focus_stack_working_bytes(frames.size(), W, H);
  // Checked before the blend is set up, so an oversized stack is refused with its numbers instead
  // of running out of memory midway.
  if (bytes > 4e9)
    return optics_refuse<std::uint64_t>(
        error,
        "Focus Stacking: " + std::to_string(frames.size()) + " frames of " + std::to_string(W) + " x " +
            std::to_string(H) + " px would need about " + platform::format_fixed(bytes / 1e9, 1) +
            " GB of working memory. Use fewer frames, or reduce the image size first.",
        0);

  fast::FocusOptions options;
  // Limited to 64 while still 64 bits wide, so a huge value cannot wrap when narrowed. Zero or
  // less keeps the option's default.
  if (sharpnessRadius > 0) options.radius = static_cast<std::int32_t>(std::min<std::int64_t>(sharpnessRadius, 64));
  if (contrast > 0) options.contrast = std::min(contrast, 8.0);

  // One frame at a time: every frame's sharpness into a sum, then each
  // frame's share of it weighs that frame's channels into the running blend.
  fast::FocusStackBlend blend;
  std::string sentence;
  if (!blend.begin(W, H, frames.size(), channels, options, &sentence))
    return optics_refuse<std::uint64_t>(error, oom, 0);
  const auto fail = [&](const std::string& said) {
    return optics_refuse<std::uint64_t>(error, said.empty() ? "Focus Stacking failed." : said, 0);
  };
  // The first pass must cover all frames before any is weighed, because a frame's share depends on
  // the sum of the sharpness of all of them.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!layer_mean_into(*frames[i], rect, shifts[i].dx, shifts[i].dy, blend.inputPlane()))
      return optics_refuse<std::uint64_t>(error, oom, 0);
    if (!blend.addSharpness(&sentence)) return fail(sentence);
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Read again because the blend has one input plane, which by now holds another frame or a
    // colour channel.
    if (!layer_mean_into(*frames[i], rect, shifts[i].dx, shifts[i].dy, blend.inputPlane()))
      return optics_refuse<std::uint64_t>(error, oom, 0);
    // Must come before the channel loop, which overwrites the mean in the input plane and applies
    // this frame's weight to its channels.
    if (!blend.weighFrame(&sentence)) return fail(sentence);
    for (std::size_t c = 0; c < channels; ++c) {
      if (!layer_channel_into(*frames[i], static_cast<std::int32_t>(c), rect, shifts[i].dx, shifts[i].dy,
                              blend.inputPlane()))
        return optics_refuse<std::uint64_t>(error, oom, 0);
      if (!blend.addChannel(c, &sentence)) return fail(sentence);
    }
  }

  blend.endFrames();
  // One float plane reused for each channel in turn; it is converted to integers before the next
  // finishChannel overwrites it.
  OpticsPlane output;
  if (!output.allocate(W, H)) return optics_refuse<std::uint64_t>(error, oom, 0);
  const bool deep = document->depth == 16;
  std::vector<photodoc::Plane8> planes;
  std::vector<photodoc::Plane16> twins;
  for (std::size_t c = 0; c < channels; ++c) {
    if (!blend.finishChannel(c, output.plane(), &sentence)) return fail(sentence);
    photodoc::Plane8 plane = photodoc::Plane8::allocate(H, W);
    if (!plane.has_data()) return optics_refuse<std::uint64_t>(error, oom, 0);
    if (!deep && !fast::float_to_u8(output.view(), plane.data, W, H, plane.stride, &sentence, 255.0f))
      return optics_refuse<std::uint64_t>(error, sentence.empty() ? "Focus Stacking failed." : sentence, 0);
    if (deep) {
      // The 8-bit plane is the twin's proxy, so it is narrowed from it.
      photodoc::Plane16 twin = photodoc::Plane16::allocate(H, W);
      if (!twin.has_data()) return optics_refuse<std::uint64_t>(error, oom, 0);
      platform::parallel_for(0, H, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
          const float* src = output.pixels.data() + static_cast<std::size_t>(y) * W;
          std::uint16_t* dst = twin.row(y);
          for (int x = 0; x < W; ++x) {
            // Clamped before the cast, since converting an out-of-range float to an integer is
            // undefined. Adding 0.5 rounds to nearest: 0.25 gives 16383.75, which becomes 16384.
            const float v = std::clamp(src[x] * 65535.0f, 0.0f, 65535.0f);
            dst[x] = static_cast<std::uint16_t>(v + 0.5f);
          }
          photodoc::narrow_row(dst, plane.row(y), static_cast<std::size_t>(W));
        }
      }, kOpticsBandRows);
      twins.push_back(std::move(twin));
    }
    planes.push_back(std::move(plane));
  }
  // The plain name is used while it is free; the unique-name helper is asked only on a clash.
  const std::string name = photodoc::layer_ops::name_in_use(*document, "Focus Stack")
                               ? photodoc::layer_ops::unique_layer_name(*document, "Focus Stack")
                               : std::string("Focus Stack");
  session_.tonal().clearPreview();
  std::string message;
  // The planes are moved into the new layer, with `rect` as its bounds because they have that size
  // rather than the canvas's. `twins` is empty unless the document is 16-bit.
  const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(*document, session_.history(), name,
                                                                std::move(planes), std::nullopt, std::move(twins),
                                                                rect, frames.back()->id, "Focus Stacking", &message);
  if (id == 0) return optics_refuse<std::uint64_t>(error, message.empty() ? "Focus Stacking failed." : message, 0);
  return id;
}

}  // namespace skiabridge
