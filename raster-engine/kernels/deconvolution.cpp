/*
 * Undoes blur on 8-bit planes. smart_sharpen_u8 and deblur_u8 follow one route: they read the
 * rect, grown by the reach of the point-spread function, as floats, deconvolve it, blend the
 * result with the source by the amount and write the rect back. The first uses the iterative
 * rl_deconv_f32, the second the single pass of wiener_f32. estimate_psf finds a function that
 * deblur_u8 can use by restoring a crop with many candidates and keeping the one that score_psf
 * rates lowest.
 */
#include "raster-engine/kernels/deconvolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Lower bound of the estimate and of the ratio's divisor. The updates multiply, so a pixel at
// exactly 0 could not rise again.
constexpr float kFloor = 1.0f / 4096.0f;  // 2^-12
constexpr std::int64_t kMaxPixels = 80000000;

void rows_in_bands(std::int32_t rows, std::int32_t cols, int halo, const std::function<void(std::int32_t, std::int32_t)>& body) {
  if (rows <= 0 || cols <= 0) return;
  parallel_bands({0, 0, rows, cols}, halo, [&](const IRect& band) { body(band.top, band.bottom); });
}

KORVI_VECTOR_CLONES
void ratio_row(const float* src, const float* blurred, std::int32_t n, double damping, float* out) {
  const double d2 = damping * damping;
  for (std::int32_t x = 0; x < n; ++x) {
    // blurred[x] is read before out[x] is written, so rl_deconv_f32 can pass the same row as both.
    double q = src[x] / std::max(static_cast<double>(blurred[x]), static_cast<double>(kFloor));
    if (damping > 0) {
      const double e = q - 1;
      // Damping pulls the ratio towards 1 where it is already close and leaves large errors almost
      // whole. With damping 0.05, an error of 0.05 halves to 0.025 while 0.5 stays at about 0.495.
      q = e * e * e / (e * e + d2) + 1;
    }
    out[x] = static_cast<float>(std::clamp(q, 0.0, 16.0));
  }
}

KORVI_VECTOR_CLONES
void update_row(float* u, const float* c, std::int32_t n) {
  for (std::int32_t x = 0; x < n; ++x) u[x] = std::clamp(u[x] * c[x], kFloor, 4.0f);
}

std::int32_t clampi(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

// The work rect: rect grown by m on every side, clipped to the plane.
IRect grown(const View8& src, const IRect& rect, std::int32_t m) {
  return {std::max(0, rect.top - m), std::max(0, rect.left - m), std::min(src.rows, rect.bottom + m),
          std::min(src.cols, rect.right + m)};
}

// Full scale 1.0 becomes 255.5, which the clamp brings back to 255 before the cast drops the
// fraction.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v * 255 + 0.5, 0.0, 255.0)); }

// The plane a deconvolution of a rect works on: the rect grown by the
// point-spread function's reach, read as floats (`o`), with room for the
// result (`d`); both `rows` x `cols`.
struct DeconvPlane {
  IRect work;
  std::int32_t rows = 0, cols = 0;
  std::vector<float> o, d;
};

// False, with "the area to <verb> is too large…", when the grown rect is
// past the limit or its floats cannot be held.
bool read_deconv_plane(const View8& src, const IRect& rect, std::int32_t margin, const char* verb, DeconvPlane& p,
                       std::string* error) {
  const auto too_large = [&] {
    return refuse(error, std::string("the area to ") + verb + " is too large — select a smaller region");
  };
  p.work = grown(src, rect, margin);
  if (static_cast<std::int64_t>(p.work.width()) * p.work.height() > kMaxPixels) return too_large();
  p.rows = p.work.height();
  p.cols = p.work.width();
  try {
    f24_read_plane(src, p.work, p.o);
    p.d.resize(p.o.size());
  } catch (const std::bad_alloc&) {
    return too_large();
  }
  return true;
}

// Each byte of `rect` in `dst` from `value(k)`, k the pixel's index in the plane.
template <class Value>
void write_deconv_plane(const View8& dst, const IRect& rect, const DeconvPlane& p, const Value& value) {
  // The work rect is clipped at the plane's edges, so the offset can be less than the margin: with
  // rect.left = 5 and a margin of 8, work starts at column 0 and ox is 5.
  const std::int32_t oy = rect.top - p.work.top, ox = rect.left - p.work.left;
  rows_in_bands(rect.height(), rect.width(), 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t i = y0; i < y1; ++i) {
      std::uint8_t* out = dst.row(i);
      const std::size_t base = static_cast<std::size_t>(i + oy) * p.cols + ox;
      for (std::int32_t j = 0; j < rect.width(); ++j) out[j] = to_byte(value(base + j));
    }
  });
}

