/*
 * Computes the gradient products of 8-bit planes and blurs them with a separable Gaussian, one
 * stripe of rows at a time. After prepare has set the sizes, weights and buffers, across fills the
 * shared intermediate block from the sources, and down reads that block to write the stripe's
 * three finished planes. All stripes use the same block, so one stripe has to be finished before
 * the next is started. Separate rows of one pass write to separate memory, which lets make spread
 * them over threads.
 */
#include "raster-engine/filters/oil_paint_tensor.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/work_planes.h"

namespace photodoc::fast {

namespace {

// The limit is 1073741824 samples: 32768 x 32768 still passes, one more column is refused.
constexpr std::int64_t kMaxWorkSamples = std::int64_t{1} << 30;

// The Sobel gradients' products at source row y, columns [x0, x1), summed
// over the planes in double.
void raw_tensor_row(const View8* src, std::int32_t count, std::int32_t y, std::int32_t x0, std::int32_t x1,
                    float* oxx, float* oxy, float* oyy) {
  // The first plane's size is used for all of them, so the planes must match and count must be at
  // least 1.
  const std::int32_t rows = src[0].rows, cols = src[0].cols;
  const std::int32_t ym = std::max(y - 1, 0), yp = std::min(y + 1, rows - 1);
  for (std::int32_t x = x0; x < x1; ++x) {
    const std::int32_t xm = std::max(x - 1, 0), xp = std::min(x + 1, cols - 1);
    double exx = 0, exy = 0, eyy = 0;
    for (std::int32_t k = 0; k < count; ++k) {
      const View8& p = src[k];
      const std::uint8_t* a = p.row(ym);
      const std::uint8_t* b = p.row(y);
      const std::uint8_t* d = p.row(yp);
      const float nw = stylize_sample(a[xm]), n = stylize_sample(a[x]), ne = stylize_sample(a[xp]);
      const float w = stylize_sample(b[xm]), e = stylize_sample(b[xp]);
      const float sw = stylize_sample(d[xm]), s = stylize_sample(d[x]), se = stylize_sample(d[xp]);
      // The factor 1/8 turns the sum into a slope per pixel: for a ramp rising by 1 per column the
      // differences are 2 + 4 + 2 = 8, which gives 1.
      const float gx = (ne + 2 * e + se - nw - 2 * w - sw) * 0.125f;
      const float gy = (sw + 2 * s + se - nw - 2 * n - ne) * 0.125f;
      // Products are summed rather than gradients, so planes with opposite slopes do not cancel:
      // slopes 1 and -1 add 2 to exx.
      exx += static_cast<double>(gx) * gx;
      exy += static_cast<double>(gx) * gy;
      eyy += static_cast<double>(gy) * gy;
    }
    oxx[x - x0] = static_cast<float>(exx);
    oxy[x - x0] = static_cast<float>(exy);
    oyy[x - x0] = static_cast<float>(eyy);
  }
}

}  // namespace

bool OilTensorStripes::prepare(const View8* sources, std::int32_t count, const IRect& work, const IRect& need,
                               double sigma, std::int32_t stripe_rows, bool keep_all, std::string* error,
                               const char* name) {
  // The whole-area planes are no longer made, but an area they could not
  // hold is still refused.
  if (static_cast<std::int64_t>(work.width()) * work.height() > kMaxWorkSamples)
    return refuse(error, std::string(name) + ": plane too large");
  // Only the pointer is kept, so the array of views has to stay alive until the last across call.
  src_ = sources;
  count_ = count;
  work_ = work;
  need_ = need;
  keep_all_ = keep_all;
  radius_ = gauss_radius(sigma);
  weight_ = gauss_weights(sigma, radius_);
  norm_x_ = gauss_norms(weight_, work.width(), radius_);
  norm_y_ = gauss_norms(weight_, work.height(), radius_);
  // With work.left 0 and radius 6, need.left 100 starts the raw columns at 94, while need.left 3
  // is cut to 0.
  raw_lo_ = std::max(0, need.left - work.left - radius_);
  raw_hi_ = std::min(work.width(), need.right - work.left + radius_);
  // At least one row, since stripes() divides by this value.
  stripe_rows_ = std::max(1, std::min(stripe_rows, need.height()));
  // 64 rows with radius 10 need 84 rows of the horizontal pass. This height is also the distance
  // between the three planes stacked in across_.
  across_height_ = std::min(stripe_rows_ + 2 * radius_, work.height());
  if (!make_work_plane(across_, need.width(), across_height_ * 3, error, name)) return false;
  // With keep_all one set holds all of need; otherwise two sets alternate, and stripe i + 2
  // overwrites stripe i.
  const std::int32_t kept = keep_all ? need.height() : stripe_rows_;
  for (int s = 0; s < (keep_all ? 1 : 2); ++s)
    for (OwnedPlaneF& plane : kept_[s])
      if (!make_work_plane(plane, need.width(), kept, error, name)) return false;
  return true;
}

// The horizontal pass at source row y over the needed columns: the sum of
// the taps in range, k ascending, divided by the column's norm.
void OilTensorStripes::across(std::int32_t stripe, std::int32_t row) {
  const std::int32_t n = raw_hi_ - raw_lo_, w = work_.width(), r = radius_;
  const std::int32_t y = across_top(stripe) + row;
  // The buffer belongs to this call, so rows running at once share no scratch memory.
  std::vector<float> raw(static_cast<std::size_t>(3) * n);
  float* planes[3] = {raw.data(), raw.data() + n, raw.data() + 2 * n};
  raw_tensor_row(src_, count_, y, work_.left + raw_lo_, work_.left + raw_hi_, planes[0], planes[1], planes[2]);
  // From here columns count from work.left. With width 100 and radius 6 the inner range is 6 to
  // 93; with width 10 it is empty and each column takes the edge path.
  const std::int32_t c0 = need_.left - work_.left, c1 = need_.right - work_.left;
  // Columns whose every tap lies inside the row.
  const std::int32_t inner_lo = std::clamp(r, c0, c1), inner_hi = std::clamp(w - r, inner_lo, c1);
  std::vector<double> acc(static_cast<std::size_t>(std::max(inner_hi - inner_lo, 1)));
  const std::int32_t taps = 2 * r + 1;
  for (int p = 0; p < 3; ++p) {
    // Work column x is in[x - raw_lo_] and out[x - c0].
    const float* in = planes[p];
    float* out = across_.plane.row(row + p * across_height_);
    auto edge = [&](std::int32_t x) {
      const TapRange t = taps_inside(x, w, r);
      double s = 0;
      for (std::int32_t k = t.lo; k <= t.hi; ++k)
        s += weight_[static_cast<std::size_t>(k)] * static_cast<double>(in[x + k - r - raw_lo_]);
      out[x - c0] = static_cast<float>(s / norm_x_[static_cast<std::size_t>(x)]);
    };
    for (std::int32_t x = c0; x < inner_lo; ++x) edge(x);
    if (inner_hi > inner_lo) {
      const double* a = acc.data();
      taps_row(in + (inner_lo - r - raw_lo_), weight_.data(), taps, inner_hi - inner_lo, acc.data());
      for (std::int32_t x = inner_lo; x < inner_hi; ++x)
        out[x - c0] = static_cast<float>(a[x - inner_lo] / norm_x_[static_cast<std::size_t>(x)]);
    }
    for (std::int32_t x = std::max(inner_lo, inner_hi); x < c1; ++x) edge(x);
  }
}

// The vertical pass at source row y: the taps in range, k ascending, times
// the reciprocal of the row's norm.
void OilTensorStripes::down(std::int32_t stripe, std::int32_t row) {
  const std::int32_t n = need_.width(), r = radius_;
  const std::int32_t y = stripe_top(stripe) + row, first = across_top(stripe);
  const std::int32_t i = y - work_.top;
  const TapRange t = taps_inside(i, work_.height(), r);
  // Keep the multiplication: dividing each sample instead, as the horizontal pass does, can round
  // differently.
  const double scale = 1.0 / norm_y_[static_cast<std::size_t>(i)];
  std::vector<double> acc(static_cast<std::size_t>(n));
  const OwnedPlaneF* outs = slot(stripe);
  for (int p = 0; p < 3; ++p) {
    double* a = acc.data();
    for (std::int32_t c = 0; c < n; ++c) a[c] = 0;
    for (std::int32_t k = t.lo; k <= t.hi; ++k)
      add_scaled_row(across_.plane.row((y + k - r - first) + p * across_height_), weight_[static_cast<std::size_t>(k)], n, a);
    // The row offset follows origin_top, so it counts from need.top under keep_all and from the
    // stripe's top otherwise.
    float* out = outs[p].plane.row(y - origin_top(stripe));
    for (std::int32_t c = 0; c < n; ++c) out[c] = static_cast<float>(a[c] * scale);
  }
}

void OilTensorStripes::make(std::int32_t stripe) {
  platform::parallel_bands(across_rows(stripe), 1, 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) across(stripe, i);
  });
  // Each row here reads up to a radius of rows above and below it, made by other bands, so the
  // horizontal pass must be complete first.
  platform::parallel_bands(stripe_bottom(stripe) - stripe_top(stripe), 1, 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) down(stripe, i);
  });
}

}  // namespace photodoc::fast
