/*
 * Denoises 8-bit planes by way of float planes. A request is checked and its amounts brought into
 * range, then each source is read with a margin around the rect, filtered in float, and only the
 * rect is written back. Three planes of equal size can go through a joint colour path, where the
 * denoised luma guides the colour planes; other sets are filtered plane by plane. The halo
 * functions report the margin from the same reach calculation, so the two must change together.
 */
#include "raster-engine/filters/denoise_planes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/haar_wavelet.h"
#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// This is 1/255, so byte 255 becomes about 1.0; write() multiplies by 255 to undo it.
constexpr float kByteScale = 0.003921569f;

// Rounds down to a multiple of 8, for negative values too, where plain division would round
// towards zero: 13 gives 8 and -3 gives -8.
std::int32_t floor8(std::int32_t v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); }
// Rounds up to a multiple of 8: 13 gives 16 and -3 gives 0.
std::int32_t ceil8(std::int32_t v) { return v >= 0 ? (v + 7) / 8 * 8 : -(-v / 8 * 8); }

// The reach of the stages around a rect, before the 16 pixels of slack.
std::int32_t stage_reach(bool jpeg, double strength, double colour) {
  const double s = denoise_range(strength, 10), c = denoise_range(colour, 100);
  // The stages' reaches are combined by maximum, not added. With strength 0, no JPEG step and
  // colour 50, n is 0 and k is 6 + 2, so the reach is 8.
  const std::int32_t n = s > 0 ? nlm_search_radius(s) + nlm_patch_radius(s) : 0;
  const std::int32_t k = static_cast<std::int32_t>(std::round(0.12 * c)) + 2;
  std::int32_t m = std::max(n, k);
  if (jpeg) m = std::max(m, 12);
  return m;
}

// Ties three coordinate systems together: source views are indexed in image coordinates, float
// planes start at area's top left corner, and destination views start at rect's.
struct Region {
  IRect area;  // in source coordinates
  IRect rect;  // the filter rect

  // Both conversions run in row bands; their checks cannot fail on the
  // region's own views, so a band's answer is the call's.
  bool to_float(const View8& src, const PlaneF& out, std::string* error) const {
    // A plane that does not fit the area goes through one whole call, so that the converter's own
    // checks give the error text.
    if (!out.valid() || out.width != area.width() || out.height != area.height())
      return u8_to_float(src.row(area.top) + area.left, area.width(), area.height(), src.stride, out, error, kByteScale);
    // Bands may run on several threads, so they share only this flag and pass no error string; the
    // message is set once, after they finish.
    std::atomic<bool> ok{true};
    platform::parallel_bands(area.height(), 64, 0, [&](int first, int last) {
      const PlaneF part{out.row(first), out.width, last - first, out.stride};
      if (!u8_to_float(src.row(area.top + first) + area.left, area.width(), last - first, src.stride, part, nullptr,
                       kByteScale))
        ok = false;
    });
    return ok ? true : refuse(error, "u8_to_float: invalid source");
  }
  bool write(const ConstPlaneF& plane, const View8& dst, std::string* error) const {
    std::atomic<bool> ok{true};
    platform::parallel_bands(rect.height(), 64, 0, [&](int first, int last) {
      // Skips the margin. If rect.top is 100 and area.top is 72, plane row 28 lands in destination
      // row 0.
      const ConstPlaneF part(plane.row(rect.top - area.top + first) + (rect.left - area.left), rect.width(),
                             last - first, plane.stride);
      if (!float_to_u8(part, dst.row(first), rect.width(), last - first, dst.stride, nullptr, 255.0f)) ok = false;
    });
    return ok ? true : refuse(error, "float_to_u8: invalid destination");
  }
};

bool allocate_all(OwnedPlaneF* planes, int n, const IRect& area, std::string* error) {
  for (int i = 0; i < n; ++i)
    if (!planes[i].allocate(area.width(), area.height())) return refuse(error, "denoise_planes_u8: out of memory");
  return true;
}

