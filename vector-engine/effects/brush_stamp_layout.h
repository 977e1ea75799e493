#pragma once

// Where the copies of a brush's art go along a spine: one rigid transform
// (translation, rotation, uniform scale) per stamp, with its opacity and art
// variant. All variation comes from a seeded generator, so the same inputs
// always give the same stamps.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/effects/brush_def.h"

namespace svgscene {

// Normalised drawing speeds (0..1) at fractions of the spine's length.
struct VelocityProfile {
  std::vector<double> positions;  // increasing, 0 at the start, 1 at the end
  std::vector<double> values;

  // At least two entries and both lists of one length.
  bool usable() const { return positions.size() >= 2 && positions.size() == values.size(); }
  // Linear between entries, clamped to [0, 1]; the end values as stored
  // beyond the ends; 0 when not usable.
  double value_at(double fraction) const;
};

// The box of the art in its own coordinates.
struct ArtBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct BrushStamp {
  std::string transform;
  double opacity = 1;
  std::int32_t variant = -1;  // -1: every variant
};

// The stamps in spine order; none for a spine of no finite length or art of
// no width and height. More than kMaxBrushStamps stamps are refused before
// any is made: the result is empty and `err` gets a sentence.
std::vector<BrushStamp> brush_stamp_layout(const ArcSampler& sampler, const ArtBox& box, const BrushDef& def,
                                           const VelocityProfile* profile, std::string* err = nullptr);

}  // namespace svgscene
