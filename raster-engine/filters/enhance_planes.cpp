/*
 * Implements local contrast, fine texture and haze removal on float planes, and the 8-bit entry
 * that runs them. enhance_planes converts the rect to floats in 0…1, derives one base plane from
 * the channels and picks a method by kind. Clarity and Texture build a single detail plane from
 * that base and add it to each processed channel, while Dehaze uses the base as the guide for its
 * transmission map. Results are clamped and turned back into bytes at the end. Work is split into
 * row bands by enhance_rows, and big buffers that cannot be allocated end in an error message.
 */
#include "raster-engine/filters/enhance_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/pyramid.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr const char* kOutOfMemory =
    "not enough memory: this filter builds image pyramids of the whole selection — try a smaller selection";

// The stride counts floats, not bytes, and may exceed the width but never fall below it.
bool plane_ok(const ConstPlaneF& p) { return p.data != nullptr && p.width > 0 && p.height > 0 && p.stride >= p.width; }
bool same_size(const ConstPlaneF& a, const ConstPlaneF& b) { return a.width == b.width && a.height == b.height; }

PlaneF view_of(std::vector<float>& v, std::int32_t w, std::int32_t h) { return {v.data(), w, h, w}; }

// One more pyramid level for each doubling of the radius: up to 2 gives 2 levels, 10 gives 5, and
// 4096 gives the maximum of 13. A non-finite radius counts as 1.
int clarity_levels(double radius) {
  const double r = std::clamp(std::isfinite(radius) ? radius : 1.0, 1.0, 4096.0);
  int levels = 2;
  for (double limit = 2; r > limit && levels < 13; limit *= 2) ++levels;
  return levels;
}

// Clamped before rounding, so the result stays within 1…hi for a whole hi, and a NaN never reaches
// the integer cast.
std::int32_t round_radius(double radius, double hi) {
  const double r = std::clamp(std::isfinite(radius) ? radius : 1.0, 1.0, hi);
  return static_cast<std::int32_t>(std::round(r));
}

// Sliding minimum over one line of `n` values spaced `step` apart.
void min_line(const float* in, std::int64_t step, std::int32_t n, int r, float* out, std::int64_t out_step,
              std::vector<std::int32_t>& queue) {
  // The queue holds indices whose values rise from head to tail, so the head is always the
  // window's minimum. Every index enters once and leaves at most once, which keeps the cost per
  // sample independent of the radius. Input and output must be separate, because queued indices
  // are looked up in the input again later.
  queue.resize(static_cast<std::size_t>(n) + 1);
  std::int32_t head = 0, tail = 0;
  // Runs r steps past the end so that the last r outputs are produced; no new values enter there
  // and the window just shrinks. For 5, 3, 4 with r = 1 the output is 3, 3, 3.
  for (std::int32_t k = 0; k < n + r; ++k) {
    if (k < n) {
      const float v = in[k * step];
      while (tail > head && in[queue[static_cast<std::size_t>(tail - 1)] * step] >= v) --tail;
      queue[static_cast<std::size_t>(tail++)] = k;
    }
    // The output trails the input by r, as the window of p reaches to p + r, which is k. Indices
    // below p - r, that is k - 2r, have left the window and are dropped from the head.
    const std::int32_t p = k - r;
    if (p < 0) continue;
    while (queue[static_cast<std::size_t>(head)] < k - 2 * r) ++head;
    out[p * out_step] = in[queue[static_cast<std::size_t>(head)] * step];
  }
}

}  // namespace

// fn receives a half-open range of rows, and ranges may run at the same time, so it must write
// only inside its own range. Scratch memory such as the queue in min_window is declared inside the
// callback for that reason.
void enhance_rows(int rows, int cols, const std::function<void(int, int)>& fn) {
  if (rows <= 0 || cols <= 0) return;
  parallel_bands({0, 0, rows, cols}, 0, [&](const IRect& band) { fn(band.top, band.bottom); });
}

