/*
 * Estimates a picture's colour cast from the median chroma of its usable pixels and turns it into
 * a colour wheel correction. autoWhiteBalanceEstimate gathers the samples, takes a median, repeats
 * it on the samples near that first result and solves for the channel shifts.
 * autoWhiteBalanceWheels then limits the unbounded estimate and places it in the parameter vector.
 */
#include "Brenlow/models/adjustments/auto_white_balance.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// The element at n / 2 of the sorted values (the upper middle for even n).
double median_of(std::vector<double> values) {
  // The vector is a copy because nth_element reorders it, while cb and cr must stay paired by
  // pixel for the distance test. It must not be empty.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

constexpr std::size_t kMinSamples = 64;

}  // namespace

std::optional<WexoWhiteBalanceCorrection> autoWhiteBalanceEstimate(const std::vector<std::uint8_t>& rgba,
                                                                   std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || rgba.size() / 4 < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return std::nullopt;
  std::vector<double> cb, cr;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    if (p[3] == 0) continue;
    const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    if (!(y > 0.02 && y < 0.98)) continue;
    cb.push_back((b - y) * 0.564);
    cr.push_back((r - y) * 0.713);
  }
  if (cb.size() < kMinSamples) return std::nullopt;
  double mCb = median_of(cb), mCr = median_of(cr);
  std::vector<double> keptCb, keptCr;
  for (std::size_t i = 0; i < cb.size(); ++i) {
    const double dcb = cb[i] - mCb, dcr = cr[i] - mCr;
    // 0.0036 is 0.06 squared, the radius kept around the first median.
    if (dcb * dcb + dcr * dcr <= 0.0036) {
      keptCb.push_back(cb[i]);
      keptCr.push_back(cr[i]);
    }
  }
  if (keptCb.size() >= kMinSamples) {
    mCb = median_of(keptCb);
    mCr = median_of(keptCr);
  }
  if (std::abs(mCb) <= 0.0015 && std::abs(mCr) <= 0.0015) return std::nullopt;
  const double dB = mCb / -0.564, dR = mCr / -0.713;
  // Green is chosen so that 0.299 dR + 0.587 dG + 0.114 dB is zero, which leaves luma unchanged:
  // dB = −0.1 with dR = 0 gives dG ≈ 0.0194.
  const double dG = (0.299 * dR + 0.114 * dB) / -0.587;
  const double L = 4 * (dR + dG + dB) / 3;
  return WexoWhiteBalanceCorrection{4 * (dB - dG) / 1.7320508075688772, 4 * dR - L, L};
}

std::array<double, 29> autoWhiteBalanceWheels(const WexoWhiteBalanceCorrection& c) {
  std::array<double, 29> v{};
  v[3] = std::clamp(c.x, -1.0, 1.0);
  v[7] = std::clamp(c.y, -1.0, 1.0);
  v[11] = std::clamp(c.luma, -2.0, 2.0);
  v[16] = v[17] = v[18] = 1;
  v[19] = 1;
  v[20] = 0.12;
  v[21] = v[22] = 0.22;
  v[26] = 1;
  return v;
}

}  // namespace brenlow
