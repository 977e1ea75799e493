/*
 * Copies, inverts, blends and extends planes around the kernels, and builds planes of a wanted
 * rect from layer masks and document alpha channels. The 8-bit and 16-bit forms of inverting and
 * edge extension share one template each. The loops run through parallel_bands take just the row
 * range from their band and cover the full width themselves, so they rely on bands that split by
 * rows. Functions that build a plane hand it over after their checks and allocation have
 * succeeded.
 */
#include "raster-engine/filters/filter_planes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::filters {

bool is_one_of(const std::string& id, std::initializer_list<std::string_view> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

namespace {

// The sample type comes from the view's data pointer, so one body serves both depths. `full` has
// to be the largest value of that type, or the difference could wrap; with it, a second run
// restores the plane.
template <typename View>
void invert(const View& plane, std::int32_t rows, std::int32_t cols, std::int32_t full) {
  using Sample = std::remove_pointer_t<decltype(plane.data)>;
  for (std::int32_t y = 0; y < rows; ++y) {
    Sample* p = plane.row(y);
    for (std::int32_t x = 0; x < cols; ++x) p[x] = static_cast<Sample>(full - p[x]);
  }
}

}  // namespace

void invert_rows(const fast::View8& plane, std::int32_t rows, std::int32_t cols) { invert(plane, rows, cols, 255); }
void invert_rows(const fast::View16& plane, std::int32_t rows, std::int32_t cols) { invert(plane, rows, cols, 65535); }

void copy_rect_rows(const fast::View8& source, const fast::View8& destination, const IRect& rect) {
  // This test has to come first: a negative width turned into size_t would be an enormous byte
  // count. The rect is not clipped to the source, so the caller passes one that lies inside it.
  if (rect.top >= rect.bottom || rect.left >= rect.right) return;
  for (std::int32_t i = 0; i < rect.height(); ++i)
    std::memcpy(destination.row(i), source.row(rect.top + i) + rect.left, static_cast<std::size_t>(rect.width()));
}

void write_rows_masked(const fast::View8& destination, const IRect& rect, const fast::View8& source,
                       const std::uint8_t* mask, std::int64_t mask_stride) {
  if (rect.empty()) return;
  const std::int32_t w = rect.width();
  // Bands count rows from 0, as the packed source and mask do; rect.top is added for the
  // destination alone. Bands write separate destination rows, so they need no lock.
  fast::parallel_bands({0, 0, rect.height(), w}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* s = source.row(i);
      std::uint8_t* d = destination.row(rect.top + i) + rect.left;
      if (mask == nullptr) {
        std::memcpy(d, s, static_cast<std::size_t>(w));
        continue;
      }
      const std::uint8_t* m = mask + i * mask_stride;
      // Mask 0 keeps the destination and 255 gives the source exactly. With s 200, d 100 and m 128
      // the sum is 38427, which divided by 255 gives 150.
      for (std::int32_t x = 0; x < w; ++x)
        d[x] = static_cast<std::uint8_t>((s[x] * m[x] + d[x] * (255 - m[x]) + 127) / 255);
    }
  });
}

namespace {

template <typename Sample>
void extend_edges(Sample* data, std::int32_t rows, std::int32_t cols, std::int64_t stride, const IRect& rect) {
  const IRect r = clip_to(rect, rows, cols);
  // A whole rect has nothing outside it, and an empty one has no sample to repeat.
  if (data == nullptr || r.empty() || (r.top == 0 && r.left == 0 && r.bottom == rows && r.right == cols)) return;
  auto row = [&](std::int32_t y) { return data + y * stride; };
  // Sideways first: in a row a b c d e f with the rect over columns 2 and 3, the result is c c c d
  // d d.
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    Sample* p = row(y);
    std::fill(p, p + r.left, p[r.left]);
    std::fill(p + r.right, p + cols, p[r.right - 1]);
  }
  const std::size_t bytes = static_cast<std::size_t>(cols) * sizeof(Sample);
  // The rows copied here are already filled to both sides, which is how the corners get the
  // nearest corner sample. Copying them before the sideways pass would spread stale pixels
  // instead.
  for (std::int32_t y = 0; y < r.top; ++y) std::memcpy(row(y), row(r.top), bytes);
  for (std::int32_t y = r.bottom; y < rows; ++y) std::memcpy(row(y), row(r.bottom - 1), bytes);
}