// Colour mode weights the first three planes 0.3, 0.59 and 0.11. With fewer than three planes, or
// in another mode, the result is the plain mean of all of them.
void enhance_luma(const ConstPlaneF* planes, int count, EnhanceLuma mode, const PlaneF& out) {
  enhance_rows(out.height, out.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* o = out.row(y);
      if (mode == EnhanceLuma::colour && count >= 3) {
        const float *r = planes[0].row(y), *g = planes[1].row(y), *b = planes[2].row(y);
        for (std::int32_t x = 0; x < out.width; ++x) o[x] = std::fma(b[x], 0.11f, std::fma(r[x], 0.3f, 0.59f * g[x]));
      } else {
        for (std::int32_t x = 0; x < out.width; ++x) {
          double sum = 0;
          for (int k = 0; k < count; ++k) sum += planes[k].row(y)[x];
          o[x] = static_cast<float>(sum / count);
        }
      }
    }
  });
}

// A square minimum splits into rows and then columns, so two line passes replace a search over (2r
// + 1) squared samples. tmp carries the row result and must be a different plane from both src and
// dst.
void min_window(const ConstPlaneF& src, int radius, const PlaneF& tmp, const PlaneF& dst) {
  const int r = std::max(radius, 0);
  enhance_rows(src.height, src.width, [&](int y0, int y1) {
    std::vector<std::int32_t> queue;
    for (int y = y0; y < y1; ++y) min_line(src.row(y), 1, src.width, r, tmp.row(y), 1, queue);
  });
  // Columns: the helper's rows name a range of columns here.
  enhance_rows(src.width, src.height, [&](int x0, int x1) {
    std::vector<std::int32_t> queue;
    for (int x = x0; x < x1; ++x) min_line(tmp.data + x, tmp.stride, src.height, r, dst.data + x, dst.stride, queue);
  });
}

// Changes detail by amplitude without halos at strong edges. The source is remapped around a
// series of grey levels, each version is split into a Laplacian pyramid, and every output
// coefficient is interpolated between the two versions whose grey level is nearest to the local
// Gaussian value. Collapsing the assembled pyramid gives the result.
bool local_laplacian_f32(const ConstPlaneF& src, const LocalLaplacianOptions& options, const PlaneF& dst,
                         std::string* error) {
  if (!plane_ok(src)) return refuse(error, "local_laplacian: invalid source plane");
  if (!plane_ok(dst) || !same_size(src, dst)) return refuse(error, "local_laplacian: the destination must have the source's size");
  // Written as a negated comparison so that NaN is refused as well.
  if (!(options.sigma > 0) || !(options.alpha > 0) || !(options.beta > 0))
    return refuse(error, "local_laplacian: sigma, alpha and beta must be positive");
  const int most = pyramid_level_count(src.width, src.height, 4);
  // A level count of 0 or below, or one larger than the picture allows, means as many levels as
  // fit.
  const int levels = options.levels > 0 && options.levels < most ? options.levels : most;
  const std::int32_t w = src.width, h = src.height;
  auto copy_out = [&] {
    enhance_rows(h, w, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) std::memcpy(dst.row(y), src.row(y), sizeof(float) * static_cast<std::size_t>(w));
    });
    return true;
  };
  // With one level there is only the residual and no detail to change, so the source is copied.
  if (levels <= 1) return copy_out();
  // At least 2 samples, since the grey step divides by samples - 1; at most 64, because each one
  // costs a full pyramid.
  const int samples = options.samples < 3 ? 2 : std::min(options.samples, 64);
  const double alpha = options.alpha, beta = options.beta, sigma = options.sigma;
  try {
    Pyramid g, out, remapped;
    if (!gaussian_pyramid(src, levels, g, options.threads, error)) return false;
    // Copied for the level sizes only; the values are cleared because the loop below adds to them.
    out = g;
    for (std::vector<float>& level : out.levels) std::fill(level.begin(), level.end(), 0.0f);
    std::vector<float> scratch(static_cast<std::size_t>(w) * h);
    const PlaneF scratch_view = view_of(scratch, w, h);
    for (int k = 0; k < samples; ++k) {
      const double gk = static_cast<double>(k) / (samples - 1);
      enhance_rows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const float* in = src.row(y);
          float* o = scratch_view.row(y);
          for (std::int32_t x = 0; x < w; ++x) {
            const double d = in[x] - gk, m = std::fabs(d), s = d < 0 ? -1.0 : 1.0;
            double v;
            // Differences above sigma are treated as edges and scaled by beta, smaller ones as
            // detail and shaped by alpha. Both formulas give sigma at m = sigma, so there is no
            // step. With sigma 0.25 and alpha 0.5, a difference of 0.0625 grows to 0.125.
            if (m > sigma) v = gk + s * (sigma + beta * (m - sigma));
            else v = gk + s * sigma * (alpha == 1.0 ? m / sigma : std::pow(m / sigma, alpha));
            o[x] = static_cast<float>(v);
          }
        }
      });
      if (!laplacian_pyramid(scratch_view, levels, remapped, options.threads, error)) return false;
      if (static_cast<int>(remapped.levels.size()) != levels)
        return refuse(error, "local_laplacian: the pyramid changed height between levels");
      const float spread = static_cast<float>(samples - 1);
      const float gf = static_cast<float>(gk);
      // The coarsest level is left out, as it holds the residual rather than detail.
      for (int j = 0; j + 1 < levels; ++j) {
        const std::int32_t lw = g.widths[static_cast<std::size_t>(j)], lh = g.heights[static_cast<std::size_t>(j)];
        const float* gj = g.levels[static_cast<std::size_t>(j)].data();
        const float* rj = remapped.levels[static_cast<std::size_t>(j)].data();
        float* oj = out.levels[static_cast<std::size_t>(j)].data();
        enhance_rows(lh, lw, [&](int y0, int y1) {
          for (std::size_t i = static_cast<std::size_t>(y0) * lw; i < static_cast<std::size_t>(y1) * lw; ++i) {
            // Clamped for the weight only, so that values beyond 0…1 still get full weight from
            // the first or last sample.
            const float v = std::clamp(gj[i], 0.0f, 1.0f);
            // Distance to this grey level in sample steps. With 12 samples a value of 0.5 lies at
            // 5.5, so samples 5 and 6 contribute half each; the weights for one value add up to 1.
            const float wgt = std::fabs((v - gf) * spread);
            if (wgt < 1.0f) oj[i] += (1.0f - wgt) * rj[i];
          }
        });
      }
    }
    // The residual comes from the unmapped source, which keeps the overall brightness.
    out.levels.back() = g.levels.back();
    return collapse_pyramid(out, dst, options.threads, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, kOutOfMemory);
  }
}