// Mean over root mean square of the gradient lengths, at most 1 and lower when a few strong edges
// hold most of the gradient. Equal gradients give 1; a single non-zero one among 100 gives 0.1. br
// rows and bc columns are left out at the borders.
double sharpness(const std::vector<float>& x, std::int32_t rows, std::int32_t cols, std::int32_t br, std::int32_t bc) {
  double sum = 0, sum2 = 0;
  std::int64_t n = 0;
  for (std::int32_t i = br; i < rows - br - 1; ++i) {
    for (std::int32_t j = bc; j < cols - bc - 1; ++j) {
      const double v = x[static_cast<std::size_t>(i) * cols + j];
      const double gx = x[static_cast<std::size_t>(i) * cols + j + 1] - v;
      const double gy = x[static_cast<std::size_t>(i + 1) * cols + j] - v;
      const double g = std::sqrt(gx * gx + gy * gy);
      sum += g;
      sum2 += g * g;
      ++n;
    }
  }
  // A flat or empty area has no usable ratio and gets a very high score, so it cannot win a search
  // for the lowest.
  if (n == 0 || std::sqrt(sum2) <= 1e-12) return 1e9;
  return sum / (std::sqrt(sum2) * std::sqrt(static_cast<double>(n)));
}

// Root mean square of how far samples lie outside 0…1, which grows when a restoration rings. Both
// 1.2 and -0.2 add 0.04 to the sum.
double overshoot(const std::vector<float>& x, std::int32_t rows, std::int32_t cols, std::int32_t br, std::int32_t bc) {
  double sum = 0;
  std::int64_t n = 0;
  for (std::int32_t i = br; i < rows - br; ++i) {
    for (std::int32_t j = bc; j < cols - bc; ++j) {
      const double v = x[static_cast<std::size_t>(i) * cols + j];
      const double e = v > 1 ? v - 1 : v < 0 ? -v : 0;
      sum += e * e;
      ++n;
    }
  }
  return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

}  // namespace

