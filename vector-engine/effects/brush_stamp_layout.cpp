/*
 * Turns a spine length and a brush definition into stamp transforms in two passes. place first
 * fixes the distances and size factors, then brush_stamp_layout samples the spine at each distance
 * and adds turning, fading, jitter and variant. Both passes draw from one Xorshift, so the order
 * and number of draws are part of the result: an added, removed or moved draw changes the strokes
 * that existing seeds give.
 */
#include "vector-engine/effects/brush_stamp_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

constexpr std::uint32_t kFixedSeed = 2654435769u;

class Xorshift {
 public:
  // A state of 0 would stay 0 through every shift and xor, so it is replaced by the fixed seed.
  // From any other start the state never reaches 0.
  explicit Xorshift(std::uint32_t seed) : s_(seed == 0 ? kFixedSeed : seed) {}
  double next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // Scaling by 2^-32 gives a value above 0 and below 1.
    return static_cast<double>(s_) * 0x1p-32;
  }

 private:
  std::uint32_t s_;
};

// Halves round upward for both signs: 0.0625 gives 0.063 and -0.0625 gives -0.062.
double round3(double v) { return std::floor(v * 1000 + 0.5) / 1000; }

// Keeps steps finite and large enough for the placing loops to advance and end.
double at_least_half(double v) { return (!std::isfinite(v) || v < 0.5) ? 0.5 : v; }

bool too_many(std::string* err) {
  if (err != nullptr) {
    *err = "The brush would place more than " + std::to_string(kMaxBrushStamps) +
           " stamps along this path; widen its spacing or lower its count.";
  }
  return false;
}

// Distances along the spine and the size factor of each stamp.
struct Positions {
  std::vector<double> at;
  std::vector<double> factor;
};

bool place(double T, double S, const BrushDef& def, const VelocityProfile* profile, Xorshift& rng, Positions& out,
           std::string* err) {
  switch (def.spaceType) {
    case 1: {
      const std::size_t n = def.count >= 2 ? static_cast<std::size_t>(def.count) : 1;
      if (n > kMaxBrushStamps) return too_many(err);
      for (std::size_t i = 0; i < n; ++i) {
        // Both ends get a stamp: T = 100 with 5 stamps gives 0, 25, 50, 75, 100. A single stamp
        // sits at 0, which also avoids dividing by n - 1 = 0.
        out.at.push_back(n >= 2 ? T * static_cast<double>(i) / static_cast<double>(n - 1) : 0);
      }
      out.factor.assign(out.at.size(), 1);
      return true;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      // The wanted step is adjusted so that a whole number of segments fills the spine. With T =
      // 100, S = 20 and adjustFit = 50, A is 30, the quotient rounds to 3 segments of 33.33, and 4
      // stamps result.
      const double A = at_least_half(S * (def.adjustFit / 100 + 1));
      // Capped before the conversion to an integer; the cap itself still fails the stamp limit on
      // the next check.
      const double segments = std::min(std::max(std::floor(T / A + 0.5), 1.0), 100000.0);
      const std::size_t n = static_cast<std::size_t>(segments);
      if (n + 1 > kMaxBrushStamps) return too_many(err);
      std::vector<double> lengths(n, T / static_cast<double>(n));
      if (def.spaceType >= 4) {
        double sum = 0;
        for (double& r : lengths) {
          r = rng.next() + 0.5;
          sum += r;
        }
        // The random weights lie between 0.5 and 1.5; dividing by their sum makes the segments add
        // up to T again.
        for (double& r : lengths) r = r * T / sum;
      }
      double d = 0;
      for (std::size_t j = 0; j < n; ++j) {
        out.at.push_back(d);
        d += lengths[j];
      }
      // Set to T itself, since the running sum may miss it by rounding.
      out.at.push_back(T);
      const bool scaled = def.spaceType == 3 || def.spaceType == 5;
      // There is one stamp more than segments, so the last one reuses the last segment. In the
      // scaled modes a segment of 33.33 with S = 20 gives a factor of 1.667.
      for (std::size_t j = 0; j <= n; ++j) out.factor.push_back(scaled ? lengths[std::min(j, n - 1)] / S : 1);
      return true;
    }
    default:
      break;
  }
  if (profile != nullptr && profile->usable() && def.spacingVelocity != 0) {
    for (double d = 0; d <= T;) {
      if (out.at.size() == kMaxBrushStamps) return too_many(err);
      out.at.push_back(d);
      const double v = profile->value_at(d / T);
      // The step depends on the speed at the current stamp: S = 20, spacingVelocity = 50 and a
      // speed of 1 give 30. The total is not known ahead, so the limit is tested at each stamp.
      d += at_least_half(S * (1 + def.spacingVelocity / 100 * v));
    }
  } else {
    // Refuses a hopeless spacing before any position is stored; the test inside the loop covers
    // the rounding of the repeated addition.
    if (T / S >= static_cast<double>(kMaxBrushStamps)) return too_many(err);
    for (double d = 0; d <= T; d += S) {
      if (out.at.size() == kMaxBrushStamps) return too_many(err);
      out.at.push_back(d);
    }
  }
  out.factor.assign(out.at.size(), 1);
  return true;
}

}  // namespace

double VelocityProfile::value_at(double f) const {
  if (!usable()) return 0;
  if (f <= positions.front()) return values.front();
  if (f >= positions.back()) return values.back();
  std::size_t i = 1;
  while (i < positions.size() && f > positions[i]) ++i;
  if (i >= positions.size()) return values.back();
  const double span = positions[i] - positions[i - 1];
  // Positions 0 and 0.5 with values 0.2 and 0.8 give 0.5 at f = 0.25. Two equal positions yield 0
  // here rather than a division by zero.
  const double t = span > 0 ? (f - positions[i - 1]) / span : 0;
  return std::clamp(values[i - 1] + (values[i] - values[i - 1]) * t, 0.0, 1.0);
}