// Follows the dark channel method: estimate the colour of the haze, derive how much of the scene
// still shows through, refine that map along the guide's edges, then undo the mix. With colour
// set, the dark channel is the minimum over all planes; otherwise it comes from the guide alone.
// airlight may be null, else it receives one value per plane.
bool dehaze_f32(const ConstPlaneF* planes, int count, const ConstPlaneF& guide, bool colour,
                const DehazeOptions& options, const PlaneF* out, double* airlight, std::string* error) {
  if (planes == nullptr || out == nullptr || count < 1 || count > 16) return refuse(error, "dehaze: invalid plane list");
  if (!plane_ok(guide)) return refuse(error, "dehaze: invalid guide plane");
  for (int c = 0; c < count; ++c) {
    if (!plane_ok(planes[c]) || !same_size(planes[c], guide))
      return refuse(error, "dehaze: every source plane must have the guide's size");
    if (!plane_ok(out[c]) || !same_size(out[c], guide))
      return refuse(error, "dehaze: every destination plane must have the guide's size");
  }
  const int r = std::clamp(options.patch_radius, 1, 255);
  const double omega = std::clamp(options.strength, 0.0, 1.0);
  const double t0 = std::clamp(options.t_min, 0.001, 1.0);
  const std::int32_t w = guide.width, h = guide.height;
  OwnedPlaneF raw, tmp, dark;
  if (!raw.allocate(w, h) || !tmp.allocate(w, h) || !dark.allocate(w, h)) return refuse(error, kOutOfMemory);
  enhance_rows(h, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* o = raw.plane.row(y);
      if (colour) {
        std::memcpy(o, planes[0].row(y), sizeof(float) * static_cast<std::size_t>(w));
        for (int c = 1; c < count; ++c) {
          const float* p = planes[c].row(y);
          for (std::int32_t x = 0; x < w; ++x) o[x] = std::min(o[x], p[x]);
        }
      } else {
        std::memcpy(o, guide.row(y), sizeof(float) * static_cast<std::size_t>(w));
      }
    }
  });
  min_window(raw.plane, r, tmp.plane, dark.plane);

  // One bin more than 4096, because a value of exactly 1 lands in bin 4096.
  std::vector<std::uint64_t> histogram(4097, 0);
  for (std::int32_t y = 0; y < h; ++y) {
    const float* d = dark.plane.row(y);
    for (std::int32_t x = 0; x < w; ++x) ++histogram[static_cast<std::size_t>(std::floor(std::clamp(d[x], 0.0f, 1.0f) * 4096.0f))];
  }
  // The haziest 0.1 percent of pixels, at least one: a 1000 by 1000 rect asks for 1000.
  const std::uint64_t wanted = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(0.001 * static_cast<double>(w) * h));
  double threshold = 0;
  std::uint64_t sum = 0;
  for (int b = 4096; b >= 1; --b) {
    sum += histogram[static_cast<std::size_t>(b)];
    if (sum >= wanted) {
      // One bin below the one that reached the goal, so at least the wanted number of pixels pass
      // the test. If even bin 1 falls short, the threshold stays 0.
      threshold = (b - 1) / 4096.0;
      break;
    }
  }
  std::vector<double> a(static_cast<std::size_t>(count), 0.0);
  double ag = 0;
  std::uint64_t candidates = 0;
  for (std::int32_t y = 0; y < h; ++y) {
    const float* d = dark.plane.row(y);
    for (std::int32_t x = 0; x < w; ++x) {
      if (d[x] < threshold) continue;
      ++candidates;
      for (int c = 0; c < count; ++c) a[static_cast<std::size_t>(c)] += planes[c].row(y)[x];
      ag += guide.row(y)[x];
    }
  }
  for (int c = 0; c < count; ++c) {
    double& v = a[static_cast<std::size_t>(c)];
    // Mean over the candidates. The lower limit of 0.05 keeps the divisions by this value below
    // from blowing up in a dark picture.
    v = candidates == 0 ? 1.0 : std::clamp(v / static_cast<double>(candidates), 0.05, 1.0);
    if (airlight != nullptr) airlight[c] = v;
  }
  ag = candidates == 0 ? 1.0 : std::clamp(ag / static_cast<double>(candidates), 0.05, 1.0);

  // Repeats the dark channel on values divided by the airlight, overwriting raw, tmp and dark.
  // This has to come after the airlight is known, since the first dark channel is lost here.
  enhance_rows(h, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* o = raw.plane.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        if (colour) {
          double m = planes[0].row(y)[x] / a[0];
          for (int c = 1; c < count; ++c) m = std::min(m, planes[c].row(y)[x] / a[static_cast<std::size_t>(c)]);
          o[x] = static_cast<float>(m);
        } else {
          o[x] = static_cast<float>(guide.row(y)[x] / ag);
        }
      }
    }
  });
  min_window(raw.plane, r, tmp.plane, dark.plane);
  enhance_rows(h, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float* t = dark.plane.row(y);
      // The brighter the normalised dark channel, the less of the scene gets through: with omega
      // 0.95 and a value of 0.8 the transmission is 0.24.
      for (std::int32_t x = 0; x < w; ++x) t[x] = static_cast<float>(std::clamp(1.0 - omega * t[x], 0.0, 1.0));
    }
  });
  GuidedOptions guided;
  // Without an explicit radius it is 8 times the patch radius, wide enough to smooth out the
  // blocks left by the minimum window. A patch radius of 15 gives 120. From 32 upwards the filter
  // works on a grid reduced by 4.
  guided.radius = options.guided_radius >= 1 ? options.guided_radius : options.patch_radius < 2 ? 8 : 8 * r;
  guided.eps = options.eps;
  guided.subsample = guided.radius < 32 ? 1 : 4;
  guided.threads = options.threads;
  if (!guided_filter(guide, dark.plane, guided, tmp.plane, error)) return false;
  for (int c = 0; c < count; ++c) {
    const double ac = a[static_cast<std::size_t>(c)];
    enhance_rows(h, w, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const float* in = planes[c].row(y);
        const float* t = tmp.plane.row(y);
        float* o = out[c].row(y);
        // Solves the haze mix for the scene: input 0.6 with airlight 0.9 and transmission 0.5
        // becomes 0.9 - 0.6 = 0.3. The floor t0 limits how far noise is amplified where hardly
        // anything shows through.
        for (std::int32_t x = 0; x < w; ++x)
          o[x] = static_cast<float>(std::clamp(ac + (in[x] - ac) / std::max(static_cast<double>(t[x]), t0), 0.0, 1.0));
      }
    });
  }
  return true;
}

