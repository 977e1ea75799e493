/*
 * Damps the periodic dots in an 8-bit plane by scaling samples of its two-dimensional spectrum.
 * descreen_settings turns user options into bounded frequencies; descreen_plane then pads,
 * transforms, chooses peaks, optionally draws the spectrum, multiplies in the notches and
 * transforms back. All stages share one half spectrum, so detection and the picture have to read
 * it before the notches change it in place. Work is split into bands of rows, and only the merged
 * candidate list needs a lock. descreen_u8 and descreen_spectrum both end in descreen_plane, one
 * passing a destination and the other a spectrum to fill.
 */
#include "raster-engine/kernels/descreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/fft_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kAllocationFailed = "Descreen could not allocate the transform (the region is too large)";
// Just above 0.707, the radius of the corner where both axes reach 0.5, so a harmonic past this
// limit has its centre outside the spectrum.
constexpr double kLastHarmonic = 0.72;

struct Candidate {
  float fx, fy, ratio, magnitude;
  std::int64_t order;  // row-major position, for a deterministic sort
};

void copy_region(const std::uint8_t* source, std::int64_t source_stride, std::int32_t width, std::int32_t height,
                 std::uint8_t* destination, std::int64_t destination_stride) {
  parallel_bands({0, 0, height, width}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y)
      std::memcpy(destination + y * destination_stride, source + y * source_stride, static_cast<std::size_t>(width));
  });
}

// Rows of the half spectrum in bands.
void spectrum_rows(std::size_t rows, std::size_t cols, const std::function<void(std::size_t, std::size_t)>& body) {
  parallel_bands({0, 0, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols)}, 0,
                 [&](const IRect& band) { body(static_cast<std::size_t>(band.top), static_cast<std::size_t>(band.bottom)); });
}

// Halves move away from zero: 255.5 gives 256 and -0.5 gives -1, which the picture code then
// rejects as out of range.
std::int64_t round_half_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

}  // namespace

// Percentages of Nyquist become cycles per sample through / 100 * 0.5, so a radius of 1.5 gives a
// sigma of 0.0075 and a protect of 6 gives 0.03. A screen value outside 0 to 4 sets no ring, no
// detection and no peaks, which makes descreen_plane copy the plane unchanged.
DescreenSettings descreen_settings(const DescreenOptions& o) {
  DescreenSettings s;
  s.strength = std::clamp(o.strength, 0.0, 1.0);
  s.notch_sigma = o.radius < 0.05 ? 0.00025 : std::min(o.radius, 25.0) / 100 * 0.5;
  s.notch_sigma = std::max(s.notch_sigma, 0.0002);
  s.protect_radius = std::clamp(o.protect, 0.0, 50.0) / 100 * 0.5;
  if (o.screen >= 1 && o.screen <= 3) {
    const double lpi = o.screen == 1 ? 85 : o.screen == 2 ? 133 : 150;
    // Lines per inch over samples per inch gives cycles per sample: 133 lpi at 300 dpi is 0.443.
    // At 0.5 or more the ring is switched off with 0, as happens for 150 lpi at 300 dpi.
    const double f = lpi / std::max(o.scan_dpi, 1.0);
    s.screen_frequency = f >= 0.5 ? 0 : f;
  }
  s.harmonics = std::clamp(o.harmonics, 1, 4);
  s.max_peaks = std::clamp(o.peaks, 1, 32);
  s.detect = o.screen == 0;
  if (o.screen == 4) {
    for (const DescreenPeak& p : o.peak_list) {
      if (s.peak_list.size() >= 32) break;
      // Clamping would let a NaN through, so such peaks are dropped here; they do not count
      // towards the limit of 32.
      if (!std::isfinite(p.fx) || !std::isfinite(p.fy)) continue;
      DescreenPeak q{std::clamp(p.fx, -0.5f, 0.5f), std::clamp(p.fy, -0.5f, 0.5f), p.weight};
      // A real image has equal magnitudes at (fx, fy) and (-fx, -fy), and the half spectrum stores
      // only fx >= 0. A peak at (-0.2, 0.1) is therefore kept as (0.2, -0.1).
      if (q.fx < 0) q = {-q.fx, -q.fy, q.weight};
      s.peak_list.push_back(q);
    }
  }
  return s;
}