// Needs three sources of equal size, because one region taken from the first serves them all. The
// luma stage must run before the chroma stages, which use both its output and the sigma it is
// given to fill.
bool colour_path(const View8* src, const View8* dst, const Region& region, bool lab, const DenoiseOptions& o,
                 std::string* error) {
  OwnedPlaneF p[3], luma[2];
  if (!allocate_all(p, 3, region.area, error) || !allocate_all(luma, 2, region.area, error)) return false;
  for (int i = 0; i < 3; ++i)
    if (!region.to_float(src[i], p[i].plane, error)) return false;
  const std::int32_t w = region.area.width(), h = region.area.height();
  float sigma = kNoiseFloor;
  const double amount = o.reduce_color_noise;
  if (lab) {
    if (!denoise_luma_f32(p[0].plane, o, luma[1].plane, &sigma, error)) return false;
    // Lightness is written before the chroma stages run, so a later failure returns false with
    // dst[0] already changed.
    if (!region.write(luma[1].plane, dst[0], error)) return false;
    for (int i = 1; i < 3; ++i) {
      if (!denoise_chroma_f32(luma[1].plane, p[i].plane, p[i].plane, amount, sigma, o.threads, error)) return false;
      if (!region.write(p[i].plane, dst[i], error)) return false;
    }
    return true;
  }
  // The colour differences take the planes' place.
  platform::parallel_bands(h, 16, o.threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      float* r = p[0].plane.row(y);
      float* g = p[1].plane.row(y);
      float* b = p[2].plane.row(y);
      float* l = luma[0].plane.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        // The weights add up to 1, so the weighted sum of the three differences is zero. For r
        // 0.8, g 0.4, b 0.2, luma is 0.498 and the differences are 0.302, -0.098 and -0.298.
        const float v = 0.11f * b[x] + (0.3f * r[x] + 0.59f * g[x]);
        l[x] = v;
        r[x] -= v;
        g[x] -= v;
        b[x] -= v;
      }
    }
  });
  if (!denoise_luma_f32(luma[0].plane, o, luma[1].plane, &sigma, error)) return false;
  // Each difference plane is both input and output here, with the denoised luma as the guide.
  for (int j = 0; j < 3; ++j)
    if (!denoise_chroma_f32(luma[1].plane, p[j].plane, p[j].plane, amount, sigma, o.threads, error)) return false;
  platform::parallel_bands(h, 16, o.threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      float* r = p[0].plane.row(y);
      float* g = p[1].plane.row(y);
      float* b = p[2].plane.row(y);
      const float* l = luma[1].plane.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        // Filtering the differences separately can leave their weighted sum off zero. Taking that
        // mean out again makes the result's luma equal the denoised luma, up to rounding.
        const float mean = 0.3f * r[x] + 0.59f * g[x] + 0.11f * b[x];
        r[x] = l[x] + (r[x] - mean);
        g[x] = l[x] + (g[x] - mean);
        b[x] = l[x] + (b[x] - mean);
      }
    }
  });
  for (int i = 0; i < 3; ++i)
    if (!region.write(p[i].plane, dst[i], error)) return false;
  return true;
}

