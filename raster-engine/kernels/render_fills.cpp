/*
 * Renders clouds, a vignette and a bloom into 8-bit planes, one rect at a time. Each plane
 * function first checks its views, then works through the rect in parallel bands. Source pixels
 * are addressed by absolute position and destination pixels relative to the rect, while the
 * patterns depend on absolute position, so neighbouring rects join up. The clouds and vignette
 * formulas are also open as single-pixel functions built on the same helpers. Bloom needs whole
 * intermediate planes, so its steps run strictly one after another.
 */
#include "raster-engine/kernels/render_fills.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// Rounds to nearest after clamping: 254.5 gives 255, and 255 becomes 255.5, which truncates back
// to 255.
std::uint8_t byte_of(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// Maps contrast 0 to 100 onto a gain of 1 to 4; 50 gives 2.5.
float contrast_gain(const CloudsOptions& o) {
  return 1.0f + 3.0f * static_cast<float>(std::clamp(o.contrast, 0.0, 100.0)) / 100.0f;
}

// The tone of octave sum n.
float clouds_tone(float n, float gain) {
  // Takes -1 to 1 onto 0 to 1, then stretches around the middle. With n = 0.2 and gain 2, e is 0.6
  // and the tone 0.7.
  const float e = std::clamp((n + 1.0f) * 0.5f, 0.0f, 1.0f);
  return std::clamp((e - 0.5f) * gain + 0.5f, 0.0f, 1.0f);
}

}  // namespace

// The rect must lie inside the source, but the destination only has to be as large as the rect,
// because its row 0 and column 0 stand for the rect's top left. The name prefixes each message.
bool check_named_views(const char* name, const View8& s, const View8& d, const IRect& rect, std::string* error) {
  const std::string prefix = std::string(name) + ": ";
  if (rect.empty()) return refuse(error, prefix + "empty rect");
  if (!s.valid() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows || rect.right > s.cols)
    return refuse(error, prefix + "the rect is not inside the source plane");
  if (!d.valid() || d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, prefix + "the destination is smaller than the rect");
  return true;
}

// Whole coordinates fall on pixels with no half-pixel shift: x = 2.25 takes 0.75 of column 2 and
// 0.25 of column 3. An invalid view reads as 0.
float sample_bilinear(const View8& s, int wrap, float x, float y) {
  if (!s.valid()) return 0;
  // Bounding the coordinates keeps the integer casts below defined; a value that is not finite
  // becomes 0.
  const auto tame = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0e7f, 1.0e7f) : 0.0f; };
  x = tame(x);
  y = tame(y);
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const float fx = x - fx0, fy = y - fy0;
  const auto x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
  const auto row = [&](std::int64_t r) { return s.row(static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, s.rows - 1))); };
  const auto column = [&](std::int64_t c) {
    // The second modulo handles negative columns: -1 in a 10-column plane gives 9. Rows are
    // clamped in either mode.
    return wrap == 1 ? ((c % s.cols) + s.cols) % s.cols : std::clamp<std::int64_t>(c, 0, s.cols - 1);
  };
  const std::uint8_t* top = row(y0);
  const std::uint8_t* bottom = row(y0 + 1);
  const std::int64_t c0 = column(x0), c1 = column(x0 + 1);
  const float upper = top[c0] + (top[c1] - top[c0]) * fx, lower = bottom[c0] + (bottom[c1] - bottom[c0]) * fx;
  return upper + (lower - upper) * fy;
}

NoiseOptions noise_options_from_clouds(const CloudsOptions& c) {
  NoiseOptions o;
  o.kind = c.basis;
  o.volumetric = false;
  // Scale is the size of a noise cell in pixels, so it is inverted; its lower bound of 1 also
  // rules out a division by zero.
  o.frequency = static_cast<float>(1.0 / std::clamp(c.scale, 1.0, 4096.0));
  o.z = 0;
  o.seed = std::isfinite(c.seed) ? c.seed : 1.0f;
  o.offset_x = static_cast<float>(c.offset_x);
  o.offset_y = static_cast<float>(c.offset_y);
  o.octaves = std::clamp(c.octaves, 1, 8);
  o.lacunarity = 2.0f;
  o.gain = static_cast<float>(std::clamp(c.roughness, 0.0, 100.0) / 100.0);
  o.ridged = c.turbulence;
  return o;
}

// Samples at the pixel centre, as clouds_u8 does. The options are converted again on each call,
// which the plane version does once for the whole rect.
float clouds_value(int x, int y, const CloudsOptions& options) {
  const float n =
      noise::fractal_noise(noise_options_from_clouds(options), static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  return clouds_tone(n, contrast_gain(options));
}

bool clouds_u8(const View8& s, const View8& d, const IRect& rect, const CloudsOptions& o, std::string* error) {
  if (!check_named_views("clouds", s, d, rect, error)) return false;
  const NoiseOptions noise = noise_options_from_clouds(o);
  const float gain = contrast_gain(o);
  // A third of a turn per plane, with negative numbers folded in: plane 1 gives 1/3 and plane -1
  // gives 2/3. Only the spectrum mode uses it.
  const float phase = static_cast<float>(((o.plane % 3) + 3) % 3) / 3.0f;
  parallel_bands(rect, 0, [&](const IRect& band) {
    std::vector<float> sums(static_cast<std::size_t>(rect.width()));
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = s.row(y);
      // Shifted back by rect.left so that the absolute x indexes both in and out.
      std::uint8_t* out = d.row(y - rect.top) - rect.left;
      noise::fractal_noise_row(noise, rect.left, static_cast<float>(y) + 0.5f, rect.width(), sums.data());
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const float e = clouds_tone(sums[static_cast<std::size_t>(x - rect.left)], gain);
        // Spectrum runs the tone through a cosine; otherwise it blends from lo to hi. The
        // subtraction is done in double, so lo may exceed hi: 200 to 50 at tone 0.5 gives 125.
        double f = o.spectrum ? (std::cos((e + phase) * 6.2831855f) * 0.5f + 0.5f) * 255.0f
                              : o.lo + (static_cast<double>(o.hi) - o.lo) * e;
        // The cloud value is rounded first, so the result is the difference of two bytes.
        if (o.difference) f = std::abs(static_cast<double>(in[x]) - byte_of(f));
        out[x] = byte_of(f);
      }
    }
  });
  return true;
}