// Peaks and the spectrum picture are delivered before the destination is considered, so both show
// the plane before damping. The destination is written only by a plain copy or after the inverse
// transform has succeeded; a failure leaves it as it was.
bool descreen_plane(const std::uint8_t* source, std::int64_t source_stride, std::int32_t width, std::int32_t height,
                    std::uint8_t* destination, std::int64_t destination_stride, const DescreenSettings& settings,
                    std::vector<DescreenPeak>* peaks_out, DescreenSpectrum* spectrum, std::string* error) {
  // Planes this small are copied as they are, and a spectrum passed in is not touched.
  if (width < 8 || height < 8) {
    if (destination != nullptr) copy_region(source, source_stride, width, height, destination, destination_stride);
    if (peaks_out != nullptr) peaks_out->clear();
    return true;
  }
  const std::size_t F = fft_good_size(static_cast<std::size_t>(width));
  const std::size_t G = fft_good_size(static_cast<std::size_t>(height));
  // The limit applies to the padded size, while the message reports the size of the region itself.
  if (F * G > 64000000) {
    const auto mpx = static_cast<std::int64_t>(static_cast<double>(width) * height / 1000000.0);
    return refuse(error, "Descreen needs a region of at most 64 megapixels (this one is " + std::to_string(mpx) +
                             " Mpx) — select a smaller area");
  }
  // Real input makes the other columns redundant, so each of the G rows keeps F / 2 + 1 of them; F
  // = 12 keeps 7.
  const std::size_t H = F / 2 + 1;
  std::vector<float> P;
  std::vector<Complex> X;
  try {
    P.resize(F * G);
    X.resize(G * H);
  } catch (const std::bad_alloc&) {
    return refuse(error, kAllocationFailed);
  }
  const std::int32_t w = width, h = height;
  parallel_bands({0, 0, h, w}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = source + y * source_stride;
      float* row = P.data() + static_cast<std::size_t>(y) * F;
      for (std::int32_t x = 0; x < w; ++x) row[x] = in[x];
      const float first = row[0], last = row[w - 1];
      // The transform treats a row as periodic, so a jump from its last sample to its first would
      // smear energy along the axis. The padding ramps between them instead: with w = 10, F = 12,
      // last = 30 and first = 0, the span is 3 and the padding holds 20 and 10 before the row
      // wraps to 0.
      const double span = static_cast<double>(F - static_cast<std::size_t>(w) + 1);
      for (std::size_t k = 1; k <= F - static_cast<std::size_t>(w); ++k)
        row[static_cast<std::size_t>(w) - 1 + k] = static_cast<float>(last + (first - last) * (static_cast<double>(k) / span));
    }
  });
  {
    // The same ramp down the columns. It has to follow the row pass, because it runs over all F
    // columns and reads their horizontal padding too.
    const float* first = P.data();
    const float* last = P.data() + static_cast<std::size_t>(h - 1) * F;
    const double span = static_cast<double>(G - static_cast<std::size_t>(h) + 1);
    for (std::size_t k = 1; k <= G - static_cast<std::size_t>(h); ++k) {
      float* row = P.data() + (static_cast<std::size_t>(h) - 1 + k) * F;
      const double t = static_cast<double>(k) / span;
      for (std::size_t x = 0; x < F; ++x) row[x] = static_cast<float>(last[x] + (first[x] - last[x]) * t);
    }
  }
  if (!fft2d_r2c(P.data(), G, F, X.data(), error)) return false;

  const double protect = settings.protect_radius, sigma = settings.notch_sigma;
  // Rows past G / 2 hold negative frequencies: with G = 10, row 5 is 0.5 and row 6 is -0.4.
  auto fy_of = [G](std::size_t k) {
    return k > G / 2 ? (static_cast<double>(k) - static_cast<double>(G)) / static_cast<double>(G)
                     : static_cast<double>(k) / static_cast<double>(G);
  };
  auto fx_of = [F](std::size_t l) { return static_cast<double>(l) / static_cast<double>(F); };

  std::vector<DescreenPeak> peaks = settings.peak_list;
  if (settings.detect) {
    peaks.clear();
    // The background is averaged per ring of radius, 1/1024 wide, because one global average would
    // hide weak peaks where the spectrum is low. Radius 0.25 falls in bin 256; everything from 0.5
    // outwards shares bin 511.
    std::vector<double> bin_sum(512, 0.0);
    std::vector<std::uint64_t> bin_count(512, 0);
    for (std::size_t k = 0; k < G; ++k) {
      const double fy = fy_of(k);
      for (std::size_t l = 0; l < H; ++l) {
        const double fx = fx_of(l), r = std::sqrt(fx * fx + fy * fy);
        if (r < protect) continue;
        const auto bin = std::min<std::size_t>(static_cast<std::size_t>(std::floor(r * 1024)), 511);
        bin_sum[bin] += std::abs(X[k * H + l]);
        ++bin_count[bin];
      }
    }
    std::vector<double> average(512, 0.0);
    for (std::size_t b = 0; b < 512; ++b) average[b] = bin_count[b] ? bin_sum[b] / static_cast<double>(bin_count[b]) : 0.0;
    std::vector<Candidate> candidates;
    std::mutex lock;
    spectrum_rows(G, H, [&](std::size_t k0, std::size_t k1) {
      std::vector<Candidate> local;
      for (std::size_t k = k0; k < k1; ++k) {
        const double fy = fy_of(k);
        for (std::size_t l = 0; l < H; ++l) {
          // Column 0 stores both members of each mirrored pair, so its negative half is skipped to
          // avoid listing one peak twice.
          if (l == 0 && k > G / 2) continue;
          const double fx = fx_of(l), r = std::sqrt(fx * fx + fy * fy);
          if (r < protect || r > 0.5) continue;
          const float m = std::abs(X[k * H + l]);
          const auto bin = std::min<std::size_t>(static_cast<std::size_t>(std::floor(r * 1024)), 511);
          // A candidate needs at least three times its ring's average: with an average of 40, 130
          // passes with ratio 3.25 and 119 fails. Empty or all-zero rings are excluded, which also
          // protects the division below.
          if (!(average[bin] > 0) || m < 3 * average[bin]) continue;
          bool peak = true;
          for (int dy = -2; dy <= 2 && peak; ++dy) {
            // Rows wrap around, as the spectrum is periodic; adding G keeps the unsigned sum from
            // going below zero. With G = 10, k = 0 and dy = -2 this gives row 8. Columns do not
            // wrap, and neighbours beyond either end are ignored.
            const std::size_t kk = (k + G + static_cast<std::size_t>(dy + static_cast<int>(G))) % G;
            for (int dx = -2; dx <= 2; ++dx) {
              if (dy == 0 && dx == 0) continue;
              const std::int64_t ll = static_cast<std::int64_t>(l) + dx;
              if (ll < 0 || ll >= static_cast<std::int64_t>(H)) continue;
              // Only a strictly larger neighbour disqualifies, so equal neighbours can both
              // survive; the gap test below then thins them out.
              if (std::abs(X[kk * H + static_cast<std::size_t>(ll)]) > m) {
                peak = false;
                break;
              }
            }
          }
          if (peak)
            local.push_back({static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(m / average[bin]), m,
                             static_cast<std::int64_t>(k * H + l)});
        }
      }
      std::lock_guard<std::mutex> guard(lock);
      candidates.insert(candidates.end(), local.begin(), local.end());
    });
    // Bands append in whatever order they finish. Breaking ties by position makes the order, and
    // so the chosen peaks, independent of thread timing.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.magnitude != b.magnitude ? a.magnitude > b.magnitude : a.order < b.order;
    });
    const double min_gap = 2 * sigma;
    for (const Candidate& c : candidates) {
      if (static_cast<std::int32_t>(peaks.size()) >= settings.max_peaks) break;
      bool near = false;
      for (const DescreenPeak& p : peaks) {
        // The second distance compares with the peak reflected in fy, because each peak is later
        // notched at both places. A screen showing (0.2, 0.2) and (0.2, -0.2) thus uses up one
        // entry of max_peaks.
        const double d1 = std::hypot(c.fx - p.fx, c.fy - p.fy), d2 = std::hypot(c.fx - p.fx, c.fy + p.fy);
        if (d1 < min_gap || d2 < min_gap) {
          near = true;
          break;
        }
      }
      if (!near) peaks.push_back({c.fx, c.fy, c.ratio});
    }
  }
  if (peaks_out != nullptr) *peaks_out = peaks;

  if (spectrum != nullptr) {
    const std::int32_t sh = static_cast<std::int32_t>(std::min<std::size_t>(G, 512));
    const std::int32_t sw = static_cast<std::int32_t>(std::min<std::size_t>(F, 512));
    // Each cell keeps the largest magnitude that falls in it, so a narrow peak survives the
    // reduction to at most 512 cells a side.
    std::vector<float> best(static_cast<std::size_t>(sw) * sh, 0.0f);
    double g = 0;
    // The brightest sample is sought away from the centre, since the zero frequency carries the
    // image mean and would darken everything else. The centre may exceed g and is clamped to
    // white.
    const double floor_r = std::max(protect, 0.01);
    for (std::size_t k = 0; k < G; ++k) {
      const double fy = fy_of(k);
      for (std::size_t l = 0; l < H; ++l) {
        const double fx = fx_of(l);
        const float m = std::abs(X[k * H + l]);
        if (std::sqrt(fx * fx + fy * fy) >= floor_r) g = std::max(g, static_cast<double>(m));
        // Drawing each sample at both signs fills in the half that is not stored.
        for (int sign : {1, -1}) {
          const std::int64_t row = round_half_away(sign * fy * sh + sh / 2.0 - 0.5);
          const std::int64_t col = round_half_away(sign * fx * sw + sw / 2.0 - 0.5);
          if (row < 0 || col < 0 || row >= sh || col >= sw) continue;
          float& cell = best[static_cast<std::size_t>(row) * sw + static_cast<std::size_t>(col)];
          cell = std::max(cell, m);
        }
      }
    }
    // With nothing but zeros outside the centre the scale would be log(1) = 0, a division by zero.
    if (g <= 0) g = 1;
    spectrum->width = sw;
    spectrum->height = sh;
    spectrum->pixels.resize(best.size());
    const double scale = std::log(g + 1);
    for (std::size_t i = 0; i < best.size(); ++i)
      spectrum->pixels[i] = static_cast<std::uint8_t>(
          round_half_away(std::clamp(std::log(static_cast<double>(best[i]) + 1) / scale, 0.0, 1.0) * 255));
    spectrum->peaks = peaks;
  }
  if (destination == nullptr) return true;
  const double s = settings.strength, f0 = settings.screen_frequency;
  // With nothing to damp, copying keeps the samples exact and saves the inverse transform.
  if (s <= 0 || (peaks.empty() && f0 <= 0)) {
    copy_region(source, source_stride, width, height, destination, destination_stride);
    return true;
  }
  const double two_sigma2 = 2 * sigma * sigma, reach2 = 36 * sigma * sigma;
  if (f0 > 0) {
    spectrum_rows(G, H, [&](std::size_t k0, std::size_t k1) {
      for (std::size_t k = k0; k < k1; ++k) {
        const double fy = fy_of(k);
        for (std::size_t l = 0; l < H; ++l) {
          const double fx = fx_of(l), r = std::sqrt(fx * fx + fy * fy);
          if (r < protect) continue;
          double u = 1;
          // A ruling alone gives no direction, so the whole ring at each multiple is damped. With
          // f0 = 0.283 and two harmonics the rings lie at 0.283 and 0.567; on a ring's centre
          // line, strength 0.5 halves the sample.
          for (int n = 1; n <= settings.harmonics && f0 * n <= kLastHarmonic; ++n) {
            const double d = r - f0 * n;
            u *= 1 - s * std::exp(-d * d / two_sigma2);
          }
          u = std::max(u, 0.0);
          if (u < 1) X[k * H + l] *= static_cast<float>(u);
        }
      }
    });
  }
  // A notch reaches 6 sigma; only the samples within it are visited, in
  // peak, harmonic and mirror order as for a single sample.
  const double reach = 6 * sigma;
  auto notch = [&](double cx, double cy) {
    // Rows are walked by signed index, so a notch across fy = 0 stays one continuous range. For G
    // = 10 the bounds are -4 to 5, matching fy_of, and no row is visited twice.
    const auto t0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil((cy - reach) * static_cast<double>(G))),
                                           -static_cast<std::int64_t>(G - 1 - G / 2));
    const auto t1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor((cy + reach) * static_cast<double>(G))),
                                           static_cast<std::int64_t>(G / 2));
    // A centre beyond the last column is not folded back: only its tail inside the spectrum acts,
    // and the range may be empty.
    const auto l0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil((cx - reach) * static_cast<double>(F))), 0);
    const auto l1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor((cx + reach) * static_cast<double>(F))),
                                           static_cast<std::int64_t>(H) - 1);
    for (std::int64_t t = t0; t <= t1; ++t) {
      const std::size_t k = static_cast<std::size_t>(t < 0 ? t + static_cast<std::int64_t>(G) : t);
      const double fy = fy_of(k);
      for (std::int64_t l = l0; l <= l1; ++l) {
        const double fx = fx_of(static_cast<std::size_t>(l));
        // Protection is tested per sample, so a notch near the protected disc is cut off at its
        // edge.
        if (std::sqrt(fx * fx + fy * fy) < protect) continue;
        const double d = (fx - cx) * (fx - cx) + (fy - cy) * (fy - cy);
        if (d > reach2) continue;
        const double u = std::max(1 - s * std::exp(-d / two_sigma2), 0.0);
        if (u < 1) X[k * H + static_cast<std::size_t>(l)] *= static_cast<float>(u);
      }
    }
  };
  for (const DescreenPeak& p : peaks) {
    for (int n = 1; n <= settings.harmonics; ++n) {
      const double px = static_cast<double>(p.fx) * n, py = static_cast<double>(p.fy) * n;
      // Harmonics only move outwards, so the first one past the limit ends the loop: a peak at
      // (0.3, 0.2) has its second at radius 0.721 and gets one notch pair.
      if (std::sqrt(px * px + py * py) > kLastHarmonic) break;
      notch(px, py);
      notch(px, -py);
    }
  }
  if (!fft2d_c2r_consuming(X.data(), G, F, P.data(), true, error)) return false;
  parallel_bands({0, 0, h, w}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const float* row = P.data() + static_cast<std::size_t>(y) * F;
      std::uint8_t* out = destination + y * destination_stride;
      // Damping can push values outside 0 to 255, and converting those to a byte without the clamp
      // would be undefined. Padding columns and rows are left behind here.
      for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<std::uint8_t>(std::clamp(std::round(row[x]), 0.0f, 255.0f));
    }
  });
  return true;
}