std::vector<BrushStamp> brush_stamp_layout(const ArcSampler& sampler, const ArtBox& box, const BrushDef& def,
                                           const VelocityProfile* profile, std::string* err) {
  std::vector<BrushStamp> stamps;
  const double T = sampler.length();
  if (!std::isfinite(T) || !(T > 0)) return stamps;
  if (box.w == 0 && box.h == 0) return stamps;
  const double k = def.scale > 0 ? def.scale : 1;
  // Automatic spacing is 1.25 times the longer side of the scaled box: 40 by 20 at scale 2 gives
  // 100.
  const double spacing = def.spacing > 0 ? def.spacing : k * std::max(box.w, box.h) * 1.25;
  const double S = at_least_half(spacing);

  Xorshift rng(def.seed);
  Positions positions;
  if (!place(T, S, def, profile, rng, positions, err)) return stamps;

  const std::size_t m = brush_markups(def).size();
  const double ax = round3(-(box.x + box.w * def.rotCenterX / 100));
  // rotCenterY counts up from the bottom edge while y grows downward, hence the 1 - part: y = 0, h
  // = 20 and 25 percent give -15.
  const double ay = round3(-(box.y + box.h * (1 - def.rotCenterY / 100)));
  const double delta = std::max(S / 10, 0.5);
  const bool usable = profile != nullptr && profile->usable();
  const bool velocity = usable && (def.sizeVelocity != 0 || def.opacityVelocity != 0);
  const bool fading = def.fadeStart != 1 || def.fadeEnd != 1;
  const std::string anchor = " translate(" + format_coord(ax) + "," + format_coord(ay) + ")";

  stamps.reserve(positions.at.size());
  std::size_t turn = 0;
  // Draws happen in the order offset, rotation, scale, opacity, variant, and each only when its
  // setting is on.
  for (std::size_t i = 0; i < positions.at.size(); ++i) {
    const double d = positions.at[i];
    Point p = sampler.point_at(d);
    const double v = velocity ? profile->value_at(T > 0 ? d / T : 0) : 0;
    double theta = 0;
    // The direction comes from a chord reaching delta to both sides, cut off at the spine's ends.
    // Offset jitter needs it even when stamps do not follow the path.
    if (def.offsetJitter != 0 || def.follow) {
      const Point a = sampler.point_at(std::max(d - delta, 0.0));
      const Point b = sampler.point_at(std::min(d + delta, T));
      theta = std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi;
    }
    if (def.offsetJitter != 0) {
      const double g = (2 * rng.next() - 1) * def.offsetJitter;
      const double radians = theta * std::numbers::pi / 180;
      // Moves along the normal (-sin, cos), so on a horizontal spine the jitter changes y alone.
      p.x -= std::sin(radians) * g;
      p.y += std::cos(radians) * g;
    }
    double R = def.follow ? theta : 0;
    if (def.rotStyle == 2) {
      R += (2 * rng.next() - 1) * def.rotJitter;
    } else if (def.rotStyle == 1) {
      R += def.rotStep * static_cast<double>(i);
    }
    double F = 1;
    if (fading) {
      const double t = T > 0 ? std::clamp(d / T, 0.0, 1.0) : 0;
      F = std::clamp(def.fadeStart + (def.fadeEnd - def.fadeStart) * t, 0.0, 1.0);
    }
    double Z = k * positions.factor[i];
    // Size stops shrinking at 5 percent, so a fade to 0 keeps a non-zero scale; the opacity below
    // uses F without that floor.
    if (F != 1) Z = std::max(F, 0.05) * Z;
    if (def.scaleJitter != 0) Z *= 1 + (2 * rng.next() - 1) * def.scaleJitter / 100;
    if (velocity && def.sizeVelocity != 0) Z *= std::max(1 - def.sizeVelocity / 100 * v, 0.05);
    const double J = def.opacityJitter != 0 ? (2 * rng.next() - 1) * def.opacityJitter / 100 : 0;

    BrushStamp stamp;
    stamp.transform = "translate(" + format_coord(p.x) + "," + format_coord(p.y) + ")";
    if (R != 0) stamp.transform += " rotate(" + format_coord(R) + ")";
    if (Z != 1) stamp.transform += " scale(" + format_coord(Z) + ")";
    // The rightmost part applies first: the anchor brings the rotation centre to the origin, so
    // scale and rotation act about it before the stamp moves to its place.
    stamp.transform += anchor;
    const bool opacity_velocity = velocity && def.opacityVelocity != 0;
    if (fading || J != 0 || opacity_velocity) {
      double O = F;
      if (J != 0) O = std::clamp(O * (1 + J), 0.0, 1.0);
      if (opacity_velocity) O = std::clamp(O * (1 - def.opacityVelocity / 100 * v), 0.0, 1.0);
      stamp.opacity = round3(O);
    }
    if (m >= 2) {
      if (def.cycleMode == 1) {
        const double u = rng.next();
        // With m = 3, a draw of 0.7 gives trunc(2.1) = 2; the clamp holds the index inside the
        // list.
        stamp.variant = static_cast<std::int32_t>(
            std::clamp(std::trunc(u * static_cast<double>(m)), 0.0, static_cast<double>(m - 1)));
      } else if (def.cycleMode == 2) {
        stamp.variant = static_cast<std::int32_t>(turn);
      }
    }
    turn = turn + 1 == m ? 0 : turn + 1;
    stamps.push_back(std::move(stamp));
  }
  return stamps;
}

}  // namespace svgscene
