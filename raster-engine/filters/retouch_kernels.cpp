/*
 * Smooths a plane with two guided filters, neutralises strongly red pixels, and separates fine
 * detail from a blurred copy of a plane. Smoothing goes through a checking wrapper that turns a
 * failed allocation into an error, then a body that works in floats and rounds back to bytes. The
 * red-eye pass works straight on the three byte planes, and the two split functions loop on the
 * calling thread and report no errors. Work planes belong to the call that made them, so calls
 * share no state.
 */
#include "raster-engine/filters/retouch_kernels.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/work_planes.h"

namespace photodoc::fast {

namespace {

// A percentage as a fraction: NaN reads as 0, infinities as the end they
// point at.
double fraction(double percent) { return std::isnan(percent) ? 0 : std::max(std::min(percent, 100.0), 0.0) / 100; }

bool skin_smooth_body(const std::uint8_t* src, std::int64_t src_stride, std::uint8_t* dst, std::int64_t dst_stride,
                      std::int32_t width, std::int32_t height, std::int32_t radius, double amount, double detail,
                      std::int32_t threads, std::string* error) {
  const IRect all{0, 0, height, width};
  const double a = fraction(amount);
  // Amount 0, which a NaN amount also becomes, is a plain copy made before any work plane is
  // allocated. Only `width` bytes of each row are written, so padding in the destination stays as
  // it was.
  if (a == 0) {
    run_on_bands(all, 0, threads, [&](const IRect& band) {
      for (std::int32_t y = band.top; y < band.bottom; ++y) std::copy_n(src + y * src_stride, width, dst + y * dst_stride);
    });
    return true;
  }
  const std::int32_t r = std::clamp(radius, 1, 100);
  OwnedPlaneF p, g1, g2;
  if (!make_work_plane(p, width, height, error, "skin_smooth_u8") ||
      !make_work_plane(g1, width, height, error, "skin_smooth_u8") ||
      !make_work_plane(g2, width, height, error, "skin_smooth_u8"))
    return false;
  if (!u8_to_float(src, width, height, src_stride, p.plane, error, 1.0f / 255)) return false;
  // The samples are scaled to 0..1, and eps is a squared step on that scale: amount 50 gives 0.11
  // squared, 0.0121, and amount 100 gives 0.2 squared, 0.04. A larger eps lets the guided filter
  // flatten stronger edges.
  const double eps = (0.02 + 0.18 * a) * (0.02 + 0.18 * a);
  GuidedOptions broad;
  broad.radius = r;
  broad.eps = eps;
  // Radii below 8 run at full size, 8 to 11 give 2, 12 to 15 give 3 and larger ones 4.
  broad.subsample = r >= 16 ? 4 : r >= 8 ? r / 4 : 1;
  broad.threads = threads;
  GuidedOptions fine = broad;
  // The fine radius is 1 for r up to 7, 2 for 8 to 11 and 3 from 12 on, so it never exceeds the
  // broad one.
  fine.radius = r <= 3 ? 1 : r <= 11 ? r / 4 : 3;
  // Has to be set again, because the copy of `broad` brought its subsampling along.
  fine.subsample = 1;
  if (!guided_filter(p.plane, p.plane, broad, g1.plane, error)) return false;
  if (!guided_filter(p.plane, p.plane, fine, g2.plane, error)) return false;
  const auto af = static_cast<float>(a), df = static_cast<float>(fraction(detail));
  run_on_bands(all, 0, threads, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const float* pr = p.plane.row(y);
      const float* b = g1.plane.row(y);
      const float* f = g2.plane.row(y);
      std::uint8_t* out = dst + y * dst_stride;
      for (std::int32_t x = 0; x < width; ++x) {
        // pr - f is the detail the fine filter removed, and df of it is put back on the broad
        // result. With pr 0.8, b 0.6, f 0.7, af 1 and df 0.5, v is 0.65 and the byte 166. The
        // returned detail can push v outside 0..1, hence the clamp below.
        const float v = pr[x] + af * ((b[x] + df * (pr[x] - f[x])) - pr[x]);
        out[x] = static_cast<std::uint8_t>(std::clamp(std::floor(v * 255.0f + 0.5f), 0.0f, 255.0f));
      }
    }
  });
  return true;
}

}  // namespace

// Repeats the radius clamp of skin_smooth_body; the two have to change together, or the margin no
// longer fits the radius in use.
std::int32_t skin_smooth_margin(std::int32_t radius) { return 2 * std::clamp(radius, 1, 100) + 2; }

bool skin_smooth_u8(const std::uint8_t* src, std::int64_t src_stride, std::uint8_t* dst, std::int64_t dst_stride,
                    std::int32_t width, std::int32_t height, std::int32_t radius, double amount, double detail,
                    std::int32_t threads, std::string* error) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
    return refuse(error, "skin_smooth_u8: empty buffers");
  try {
    return skin_smooth_body(src, src_stride, dst, dst_stride, width, height, radius, amount, detail, threads, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, "skin_smooth_u8: out of memory");
  }
}

