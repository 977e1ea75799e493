/*
 * Splits a luma plane into a non-local means estimate and the residual it removed, thresholds the
 * residual with Haar wavelets, adds it back and optionally sharpens. The luma stage has to run
 * before the chroma stage, because it measures the sigma that tunes the guided filter and yields
 * the luma used as guide. Rows are spread over the worker pool, pass by pass. A failure answers
 * false and may leave dst partly processed.
 */
#include "raster-engine/filters/denoise_stages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/haar_wavelet.h"
#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/filters/nlm_filter.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

bool same_size(const ConstPlaneF& a, const PlaneF& b) {
  return b.valid() && b.width == a.width && b.height == a.height;
}

void copy_plane(const ConstPlaneF& src, const PlaneF& dst) {
  if (src.data == dst.data && src.stride == dst.stride) return;
  for (std::int32_t y = 0; y < src.height; ++y)
    std::memmove(dst.row(y), src.row(y), sizeof(float) * static_cast<std::size_t>(src.width));
}

std::int32_t round_half_away(double v) { return static_cast<std::int32_t>(std::round(v)); }

// Runs row(y) for every row on the workers.
template <typename Row>
void each_row(std::int32_t height, std::int32_t threads, const Row& row) {
  // Rows run concurrently, so a callback may write only to its own row.
  platform::parallel_bands(height, 16, threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) row(y);
  });
}

// Computes out[x] as the sum of w[k] * in[x + k], so in must hold n + taps - 1 samples. Keeping
// pixels in the inner loop lets it run over contiguous floats.
KORVI_VECTOR_CLONES
void taps_fma(const float* in, const float* w, std::int32_t taps, std::int32_t n, float* out) {
  for (std::int32_t x = 0; x < n; ++x) out[x] = 0;
  for (std::int32_t k = 0; k < taps; ++k) {
    const float wk = w[k];
    const float* src = in + k;
    for (std::int32_t x = 0; x < n; ++x) out[x] = std::fma(wk, src[x], out[x]);
  }
}

KORVI_VECTOR_CLONES
void fma_row(const float* in, float w, std::int32_t n, float* acc) {
  for (std::int32_t x = 0; x < n; ++x) acc[x] = std::fma(w, in[x], acc[x]);
}

}  // namespace

// NaN already fails v > 0; the finite test is what turns positive infinity into 0 instead of top.
double denoise_range(double v, double top) { return std::isfinite(v) && v > 0 ? std::min(v, top) : 0.0; }

std::int32_t nlm_patch_radius(double strength) { return denoise_range(strength, 10) >= 7 ? 3 : 2; }

// Gives 1 to 4: strength 4 yields 1.2, rounded to 1, so radius 2, and strength 10 yields radius 4.
std::int32_t nlm_search_radius(double strength) {
  return 1 + std::clamp(round_half_away(0.3 * denoise_range(strength, 10)), 0, 3);
}

// Proportional to the noise: 0.95 sigma at strength 4. kNoiseFloor replaces a smaller sigma, so h
// does not shrink further on a nearly noiseless plane.
double nlm_h(double strength, double sigma) {
  return (0.35 + 0.15 * denoise_range(strength, 10)) * std::max(sigma, static_cast<double>(kNoiseFloor));
}

bool denoise_is_noop(const DenoiseOptions& o) {
  return denoise_range(o.strength, 10) <= 0 && denoise_range(o.reduce_color_noise, 100) <= 0 &&
         denoise_range(o.sharpen_details, 100) <= 0 && !o.remove_jpeg_artifact;
}