// The source is offset to the corner of rect but the destination is not, so its first sample
// receives the top-left sample of rect.
bool descreen_u8(const View8& source, const View8& destination, const IRect& rect, const DescreenOptions& options,
                 std::vector<DescreenPeak>* peaks_out, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  return descreen_plane(source.row(rect.top) + rect.left, source.stride, rect.width(), rect.height(), destination.data,
                        destination.stride, descreen_settings(options), peaks_out, nullptr, error);
}

bool descreen_spectrum(const View8& source, const IRect& rect, const DescreenOptions& options, DescreenSpectrum* out,
                       std::string* error) {
  // Cleared before the checks, so a refused or tiny region leaves an empty picture instead of an
  // earlier one.
  if (out != nullptr) *out = {};
  if (!source.valid()) return refuse(error, "invalid plane view");
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > source.rows || rect.right > source.cols)
    return refuse(error, "the spectrum rect is not inside the source plane");
  // Stands in when the caller passes no output, so the transform still runs and can report its
  // errors.
  DescreenSpectrum local;
  return descreen_plane(source.row(rect.top) + rect.left, source.stride, rect.width(), rect.height(), nullptr, 0,
                        descreen_settings(options), nullptr, out != nullptr ? out : &local, error);
}

}  // namespace photodoc::fast