// `rect` (document coordinates) clipped to the layer and moved into it.
IRect in_layer(const PixelLayer& layer, const IRect& rect) {
  const IRect& b = layer.bounds;
  const IRect clipped{std::max(rect.top, b.top), std::max(rect.left, b.left), std::min(rect.bottom, b.bottom),
                      std::min(rect.right, b.right)};
  // A rect that misses the layer comes out without area, so callers test empty() before using it.
  return relative_to(clipped, b);
}

}  // namespace

void extend_edges8(const fast::View8& plane, const IRect& rect) {
  extend_edges(plane.data, plane.rows, plane.cols, plane.stride, rect);
}

// The stride is counted in samples and equals the columns, since the rows of a Plane16 follow each
// other without a gap.
void extend_edges16(Plane16& plane, const IRect& rect) { extend_edges(plane.data, plane.rows, plane.cols, plane.cols, rect); }

void extend_layer_edges8(PixelLayer& layer, const IRect& rect) {
  const IRect r = in_layer(layer, rect);
  if (r.empty()) return;
  for (Plane8& plane : layer.planes) {
    // The rect is relative to the layer's corner, so it would point at the wrong pixels in a plane
    // of another size; such planes are left alone.
    if (plane.rows == layer.bounds.height() && plane.cols == layer.bounds.width()) extend_edges8(fast::to_view(plane), r);
  }
}

void extend_layer_edges16(PixelLayer& layer, const IRect& rect) {
  const IRect r = in_layer(layer, rect);
  if (r.empty()) return;
  for (Plane16& plane : layer.deep_planes) {
    if (plane.rows == layer.bounds.height() && plane.cols == layer.bounds.width()) extend_edges16(plane, r);
  }
}

void grey_rows(std::span<const fast::View8> planes, Mode mode, const IRect& rect, const fast::View8& destination) {
  const auto n = static_cast<std::int32_t>(planes.size());
  for (std::int32_t i = 0; i < rect.height(); ++i) {
    std::uint8_t* out = destination.row(i);
    const std::int32_t y = rect.top + i;
    for (std::int32_t j = 0; j < rect.width(); ++j) {
      const std::int32_t x = rect.left + j;
      // The plane count is checked with the mode, so an RGB or Lab document with another number of
      // planes falls through to the mean.
      if (mode == Mode::Lab && n == 3) {
        out[j] = planes[0].row(y)[x];
      } else if (mode == Mode::RGB && n == 3) {
        // The weights add up to 100, so white stays 255. Samples 200, 100 and 50 give 12500 / 100
        // = 125.
        out[j] = static_cast<std::uint8_t>(
            (30 * planes[0].row(y)[x] + 59 * planes[1].row(y)[x] + 11 * planes[2].row(y)[x] + 50) / 100);
      } else if (n == 0) {
        out[j] = 0;
      } else {
        std::int32_t sum = 0;
        for (const fast::View8& p : planes) sum += p.row(y)[x];
        // Adding half the count rounds to nearest: 10, 20, 30 and 41 sum to 101, and 103 / 4 gives
        // 25.
        out[j] = static_cast<std::uint8_t>((sum + n / 2) / n);
      }
    }
  }
}

std::uint32_t colour_word(std::span<const std::uint8_t> colour, bool rgb, std::int32_t channel,
                          std::uint8_t fallback) {
  if (rgb && colour.size() >= 3) return (std::uint32_t{colour[0]} << 16) | (std::uint32_t{colour[1]} << 8) | colour[2];
  std::uint8_t grey = fallback;
  // A negative channel, or one past the end, takes the first channel.
  if (!colour.empty()) grey = channel >= 0 && static_cast<std::size_t>(channel) < colour.size() ? colour[static_cast<std::size_t>(channel)] : colour[0];
  // The multiplication puts the same byte in three places: 0x80 becomes 0x808080.
  return grey * 0x010101u;
}