bool rl_deconv_f32(const float* src, std::int32_t rows, std::int32_t cols, const Psf& psf, int iterations,
                   double damping, double tv, float* dst, std::string* error) {
  if (rows < 1 || cols < 1 || src == nullptr || dst == nullptr) return refuse(error, "richardson-lucy: empty image");
  if (!psf.valid()) return refuse(error, "richardson-lucy: invalid point-spread function");
  if (static_cast<std::int64_t>(rows) * cols > kMaxPixels)
    return refuse(error, "the area to deconvolve is too large — select a smaller region");
  const std::size_t n = static_cast<std::size_t>(rows) * cols;
  if (psf.identity()) {
    if (dst != src) std::memcpy(dst, src, sizeof(float) * n);
    return true;
  }
  damping = std::max(damping, 0.0);
  tv = std::max(tv, 0.0);
  F24Conv engine;
  if (!engine.prepare(psf, rows, cols, false, error)) return false;
  std::vector<float> u, blurred, corrected, next;
  try {
    u.resize(n);
    blurred.resize(n);
    corrected.resize(n);
    if (tv > 0) next.resize(n);
  } catch (const std::bad_alloc&) {
    return refuse(error, "the area to deconvolve is too large — select a smaller region");
  }
  rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::size_t i = static_cast<std::size_t>(y0) * cols; i < static_cast<std::size_t>(y1) * cols; ++i)
      u[i] = std::clamp(src[i], kFloor, 4.0f);
  });
  iterations = std::clamp(iterations, 1, 200);
  for (int it = 0; it < iterations; ++it) {
    // An iteration blurs the estimate, divides the source by it, spreads that ratio back by
    // correlation and multiplies it into the estimate. The order is fixed: the ratio overwrites
    // blurred, and corrected is filled from it.
    if (!engine.run(u.data(), blurred.data(), F24Op::convolve, error)) return false;
    rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
      for (std::int32_t y = y0; y < y1; ++y) {
        const std::size_t o = static_cast<std::size_t>(y) * cols;
        ratio_row(src + o, blurred.data() + o, cols, damping, blurred.data() + o);
      }
    });
    if (!engine.run(blurred.data(), corrected.data(), F24Op::correlate, error)) return false;
    // Without smoothing, a pixel's update depends on no neighbour, so the estimate can change in
    // place.
    if (tv <= 0) {
      rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t y = y0; y < y1; ++y) {
          const std::size_t o = static_cast<std::size_t>(y) * cols;
          update_row(u.data() + o, corrected.data() + o, cols);
        }
      });
      continue;
    }
    // The divergence reads the estimate as it stood before this pass.
    rows_in_bands(rows, cols, 1, [&](std::int32_t y0, std::int32_t y1) {
      auto U = [&](std::int32_t y, std::int32_t x) {
        return static_cast<double>(u[static_cast<std::size_t>(clampi(y, 0, rows - 1)) * cols + clampi(x, 0, cols - 1)]);
      };
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = 0; x < cols; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * cols + x;
          const double t = u[i];
          const double right = U(y, x + 1), left = U(y, x - 1), down = U(y + 1, x), up = U(y - 1, x);
          // g0, g1 and g2 are gradient lengths at the pixel, its left and its upper neighbour. The
          // 1e-6 keeps them above 0, so a flat area divides 0 by 0.001 instead of by 0.
          const double g0 = std::sqrt((right - t) * (right - t) + (down - t) * (down - t) + 1e-6);
          const double g1 = std::sqrt((t - left) * (t - left) + (U(y + 1, x - 1) - left) * (U(y + 1, x - 1) - left) + 1e-6);
          const double g2 = std::sqrt((U(y - 1, x + 1) - up) * (U(y - 1, x + 1) - up) + (t - up) * (t - up) + 1e-6);
          const double div = (right - t) / g0 - (t - left) / g1 + (down - t) / g0 - (t - up) / g2;
          // A lone bright pixel has a divergence near -3.41; with tv = 0.005 the divisor is about
          // 1.017 and the peak is lowered. The clamp limits the effect of smoothing in one pass to
          // a factor between 0.8 and 1.25.
          const double e = t * corrected[i] / std::clamp(1 - tv * div, 0.8, 1.25);
          next[i] = static_cast<float>(std::clamp(e, static_cast<double>(kFloor), 4.0));
        }
      }
    });
    u.swap(next);
  }
  // dst is first written here, so it may be the same buffer as src, which every iteration reads.
  std::memcpy(dst, u.data(), sizeof(float) * n);
  return true;
}

bool wiener_f32(const float* src, std::int32_t rows, std::int32_t cols, const Psf& psf, float* dst,
                std::string* error, double nsr) {
  if (rows < 1 || cols < 1 || src == nullptr || dst == nullptr) return refuse(error, "wiener: empty image");
  if (!psf.valid()) return refuse(error, "wiener: invalid point-spread function");
  // Written as a negation so that NaN is refused too.
  if (!(nsr > 0)) return refuse(error, "wiener: the noise-to-signal ratio must be positive");
  if (psf.identity()) {
    if (dst != src) std::memcpy(dst, src, sizeof(float) * static_cast<std::size_t>(rows) * cols);
    return true;
  }
  F24Conv engine;
  if (!engine.prepare(psf, rows, cols, true, error)) return false;
  if (dst != src) return engine.run(src, dst, F24Op::wiener, error, nsr);
  std::vector<float> out(static_cast<std::size_t>(rows) * cols);
  if (!engine.run(src, out.data(), F24Op::wiener, error, nsr)) return false;
  std::memcpy(dst, out.data(), sizeof(float) * out.size());
  return true;
}