bool red_eye_rgb(const std::uint8_t* const* src, const std::int64_t* src_strides, std::uint8_t* const* dst,
                 const std::int64_t* dst_strides, std::int32_t width, std::int32_t rows, double pupil_size,
                 double darken, std::int32_t threads, std::string* error) {
  if (width <= 0 || rows <= 0 || src == nullptr || src_strides == nullptr || dst == nullptr || dst_strides == nullptr)
    return refuse(error, "red_eye_rgb: empty buffers");
  for (int k = 0; k < 3; ++k) {
    if (src[k] == nullptr || dst[k] == nullptr) return refuse(error, "red_eye_rgb: a plane is missing");
  }
  // A larger pupil size lowers the threshold and so catches weaker red: lo is 0.5 at 0, 0.275 at
  // 50 and 0.05 at 100. hi stays 0.25 above it, so the division by hi - lo below cannot be by
  // zero.
  const double lo = 0.5 - 0.45 * fraction(pupil_size), hi = lo + 0.25, k = fraction(darken);
  run_on_bands({0, 0, rows, width}, 0, threads, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* r = src[0] + y * src_strides[0];
      const std::uint8_t* g = src[1] + y * src_strides[1];
      const std::uint8_t* b = src[2] + y * src_strides[2];
      std::uint8_t* ro = dst[0] + y * dst_strides[0];
      std::uint8_t* go = dst[1] + y * dst_strides[1];
      std::uint8_t* bo = dst[2] + y * dst_strides[2];
      for (std::int32_t x = 0; x < width; ++x) {
        // The samples are copied out before any output is written, so a plane may be its own
        // destination.
        const double rv = r[x], gv = g[x], bv = b[x];
        const double m = (gv + bv) / 2, v = (rv - m) / 255;
        if (!(v > lo)) {
          ro[x] = r[x];
          go[x] = g[x];
          bo[x] = b[x];
          continue;
        }
        // s rises smoothly from 0 at lo to 1 at hi, so no hard edge shows where the correction
        // begins.
        const double t = std::min((v - lo) / (hi - lo), 1.0);
        const double s = t * t * (3 - 2 * t), w = 1 - k * s;
        auto byte = [](double q) { return static_cast<std::uint8_t>(std::clamp(std::floor(q + 0.5), 0.0, 255.0)); };
        // Red moves towards the mean of green and blue, then all three are darkened by w. With
        // pupil size 50 and darken 40, the pixel 220, 60, 40 has m 50, s 1 and w 0.6 and becomes
        // 30, 36, 24.
        ro[x] = byte((rv + s * (m - rv)) * w);
        go[x] = byte(w * gv);
        bo[x] = byte(w * bv);
      }
    }
  });
  return true;
}

void frequency_split(const std::uint8_t* orig, std::int64_t orig_step, const std::uint8_t* low, std::int64_t low_step,
                     std::uint8_t* high, std::int64_t high_step, std::int32_t width, std::int32_t rows) {
  if (orig == nullptr || low == nullptr || high == nullptr || width < 1 || rows < 1) return;
  // Row order and byte order: an output that overlaps an input still gets
  // the formula's result; the plain loop vectorises when it does not.
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* o = orig + y * orig_step;
    const std::uint8_t* l = low + y * low_step;
    std::uint8_t* h = high + y * high_step;
    // The sum lies in 0..510, so the shifted value always fits a byte. Equal inputs give 127, and
    // 200 against 100 gives 177. Halving drops the lowest bit: differences of 1 and 2 both give
    // 128.
    for (std::int32_t x = 0; x < width; ++x)
      h[x] = static_cast<std::uint8_t>((static_cast<std::int16_t>(o[x]) - l[x] + 255) >> 1);
  }
}

void frequency_split16(const std::uint16_t* orig, std::int64_t orig_step, const std::uint16_t* low,
                       std::int64_t low_step, std::uint16_t* high, std::int64_t high_step, std::int32_t width,
                       std::int32_t rows) {
  if (orig == nullptr || low == nullptr || high == nullptr || width < 1 || rows < 1) return;
  for (std::int32_t y = 0; y < rows; ++y) {
    // The steps count 16-bit samples here, not bytes, because they are added to uint16_t pointers.
    const std::uint16_t* o = orig + y * orig_step;
    const std::uint16_t* l = low + y * low_step;
    std::uint16_t* h = high + y * high_step;
    // The sum reaches 131070, which is why it is formed in 32 bits. Equal inputs give 32767.
    for (std::int32_t x = 0; x < width; ++x)
      h[x] = static_cast<std::uint16_t>((static_cast<std::int32_t>(o[x]) - l[x] + 65535) >> 1);
  }
}

}  // namespace photodoc::fast
