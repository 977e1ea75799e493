/*
 * Computes a position t in 0..1 for each pixel of a row in double precision, bends it through the
 * midpoint curve, then quantises it separately for each requested depth. The 16-bit values
 * therefore carry no 8-bit rounding. The curve is built once before the bands start and is
 * read-only from then on, while each band owns its row buffer.
 */
#include "raster-engine/kernels/gradient_ramp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// t^p below the midpoint's half, 1 − (1 − t)^p above, tabulated at 4097
// points and interpolated inside, exact at both ends.
class MidpointCurve {
 public:
  // The exponent is chosen so that t = c lands on one half: midpoint 25 gives p = 0.5, and 0.25 to
  // the power 0.5 is 0.5. Midpoint 75 uses the same p mirrored.
  explicit MidpointCurve(std::int32_t midpoint) {
    identity_ = midpoint == 50;
    if (identity_) return;
    const double c = std::clamp(midpoint, 13, 87) / 100.0;
    low_ = c < 0.5;
    p_ = -std::log(2.0) / std::log(low_ ? c : 1 - c);
    table_.resize(4097);
    for (int i = 0; i <= 4096; ++i) table_[i] = static_cast<float>(exact(i / 4096.0));
  }
  bool identity() const { return identity_; }
  double operator()(double t) const {
    const double scaled = t * 4096;
    const auto k = static_cast<std::int32_t>(scaled);
    // The end cells go through exact because p is below 1, which makes the curve steepest at one
    // end, where a straight line would fit worst. The bound also keeps k + 1 inside the table.
    if (k >= 1 && k <= 4094)
      return table_[k] + (static_cast<double>(table_[k + 1]) - table_[k]) * (scaled - k);
    return exact(t);
  }

 private:
  double exact(double t) const { return low_ ? std::pow(t, p_) : 1 - std::pow(1 - t, p_); }
  bool identity_ = true;
  bool low_ = false;
  double p_ = 1;
  std::vector<float> table_;
};

}  // namespace

void gradient_ramp(const RampSpec& spec, const IRect& rect, std::uint8_t* data8, std::ptrdiff_t stride8,
                   std::uint16_t* data16, std::ptrdiff_t stride16) {
  if (rect.empty() || (data8 == nullptr && data16 == nullptr)) return;
  const MidpointCurve curve(spec.midpoint);
  const double dx = static_cast<double>(spec.x1) - spec.x0;
  const double dy = static_cast<double>(spec.y1) - spec.y0;
  const double l2 = dx * dx + dy * dy;
  const double l = std::sqrt(l2);
  const bool radial = spec.radial != 0;
  const std::int32_t width = rect.width();
  parallel_bands(rect, 0, [&](const IRect& band) {
    std::vector<double> ts(static_cast<std::size_t>(width));
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const double b = static_cast<double>(y) - spec.y0;
      for (std::int32_t i = 0; i < width; ++i) {
        const double a = static_cast<double>(rect.left + i) - spec.x0;
        double t;
        if (radial) {
          t = l > 0 ? std::min(std::sqrt(a * a + b * b) / l, 1.0) : 1.0;
        } else {
          t = l2 > 0 ? std::clamp((a * dx + b * dy) / l2, 0.0, 1.0) : 0.0;
        }
        ts[static_cast<std::size_t>(i)] = t;
      }
      if (!curve.identity())
        for (double& t : ts) t = curve(t);
      // Outputs start at the rect's own top row, whatever its place in the plane.
      const std::ptrdiff_t row = y - rect.top;
      if (data8 != nullptr) {
        std::uint8_t* out = data8 + row * stride8;
        // Adding a half before truncation rounds to nearest: t = 0.5 gives 128.
        for (std::int32_t i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(ts[static_cast<std::size_t>(i)] * 255 + 0.5);
      }
      if (data16 != nullptr) {
        std::uint16_t* out = data16 + row * stride16;
        for (std::int32_t i = 0; i < width; ++i)
          out[i] = static_cast<std::uint16_t>(ts[static_cast<std::size_t>(i)] * 65535 + 0.5);
      }
    }
  });
}

}  // namespace photodoc::fast