bool smart_sharpen_u8(const View8& src, const View8& dst, const IRect& rect, const SmartSharpenParams& p,
                      std::string* error) {
  if (!check_views(src, dst, rect, error)) return false;
  Psf psf;
  if (!make_psf(p.remove, psf, error, p.radius, p.angle)) return false;
  if (psf.identity()) {
    copy_rect(src, dst, rect);
    return true;
  }
  DeconvPlane plane;
  if (!read_deconv_plane(src, rect, psf_margin(p.remove, p.radius), "sharpen", plane, error)) return false;
  const std::int32_t rows = plane.rows, cols = plane.cols;
  const std::vector<float>& o = plane.o;
  const std::vector<float>& d = plane.d;
  std::vector<float> fade;
  const double noise = std::clamp(std::isfinite(p.reduce_noise) ? p.reduce_noise : 0.0, 0.0, 100.0) / 100;
  // Noise reduction drives both the damping and the smoothing: 100 % gives 0.05 and 0.005, and 0
  // turns them off.
  if (!rl_deconv_f32(o.data(), rows, cols, psf, p.more_accurate ? 30 : 10, 0.05 * noise, 0.005 * noise,
                     plane.d.data(), error))
    return false;
  auto percent = [](double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 100.0) / 100; };
  // The width is a divisor below, so a non-finite value or one under 1 % becomes 0.01.
  auto width = [](double v) { return !std::isfinite(v) || v < 1 ? 0.01 : std::min(v, 100.0) / 100; };
  const double fs = percent(p.fade_shadow), fh = percent(p.fade_highlight);
  const double ws = width(p.tonal_width_shadow), wh = width(p.tonal_width_highlight);
  const bool fades = fs > 0 || fh > 0;
  if (fades) {
    const double radius = std::clamp(std::isfinite(p.fade_radius) ? p.fade_radius : 10.0, 0.1, 100.0);
    if (!gaussian_blur_f24(o.data(), rows, cols, fade, error, radius)) return false;
  }
  const double a = std::clamp(std::isfinite(p.amount) ? p.amount : 0.0, 0.0, 500.0) / 100;
  write_deconv_plane(dst, rect, plane, [&](std::size_t k) {
    const double c = o[k], e = d[k];
    // The amount scales the change: at 200 %, a source of 0.5 and a restored 0.6 give 0.7.
    double v = c + a * (e - c);
    if (fades) {
      const double f = std::clamp(static_cast<double>(fade[k]), 0.0, 1.0);
      double g = 0;
      if (fs > 0) {
        // s is 1 at black and reaches 0 at the tonal width. With ws = 0.5, a blurred tone of 0.1
        // gives s = 0.8, so a 50 % fade takes off 0.5 * 0.64 = 0.32 of the change.
        const double s = std::clamp(1 - f / ws, 0.0, 1.0);
        g = fs * s * s;
      }
      if (fh > 0) {
        const double hgh = std::clamp(1 - (1 - f) / wh, 0.0, 1.0);
        g += fh * hgh * hgh;
      }
      // Shadow and highlight fades can overlap and add up past 1; the limit stops v from crossing
      // to the other side of c.
      v = c + (1 - std::min(g, 1.0)) * (v - c);
    }
    return v;
  });
  return true;
}

double score_psf(const float* image, std::int32_t rows, std::int32_t cols, int kind, std::int32_t border_limit,
                 double size, double angle, double scale) {
  Psf psf;
  // size is in full-resolution pixels, and scale shrinks it to match a reduced image. A function
  // taller or wider than half the image scores like a failed one.
  if (!make_psf(kind, psf, nullptr, size / scale, angle) || psf.identity() || psf.height > rows / 2 || psf.width > cols / 2)
    return 1e9;
  std::vector<float> r(static_cast<std::size_t>(rows) * cols);
  if (!wiener_f32(image, rows, cols, psf, r.data(), nullptr, 0.005)) return 1e9;
  // At most a third is skipped on a side, so that samples remain to be scored: 48 rows with a
  // limit of 35 skip 16.
  auto border = [&](std::int32_t n) { return std::max(1, std::min(n < 6 ? 1 : n / 3, border_limit)); };
  const std::int32_t br = border(rows), bc = border(cols);
  // Lower is better, and the overshoot term penalises a restoration that gains its sharp edges by
  // ringing.
  return sharpness(r, rows, cols, br, bc) + 2 * overshoot(r, rows, cols, br, bc);
}