// dst may alias src because non-local means writes to a separate buffer and the residual is then
// formed pixel by pixel, after which src is not read again.
bool denoise_luma_f32(const ConstPlaneF& src, const DenoiseOptions& options, const PlaneF& dst, float* sigma_out,
                      std::string* error) {
  if (!src.valid()) return refuse(error, "denoise_luma_f32: invalid source");
  if (!same_size(src, dst)) return refuse(error, "denoise_luma_f32: the destination must have the source's size");
  const double sharpen = denoise_range(options.sharpen_details, 100);
  const double strength = denoise_range(options.strength, 10);
  const std::int32_t w = src.width, h = src.height, threads = options.threads;

  OwnedPlaneF cleaned;
  ConstPlaneF working = src;
  if (options.remove_jpeg_artifact) {
    if (!cleaned.allocate(w, h)) return refuse(error, "denoise_luma_f32: out of memory");
    if (!reduce_jpeg_artifacts_f32(src, cleaned.plane, 8, 0.6, 0.4, 0, 0, threads, error)) return false;
    working = cleaned.plane;
  }
  // Measured after artifact removal, so sigma describes the plane that is actually filtered. It is
  // reported even when strength is 0.
  const float sigma = estimate_noise_sigma(working);
  if (sigma_out != nullptr) *sigma_out = sigma;

  OwnedPlaneF means;
  if (strength > 0) {
    if (!means.allocate(w, h)) return refuse(error, "denoise_luma_f32: out of memory");
    NLMOptions nlm;
    nlm.patch_radius = nlm_patch_radius(strength);
    nlm.search_radius = nlm_search_radius(strength);
    nlm.h = nlm_h(strength, sigma);
    nlm.sigma = sigma;
    nlm.threads = threads;
    if (!nlm_f32(working, nlm, means.plane, error)) return false;
    // The residual lives in dst until the means are added back.
    each_row(h, threads, [&](std::int32_t y) {
      const float* a = working.row(y);
      const float* n = means.plane.row(y);
      float* r = dst.row(y);
      for (std::int32_t x = 0; x < w; ++x) r[x] = a[x] - n[x];
    });
    const double pd = options.preserve_details;
    // The threshold is three sigma scaled by the share not preserved: 25 percent with a sigma of
    // 0.02 gives 0.75 * 3 * 0.02 = 0.045. NaN, infinite and negative percentages give the full
    // three sigma.
    const double f = std::isfinite(pd) && pd >= 0 ? 1 - std::min(pd, 100.0) / 100 : 1;
    const auto threshold = static_cast<float>(f * 3 * sigma);
    // At 100 percent the threshold is 0 and the whole residual goes back. Planes with a side of 7
    // or less skip the wavelet step too.
    if (threshold > 0 && w > 7 && h > 7) {
      if (!haar_denoise(dst, haar_level_count(w, h, 3), error, threshold)) return false;
    }
    each_row(h, threads, [&](std::int32_t y) {
      const float* n = means.plane.row(y);
      float* r = dst.row(y);
      for (std::int32_t x = 0; x < w; ++x) r[x] = n[x] + r[x];
    });
  } else {
    copy_plane(working, dst);
  }

  if (sharpen > 0) {
    if (!means.plane.valid() && !means.allocate(w, h)) return refuse(error, "denoise_luma_f32: out of memory");
    if (!small_gaussian_f32(dst, 1.0, means.plane, threads, error)) return false;
    // Pushes pixels away from their blur: at 50 percent, 0.6 over a blurred 0.5 becomes 0.65. The
    // result is not clamped, so strong edges can leave 0..1.
    const auto k = static_cast<float>(sharpen / 100);
    each_row(h, threads, [&](std::int32_t y) {
      const float* b = means.plane.row(y);
      float* d = dst.row(y);
      for (std::int32_t x = 0; x < w; ++x) d[x] = d[x] + k * (d[x] - b[x]);
    });
  }
  return true;
}

// amount acts twice: it widens the filter radius and sets how far the result moves from the
// original chroma towards the filtered one.
bool denoise_chroma_f32(const ConstPlaneF& guide, const ConstPlaneF& chroma, const PlaneF& dst, double amount,
                        float sigma, std::int32_t threads, std::string* error) {
  if (!guide.valid() || !chroma.valid()) return refuse(error, "denoise_chroma_f32: invalid source");
  if (guide.width != chroma.width || guide.height != chroma.height)
    return refuse(error, "denoise_chroma_f32: the guide and the chroma plane must have the same size");
  if (!same_size(chroma, dst)) return refuse(error, "denoise_chroma_f32: the destination must have the source's size");
  const double a = denoise_range(amount, 100);
  if (a == 0) {
    copy_plane(chroma, dst);
    return true;
  }
  const double s = std::max(static_cast<double>(sigma), static_cast<double>(kNoiseFloor));
  GuidedOptions g;
  // Runs from 1 to 13; amount 50 gives 6 + 1 = 7.
  g.radius = round_half_away(0.12 * a) + 1;
  // This is (2s) squared, so guide variation well below two sigma is smoothed over while stronger
  // edges are kept.
  g.eps = 4 * s * s;
  g.subsample = 1;
  g.threads = threads;
  OwnedPlaneF filtered;
  if (!filtered.allocate(chroma.width, chroma.height)) return refuse(error, "denoise_chroma_f32: out of memory");
  if (!guided_filter(guide, chroma, g, filtered.plane, error)) return false;
  const auto k = static_cast<float>(a / 100);
  each_row(chroma.height, threads, [&](std::int32_t y) {
    const float* c = chroma.row(y);
    const float* f = filtered.plane.row(y);
    float* d = dst.row(y);
    for (std::int32_t x = 0; x < chroma.width; ++x) d[x] = c[x] + k * (f[x] - c[x]);
  });
  return true;
}