double vignette_factor(int x, int y, int width, int height, const VignetteOptions& o) {
  if (width < 1 || height < 1) return 1;
  const double cx = width / 2.0, cy = height / 2.0;
  const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  // Two distances that both reach 1 at the image corner: re follows the image's proportions, rc is
  // circular. Roundness -100 takes re, 100 takes rc, and 0 their average.
  const double re = std::sqrt((dx / cx) * (dx / cx) + (dy / cy) * (dy / cy)) * 0.7071067811865476;
  const double denominator = std::sqrt(cx * cx + cy * cy);
  const double rc = denominator > 0 ? std::sqrt(dx * dx + dy * dy) / denominator : 0;
  const double blend = std::clamp((o.roundness + 100) / 200, 0.0, 1.0);
  const double r = re + (rc - re) * blend;
  const double m = std::clamp(o.midpoint, 0.0, 100.0) / 100, f = std::clamp(o.feather, 0.0, 100.0) / 100;
  double v = 0;
  if (r > m) {
    // Without feather the edge is a hard step, which also avoids dividing by zero. Otherwise a
    // smooth ramp runs from m to m + f: m = 0.5, f = 0.5 and r = 0.75 give t = 0.5 and v = 0.5.
    if (f <= 0) {
      v = 1;
    } else {
      const double t = std::clamp((r - m) / f, 0.0, 1.0);
      v = t * t * (3 - 2 * t);
    }
  }
  const double a = std::clamp(o.amount, -100.0, 100.0);
  const double u = 1 - v * std::fabs(a) / 100;
  // Positive amounts darken and negative ones brighten by the reciprocal: at v = 1, 50 gives 0.5
  // and -50 gives 2. The floor of 0.02 limits brightening to 50 times.
  return a >= 0 ? std::max(u, 0.0) : 1 / std::max(u, 0.02);
}

// The factor takes the size of the whole source, not of the rect, so the vignette stays centred on
// the plane.
bool vignette_u8(const View8& s, const View8& d, const IRect& rect, const VignetteOptions& o, std::string* error) {
  if (!check_named_views("vignette", s, d, rect, error)) return false;
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = s.row(y);
      std::uint8_t* out = d.row(y - rect.top) - rect.left;
      for (std::int32_t x = rect.left; x < rect.right; ++x)
        out[x] = static_cast<std::uint8_t>(
            std::min(std::max(vignette_factor(x, y, s.cols, s.rows, o) * in[x], 0.0), 255.0) + 0.5);
    }
  });
  return true;
}

bool bloom_u8(const View8& s, const View8& d, const IRect& rect, const BloomOptions& o, std::string* error) {
  if (!check_named_views("bloom", s, d, rect, error)) return false;
  const double gain = std::clamp(o.intensity, 0.0, 300.0) / 100;
  const double t = std::clamp(o.threshold, 0.0, 255.0);
  const double r = std::clamp(o.radius, 0.0, 1000.0);
  // With nothing to add the rect is copied. This also keeps a threshold of 255 from reaching the
  // division in stretch.
  if (!(t < 255) || !(gain > 0) || !(r > 0)) {
    copy_rows(View8{s.row(rect.top) + rect.left, rect.width(), rect.height(), s.stride}, d, rect.height(),
              rect.width());
    return true;
  }
  // Covers the whole source, not just the rect, because the blur draws on bright pixels outside
  // the rect's borders.
  Plane8 bright = Plane8::allocate(s.rows, s.cols);
  if (!bright.has_data()) return refuse(error, "bloom: could not allocate the high-pass plane");
  const View8 bright_view = to_view(bright);
  // Spreads what lies above the threshold over the full range: at 204 the factor is 5, so 214
  // becomes 50, and pixels at or below 204 clamp to 0.
  const double stretch = 255 / (255 - t);
  parallel_bands({0, 0, s.rows, s.cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = s.row(y);
      std::uint8_t* out = bright_view.row(y);
      for (std::int32_t x = 0; x < s.cols; ++x) out[x] = byte_of((in[x] - t) * stretch);
    }
  });
  Plane8 glow = Plane8::allocate(rect.height(), rect.width());
  if (!glow.has_data()) return refuse(error, "bloom: could not allocate the glow plane");
  const View8 glow_view = to_view(glow);
  if (!gaussian_blur_impl<View8, unsigned short>(bright_view, glow_view, rect, r, error)) return false;
  const bool add = o.add != 0;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = s.row(rect.top + i) + rect.left;
      const std::uint8_t* g = glow_view.row(i);
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const double glow_value = std::min(gain * g[j], 255.0), v = in[j];
        // Either a plain sum or a screen blend. For v = 100 and a glow of 51 the sum is 151 and
        // the screen 255 - 155 * 204 / 255 = 131.
        out[j] = byte_of(add ? v + glow_value : 255 - (255 - v) * (255 - glow_value) / 255);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