// Removes small structures but keeps large edges. Each round filters the untouched source, guided
// by the previous result, so edges that survived the first blur sharpen again while fine detail
// has nothing to guide it back.
bool rolling_guidance(const ConstPlaneF& src, const RollingGuidanceOptions& options, const PlaneF& dst,
                      std::string* error) {
  if (!plane_ok(src)) return refuse(error, "rolling_guidance: invalid source plane");
  if (!plane_ok(dst) || !same_size(src, dst))
    return refuse(error, "rolling_guidance: the destination must have the source's size");
  if (!(options.eps >= 0)) return refuse(error, "rolling_guidance: negative eps");
  const int r = std::max(options.radius, 1);
  OwnedPlaneF scratch;
  // Two box means approximate a smooth blur as the first guide. From here on dst is input and
  // output at once, so box_mean and guided_filter must both allow that.
  if (!box_mean(src, r, dst, options.threads, error, &scratch)) return false;
  if (!box_mean(dst, r, dst, options.threads, error, &scratch)) return false;
  GuidedOptions guided;
  guided.radius = r;
  guided.eps = options.eps;
  guided.subsample = 1;
  guided.threads = options.threads;
  for (int i = 0; i < std::max(options.iterations, 1); ++i)
    if (!guided_filter(dst, src, guided, dst, error)) return false;
  return true;
}