// Blurs rows into tmp, then columns from tmp into dst. dst is not written until the first pass has
// read the whole source, which is what allows dst to be src.
bool small_gaussian_f32(const ConstPlaneF& src, double sigma, const PlaneF& dst, std::int32_t threads,
                        std::string* error) {
  if (!src.valid()) return refuse(error, "small_gaussian_f32: invalid source");
  if (!same_size(src, dst)) return refuse(error, "small_gaussian_f32: the destination must have the source's size");
  // Positive infinity counts as 16 here, NaN and negative infinity as 0.
  const double sd = std::isfinite(sigma) ? std::clamp(sigma, 0.0, 16.0) : (sigma > 0 ? 16.0 : 0.0);
  if (sd <= 1e-6) {
    copy_plane(src, dst);
    return true;
  }
  // Three deviations on each side: a sigma of 1 gives r = 3 and 7 taps, the limit of 16 gives 97.
  const std::int32_t r = std::max(1, static_cast<std::int32_t>(std::ceil(3 * sd)));
  const std::int32_t taps = 2 * r + 1;
  std::vector<double> wd(static_cast<std::size_t>(taps));
  double total = 0;
  for (std::int32_t k = -r; k <= r; ++k) {
    wd[static_cast<std::size_t>(k + r)] = std::exp(-(static_cast<double>(k) * k) / (2 * sd * sd));
    total += wd[static_cast<std::size_t>(k + r)];
  }
  std::vector<float> weight(static_cast<std::size_t>(taps));
  for (std::int32_t k = 0; k < taps; ++k)
    weight[static_cast<std::size_t>(k)] = static_cast<float>(wd[static_cast<std::size_t>(k)] / total);
  const std::int32_t w = src.width, h = src.height;
  OwnedPlaneF tmp;
  if (!tmp.allocate(w, h)) return refuse(error, "small_gaussian_f32: out of memory");
  const std::int32_t padded = w + 2 * r;
  // Each band pads its rows with replicated edges into a line of its own.
  const platform::BandPlan plan = platform::plan_bands(h, 16, threads > 0 ? threads : platform::band_budget());
  std::vector<std::vector<float>> lines(static_cast<std::size_t>(std::max(plan.bands, 1)),
                                        std::vector<float>(static_cast<std::size_t>(padded)));
  platform::parallel_bands(h, plan, [&](int first, int last) {
    // Dividing a band's first row by band_length gives its index, which needs the same plan that
    // sized lines.
    float* line = lines[static_cast<std::size_t>(first / std::max(plan.band_length, 1))].data();
    for (int y = first; y < last; ++y) {
      const float* in = src.row(y);
      // With w = 4 and r = 3, the line holds in[0] four times, in[1], in[2], then in[3] four
      // times.
      for (std::int32_t i = 0; i < padded; ++i) line[i] = in[std::clamp(i - r, 0, w - 1)];
      taps_fma(line, weight.data(), taps, w, tmp.plane.row(y));
    }
  });
  // Has to wait for the complete row pass, as a row near a band's edge reads tmp rows from the
  // neighbouring band.
  platform::parallel_bands(h, plan, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      float* out = dst.row(y);
      // fma_row accumulates, and dst may still hold source pixels.
      std::fill(out, out + w, 0.0f);
      for (std::int32_t k = -r; k <= r; ++k)
        fma_row(tmp.plane.row(std::clamp(y + k, 0, h - 1)), weight[static_cast<std::size_t>(k + r)], w, out);
    }
  });
  return true;
}

}  // namespace photodoc::fast