bool fetch_aux_plane(AuxPlaneSlot& slot, std::int32_t rows, std::int32_t cols) {
  // A held plane is never replaced, so asking later for another size gives false without a new
  // call to the provider.
  if (slot.held) return slot.plane.rows == rows && slot.plane.cols == cols;
  if (slot.tried) return false;
  // Marked before the call, so a provider that fails or returns the wrong size is not asked again.
  slot.tried = true;
  Plane8 fresh;
  if (slot.provider && slot.provider(fresh) && fresh.has_data() && fresh.rows == rows && fresh.cols == cols) {
    slot.plane = std::move(fresh);
    slot.held = true;
  }
  return slot.held;
}

namespace {

// A plane of bounds' size holding `plane` (whose pixel (0, 0) sits at
// document (origin_top, origin_left)) where they meet, `outside` elsewhere.
bool document_plane_over(const Plane8& plane, std::int32_t origin_top, std::int32_t origin_left, const IRect& bounds,
                         std::uint8_t outside, Plane8& out) {
  if (bounds.empty()) return false;
  // Filled with `outside` from the start, so just the overlap has to be copied. A plane without
  // data still succeeds and gives the plain fill.
  Plane8 fresh = Plane8::allocate(bounds.height(), bounds.width(), outside);
  if (!fresh.has_data()) return false;
  if (plane.has_data()) {
    // For bounds over columns 10 to 20 and a 3-column plane at 15, columns 15 to 18 overlap: plane
    // column 0 lands in output column 5.
    const std::int32_t top = std::max(bounds.top, origin_top), bottom = std::min(bounds.bottom, origin_top + plane.rows);
    const std::int32_t left = std::max(bounds.left, origin_left), right = std::min(bounds.right, origin_left + plane.cols);
    for (std::int32_t y = top; y < bottom; ++y) {
      if (left >= right) break;
      std::memcpy(fresh.row(y - bounds.top) + (left - bounds.left), plane.row(y - origin_top) + (left - origin_left),
                  static_cast<std::size_t>(right - left));
    }
  }
  out = std::move(fresh);
  return true;
}

}  // namespace

bool mask_over(const LayerMask& mask, const IRect& bounds, std::uint8_t outside, Plane8& out) {
  return document_plane_over(mask.plane, mask.bounds.top, mask.bounds.left, bounds, outside, out);
}

bool alpha_channel_over(const DivuzDocument& doc, int channel, const IRect& bounds, Plane8& out) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (channel < 0 || static_cast<std::size_t>(channel) >= doc.alpha_channels.size()) return false;
  return document_plane_over(doc.alpha_channels[static_cast<std::size_t>(channel)].plane, 0, 0, bounds, 0, out);
}

bool document_depth(const DivuzDocument& doc, const LayerMask* mask, int source, int channel, const IRect& bounds,
                    Plane8& out) {
  // The mask's own default value fills the area beyond it; a layer without a mask gives false and
  // leaves `out` untouched.
  if (source == 2) return mask != nullptr && mask_over(*mask, bounds, mask->default_value, out);
  if (source == 3) return alpha_channel_over(doc, channel, bounds, out);
  return false;
}

void unpremultiply16(Plane16& colour, const Plane16& alpha, const IRect& rect) {
  // Clipped to both planes, since the loop uses the same row and column in each.
  const IRect r = clip_to(clip_to(rect, colour.rows, colour.cols), alpha.rows, alpha.cols);
  if (r.empty() || !colour.has_data() || !alpha.has_data()) return;
  fast::parallel_bands({r.top, r.left, r.bottom, r.right}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      std::uint16_t* c = colour.row(y);
      const std::uint16_t* a = alpha.row(y);
      for (std::int32_t x = r.left; x < r.right; ++x) {
        const std::uint32_t av = a[x];
        // Half of alpha is added to round: colour 10000 over alpha 20000 gives 32768. Colour
        // greater than its alpha would pass full scale, so the quotient is capped before it is
        // narrowed.
        c[x] = av == 0 ? std::uint16_t{0}
                       : static_cast<std::uint16_t>(std::min<std::uint64_t>((std::uint64_t{c[x]} * 65535 + av / 2) / av, 65535));
      }
    }
  });
}

}  // namespace photodoc::filters