bool estimate_psf(const View8& src, const IRect& rect, int kind, PsfEstimate& out, std::string* error,
                  double max_size) {
  out = {};
  if (!src.valid() || rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > src.rows || rect.right > src.cols)
    return refuse(error, "estimate_psf: the rect is not inside the plane");
  const double mx = std::clamp(std::isfinite(max_size) ? max_size : 8.0, 1.0, 64.0);
  // Too small an area is not an error: the call succeeds and out keeps the defaults set above.
  if (rect.width() < 48 || rect.height() < 48) return true;
  const std::int32_t h = std::min(rect.height(), 384), w = std::min(rect.width(), 384);
  // Centres the crop: a rect 1000 wide starts it 308 columns in.
  const IRect crop{rect.top + (rect.height() - h) / 2, rect.left + (rect.width() - w) / 2, 0, 0};
  const IRect crop_rect{crop.top, crop.left, crop.top + h, crop.left + w};
  std::vector<float> full;
  f24_read_plane(src, crop_rect, full);
  const std::int32_t hh = h / 2, hw = w / 2;
  std::vector<float> half(static_cast<std::size_t>(hh) * hw);
  for (std::int32_t i = 0; i < hh; ++i)
    for (std::int32_t j = 0; j < hw; ++j) {
      // Averages blocks of 2 by 2; an odd last row or column is dropped, which keeps the reads
      // inside the crop.
      const std::size_t a = static_cast<std::size_t>(2 * i) * w + 2 * j;
      half[static_cast<std::size_t>(i) * hw + j] = (full[a] + full[a + 1] + full[a + w] + full[a + w + 1]) / 4.0f;
    }
  struct Candidate {
    int kind;
    double size, angle, score;
  };
  std::vector<Candidate> candidates;
  const double top = mx + 1e-9;
  // A kind of -1 tries all three families. With mx = 8 that makes 8 Gaussian, 8 lens and 36 motion
  // candidates, the last from four lengths at nine angles.
  if (kind == -1 || kind == kPsfGaussian)
    for (double s = 1; s <= top; s += 1) candidates.push_back({kPsfGaussian, s, 0, 0});
  if (kind == -1 || kind == kPsfLens)
    for (double s = 1; s <= top; s += 1) candidates.push_back({kPsfLens, s, 0, 0});
  if (kind == -1 || kind == kPsfMotion)
    for (double s = 2; s <= top; s += 2)
      for (int a = 0; a <= 160; a += 20) candidates.push_back({kPsfMotion, s, static_cast<double>(a), 0});
  const auto coarse_border = static_cast<std::int32_t>(std::ceil(2 * mx)) + 3;
  const auto fine_border = static_cast<std::int32_t>(std::ceil(4 * mx)) + 3;
  std::vector<Candidate> kept;
  for (Candidate& c : candidates) {
    c.score = score_psf(half.data(), hh, hw, c.kind, coarse_border, c.size, c.angle, 2);
    if (c.score < 1e8) kept.push_back(c);
  }
  // The stable sort keeps equal scores in the order of the candidate list, which decides who stays
  // among the four.
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  if (kept.size() > 4) kept.resize(4);
  PsfEstimate best;
  // The untouched crop sets the score to beat. If no candidate goes below it, the default kind,
  // size and angle are returned with this score.
  best.score = sharpness(full, h, w, std::min(h / 3, fine_border), std::min(w / 3, fine_border));
  for (const Candidate& c : kept) {
    // Retries the survivors at full resolution, half a pixel and, for motion, ten degrees to
    // either side: length 4 at 40 degrees tries nine combinations when mx allows 4.5.
    for (double s : {c.size - 0.5, c.size, c.size + 0.5}) {
      if (s < 0.5 || s > mx) continue;
      const std::vector<double> angles =
          c.kind == kPsfMotion ? std::vector<double>{c.angle - 10, c.angle, c.angle + 10} : std::vector<double>{0};
      for (double a : angles) {
        const double score = score_psf(full.data(), h, w, c.kind, fine_border, s, a, 1);
        if (score < best.score) best = {static_cast<std::uint8_t>(c.kind), s, a, score};
      }
    }
  }
  out = best;
  return true;
}

bool deblur_u8(const View8& src, const View8& dst, const IRect& rect, const PsfEstimate& estimate, double noise,
               double amount, std::string* error) {
  if (!check_views(src, dst, rect, error)) return false;
  Psf psf;
  if (!make_psf(estimate.kind, psf, error, estimate.size, estimate.angle)) return false;
  if (psf.identity()) {
    copy_rect(src, dst, rect);
    return true;
  }
  DeconvPlane plane;
  if (!read_deconv_plane(src, rect, psf_margin(estimate.kind, estimate.size), "deblur", plane, error)) return false;
  // An exponential scale: 0.0001 at noise 0, about 0.0032 at 50 and 0.1 at 100. Negative or NaN
  // noise takes the low end, so wiener_f32 gets the positive ratio it requires.
  const double nsr = !(noise >= 0) ? 0.0001 : 0.0001 * std::pow(1000.0, std::min(noise, 100.0) / 100);
  if (!wiener_f32(plane.o.data(), plane.rows, plane.cols, psf, plane.d.data(), error, nsr)) return false;
  const double a = std::clamp(std::isfinite(amount) ? amount : 0.0, 0.0, 500.0) / 100;
  write_deconv_plane(dst, rect, plane, [&](std::size_t k) {
    const double c = plane.o[k];
    return c + a * (plane.d[k] - c);
  });
  return true;
}

}  // namespace photodoc::fast