bool planes_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect, std::int32_t model,
                 bool jpeg, std::string* error, double strength, double preserve, double colour, double sharpen) {
  if (src == nullptr || dst == nullptr || count <= 0) return refuse(error, "denoise_planes_u8: no planes");
  // All pairs are checked before any pixel is written, so a bad plane leaves every destination
  // untouched.
  for (std::int32_t i = 0; i < count; ++i)
    if (!check_filter_planes(src[i], dst[i], rect, error)) return false;
  DenoiseOptions o;
  o.strength = denoise_range(strength, 10);
  o.preserve_details = denoise_range(preserve, 100);
  o.reduce_color_noise = denoise_range(colour, 100);
  o.sharpen_details = denoise_range(sharpen, 100);
  o.remove_jpeg_artifact = jpeg;
  o.threads = platform::worker_count();
  // The rect must still be copied when there is nothing to do, since the caller expects the
  // destination filled.
  if (denoise_is_noop(o)) {
    for (std::int32_t i = 0; i < count; ++i) copy_rect(src[i], dst[i], rect);
    return true;
  }
  const std::int32_t m = stage_reach(jpeg, o.strength, o.reduce_color_noise) + 16;
  // Grows the rect by m, rounds outwards to multiples of 8 and clips to the plane. The top and
  // left stay multiples of 8 even when clipped to 0, which keeps the float plane in line with the
  // 8-pixel block grid of a JPEG image wherever the rect lies.
  auto region_of = [&](const View8& plane) {
    return Region{{std::max(0, floor8(rect.top - m)), std::max(0, floor8(rect.left - m)),
                   std::min(plane.rows, ceil8(rect.bottom + m)), std::min(plane.cols, ceil8(rect.right + m))},
                  rect};
  };
  // A model that is neither Lab nor at least kDenoiseIndependent falls back to RGB.
  const std::int32_t path = model == kDenoiseLab ? kDenoiseLab : model >= kDenoiseIndependent ? kDenoiseIndependent
                                                                                              : kDenoiseRgb;
  const bool same_size = count == 3 && src[1].rows == src[0].rows && src[1].cols == src[0].cols &&
                         src[2].rows == src[0].rows && src[2].cols == src[0].cols;
  if (same_size && path != kDenoiseIndependent)
    return colour_path(src, dst, region_of(src[0]), path == kDenoiseLab, o, error);
  OwnedPlaneF in, out;
  for (std::int32_t i = 0; i < count; ++i) {
    const Region region = region_of(src[i]);
    const IRect& area = region.area;
    // Buffers are reused while the area keeps its size; old contents do not matter, as to_float
    // fills the whole input plane.
    if (in.plane.width != area.width() || in.plane.height != area.height()) {
      if (!in.allocate(area.width(), area.height()) || !out.allocate(area.width(), area.height()))
        return refuse(error, "denoise_planes_u8: out of memory");
    }
    if (!region.to_float(src[i], in.plane, error) || !denoise_luma_f32(in.plane, o, out.plane, nullptr, error) ||
        !region.write(out.plane, dst[i], error))
      return false;
  }
  return true;
}

}  // namespace

// Returns the margin of source pixels wanted on each side, or 0 when nothing is switched on.
// Colour 50 alone gives 8 + 16 = 24; sharpening alone gives 2 + 16 = 18. planes_body then rounds
// outwards to multiples of 8, so it may read up to 7 pixels more where the plane has them.
std::int32_t denoise_halo(bool remove_jpeg_artifact, double strength, double reduce_color_noise,
                          double sharpen_details) {
  if (!remove_jpeg_artifact && denoise_range(strength, 10) <= 0 && denoise_range(reduce_color_noise, 100) <= 0 &&
      denoise_range(sharpen_details, 100) <= 0)
    return 0;
  return stage_reach(remove_jpeg_artifact, strength, reduce_color_noise) + 16;
}

std::int32_t denoise_options_halo(const DenoiseOptions& o) {
  return denoise_halo(o.remove_jpeg_artifact, o.strength, o.reduce_color_noise, o.sharpen_details);
}

// Turns a failed allocation inside the stages into the usual false and error text; other
// exceptions pass through.
bool denoise_planes_u8(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                       std::int32_t model, bool remove_jpeg_artifact, std::string* error, double strength,
                       double preserve_details, double reduce_color_noise, double sharpen_details) {
  try {
    return planes_body(src, dst, count, rect, model, remove_jpeg_artifact, error, strength, preserve_details,
                       reduce_color_noise, sharpen_details);
  } catch (const std::bad_alloc&) {
    return refuse(error, "denoise_planes_u8: out of memory");
  }
}

// Passes the two views as arrays of one, so the plane takes the independent path.
bool denoise_u8(const View8& src, const View8& dst, const IRect& rect, bool remove_jpeg_artifact, std::string* error,
                double strength, double preserve_details, double reduce_color_noise, double sharpen_details) {
  return denoise_planes_u8(&src, &dst, 1, rect, kDenoiseIndependent, remove_jpeg_artifact, error, strength,
                           preserve_details, reduce_color_noise, sharpen_details);
}

}  // namespace photodoc::fast
