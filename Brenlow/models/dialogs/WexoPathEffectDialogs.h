#pragma once

// The path-effect dialogs' models: Roughen, Punk & Bloat, Twirl, Zig Zag,
// Scribble and Tweak and Free Distort. Each opens at its fixed defaults
// (lengths in the dialog's unit), keeps the full Double a field shows
// rounded, and its OK step converts to points and clamps before one call of
// `onOK`; only Roughen refuses, in place, a Detail or Size it cannot use.
// Nothing is remembered between openings. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoEffectDialogClosures.h"
#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

// Randomize: a whole number from 1 to 9999999, drawn uniformly.
double path_effect_random_seed();
// A typed seed as the engine takes it: above 4294967295 the maximum, below 0
// or not a number 0, the fraction dropped.
std::uint32_t path_effect_seed(double typed);

class WexoRoughenDialog
    : public WexoEffectDialogClosures<void(double segLength, double deviation, std::uint32_t seed)> {
 public:
  // Lengths below this many points (or not finite) make no roughening.
  static constexpr double kSmallestLength = 0.01;

  WexoRoughenDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  // In the dialog's unit.
  double detail = 10;
  double size = 3;
  double seed = 0;
  const utilities::WexoSetupUnits units;

  void randomize() { seed = path_effect_random_seed(); }
  // None after calling `onOK`; else the sentence the dialog shows, open.
  std::optional<std::string> ok();
};

// Punk & Bloat (`amount`, percent, -200…200) and Twirl (`angle`, degrees,
// -3600…3600): one value clamped on OK.
class WexoOneValueEffectDialog : public WexoEffectDialogClosures<void(double)> {
 public:
  struct Range {
    double initial, lowest, highest;
  };
  static constexpr Range kPunkBloat{0, -200, 200};
  static constexpr Range kTwirl{45, -3600, 3600};

  WexoOneValueEffectDialog(Range range, std::function<void()> onCancel, std::function<void(double)> onOK);

  double value;
  const Range range;

  void ok() const;
};

class WexoZigZagDialog : public WexoEffectDialogClosures<void(double size, std::int64_t ridges, bool smooth)> {
 public:
  WexoZigZagDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  double size = 5;  // in the dialog's unit
  double ridges = 4;
  bool smooth = false;
  const utilities::WexoSetupUnits units;

  void ok() const;
};

class WexoTweakDialog
    : public WexoEffectDialogClosures<void(double h, double v, bool anchors, bool inCtrl, bool outCtrl,
                                           std::uint32_t seed)> {
 public:
  WexoTweakDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  double horizontal = 5, vertical = 5;  // in the dialog's unit
  bool anchors = true, inCtrl = true, outCtrl = true;
  double seed = 0;
  const utilities::WexoSetupUnits units;

  void randomize() { seed = path_effect_random_seed(); }
  void ok() const;
};

class WexoFreeDistortDialog : public WexoEffectDialogClosures<void(std::vector<double>)> {
 public:
  // Percent of the box: top-left x, y, top-right, bottom-right, bottom-left.
  using Offsets = std::array<double, 8>;
  WexoFreeDistortDialog(std::function<void()> onCancel, std::function<void(std::vector<double>)> onOK);

  Offsets offsets{};

  void reset() { offsets.fill(0); }
  // Hands on fractions of the box, -2…2.
  void ok() const;
};

// Trim Path: the kept stretch in percent of the outline; OK clamps each to
// 0…100 and hands on fractions, in the order typed.
class WexoTrimPathDialog : public WexoEffectDialogClosures<void(double start, double end, bool keepOutside)> {
 public:
  WexoTrimPathDialog(std::function<void()> onCancel, OK onOK);

  double start = 0;
  double end = 100;
  bool keepOutside = false;

  void ok() const;
};

// Hatch Fill: the angle in degrees, spacing and line width in the dialog's
// unit; OK hands on points, refusing a length below 0.01 pt in place.
class WexoHatchFillDialog : public WexoEffectDialogClosures<void(double angle, double spacing, double lineWidth)> {
 public:
  static constexpr double kSmallestLength = 0.01;
  WexoHatchFillDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  double angle = 45;
  double spacing = 6;
  double width = 0.5;
  const utilities::WexoSetupUnits units;

  std::optional<std::string> ok();
};

// Pattern Along Path: the stamp (0 Dot, 1 Square, 2 Triangle, 3 Dash), its
// size, the spacing and offset along the outline in the dialog's unit, and
// the orientation (0 Keep upright, 1 Follow tangent, 2 Bend to path). OK
// hands on points, refusing a size or spacing below 0.01 pt in place.
class WexoPatternAlongPathDialog
    : public WexoEffectDialogClosures<void(int stamp, double size, double spacing, double phase, int style)> {
 public:
  static constexpr double kSmallestLength = 0.01;
  WexoPatternAlongPathDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  int stamp = 0;
  double size = 6;
  double spacing = 12;
  double phase = 0;
  int style = 1;
  const utilities::WexoSetupUnits units;

  std::optional<std::string> ok();
};

}  // namespace brenlow