// Sources are addressed in full coordinates through rect, whereas destinations are rect-sized and
// written from their first byte.
bool enhance_planes(const View8* src, const View8* dst, int count, const IRect& rect, const EnhanceOptions& options,
                    std::string* error) {
  if (src == nullptr || dst == nullptr || count < 1 || count > 16)
    return refuse(error, "the enhance filters want between 1 and 16 planes");
  if (rect.top >= rect.bottom || rect.left >= rect.right) return refuse(error, "the filter rect is empty");
  for (int i = 0; i < count; ++i)
    if (!check_views(src[i], dst[i], rect, error)) return false;
  // A non-finite amount becomes 0 and so ends in the plain copy below, which leaves the bytes
  // exact and skips the float conversion.
  const double amount = std::clamp(std::isfinite(options.amount) ? options.amount : 0.0, -100.0, 100.0);
  const std::int32_t w = rect.width(), h = rect.height();
  if (amount == 0) {
    for (int i = 0; i < count; ++i) {
      const View8 from{src[i].row(rect.top) + rect.left, w, h, src[i].stride};
      copy_rows(from, dst[i], h, w);
    }
    return true;
  }
  std::vector<OwnedPlaneF> in(static_cast<std::size_t>(count)), out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!in[static_cast<std::size_t>(i)].allocate(w, h) || !out[static_cast<std::size_t>(i)].allocate(w, h))
      return refuse(error, kOutOfMemory);
    if (!u8_to_float(src[i].row(rect.top) + rect.left, w, h, src[i].stride, in[static_cast<std::size_t>(i)].plane,
                     error, 0.003921569f))
      return false;
  }
  std::vector<ConstPlaneF> planes;
  for (const OwnedPlaneF& p : in) planes.emplace_back(p.plane);
  std::vector<PlaneF> outs;
  for (const OwnedPlaneF& p : out) outs.push_back(p.plane);
  // In lightness mode only plane 0 is enhanced; the remaining planes carry colour and are copied
  // through.
  const bool only_first = options.luma == EnhanceLuma::lightness && count > 1;
  const int processed = only_first ? 1 : count;
  OwnedPlaneF luma_plane;
  // The plane the detail is measured on: plane 0 for a single plane or in lightness mode, else a
  // brightness mix. Adding the same detail to every channel shifts them equally, which limits
  // colour changes.
  ConstPlaneF base = planes[0];
  if (count > 1 && options.luma != EnhanceLuma::lightness) {
    if (!luma_plane.allocate(w, h)) return refuse(error, kOutOfMemory);
    enhance_luma(planes.data(), count, options.luma, luma_plane.plane);
    base = luma_plane.plane;
  }
  auto copy_plane = [&](int i) {
    enhance_rows(h, w, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) std::memcpy(outs[static_cast<std::size_t>(i)].row(y), planes[static_cast<std::size_t>(i)].row(y), sizeof(float) * static_cast<std::size_t>(w));
    });
  };
  if (options.kind == 2) {
    DehazeOptions dehaze;
    // Negative amounts give strength 0. An amount of 100 gives 0.95 and not 1, so a trace of haze
    // remains for depth.
    dehaze.strength = std::max(amount, 0.0) * 0.95 / 100;
    dehaze.patch_radius = round_radius(options.radius, 255);
    dehaze.guided_radius = 0;
    dehaze.eps = 0.0001;
    dehaze.t_min = 0.1;
    dehaze.threads = options.threads;
    // The minimum over channels is used only for exactly three planes in colour mode; otherwise
    // the dark channel is taken from the base.
    if (!dehaze_f32(planes.data(), processed, base, count == 3 && options.luma == EnhanceLuma::colour, dehaze,
                    outs.data(), nullptr, error))
      return false;
    for (int i = processed; i < count; ++i) copy_plane(i);
  } else {
    OwnedPlaneF detail;
    if (!detail.allocate(w, h)) return refuse(error, kOutOfMemory);
    if (options.kind == 0) {
      LocalLaplacianOptions ll;
      // An amount of 100 gives alpha 0.5, which raises small differences, and -100 gives 2, which
      // flattens them. With beta at 1, differences above sigma keep their size.
      ll.alpha = std::pow(2.0, -amount / 100);
      ll.beta = 1;
      ll.sigma = 0.25;
      ll.samples = 12;
      ll.levels = clarity_levels(options.radius);
      ll.threads = options.threads;
      if (!local_laplacian_f32(base, ll, detail.plane, error)) return false;
      enhance_rows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          float* d = detail.plane.row(y);
          const float* b = base.row(y);
          // Leaves just the change the filter made, so that it can be added to channels other than
          // the base.
          for (std::int32_t x = 0; x < w; ++x) d[x] -= b[x];
        }
      });
    } else {
      RollingGuidanceOptions rg;
      rg.radius = round_radius(options.radius, 255);
      rg.eps = 0.01;
      rg.iterations = 4;
      rg.threads = options.threads;
      if (!rolling_guidance(base, rg, detail.plane, error)) return false;
      // Detail here is the base minus its smoothed version, scaled by k. At -100 a single plane
      // ends up as the smoothed version itself; at 100 its detail is doubled.
      const double k = amount / 100;
      enhance_rows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          float* d = detail.plane.row(y);
          const float* b = base.row(y);
          for (std::int32_t x = 0; x < w; ++x) d[x] = static_cast<float>(k * (static_cast<double>(b[x]) - d[x]));
        }
      });
    }
    for (int i = 0; i < count; ++i) {
      if (i >= processed) {
        copy_plane(i);
        continue;
      }
      enhance_rows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const float* p = planes[static_cast<std::size_t>(i)].row(y);
          const float* d = detail.plane.row(y);
          float* o = outs[static_cast<std::size_t>(i)].row(y);
          for (std::int32_t x = 0; x < w; ++x)
            o[x] = static_cast<float>(std::clamp(static_cast<double>(p[x]) + d[x], 0.0, 1.0));
        }
      });
    }
  }
  // Destinations are first written here, so a failure in any step above leaves them untouched.
  for (int i = 0; i < count; ++i)
    if (!float_to_u8(outs[static_cast<std::size_t>(i)], dst[i].data, w, h, dst[i].stride, error, 255.0f)) return false;
  return true;
}

}  // namespace photodoc::fast
