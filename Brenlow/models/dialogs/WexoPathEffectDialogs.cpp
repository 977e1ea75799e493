/*
 * Converts the numbers in the effect dialogs' fields to the arguments of their OK closures:
 * lengths from the dialog's unit to points, percentages to fractions, seeds to unsigned 32-bit
 * numbers. Roughen, Hatch Fill and Pattern Along Path test their lengths after conversion and
 * return a sentence instead of calling the closure when one is unusable. The other dialogs limit
 * their values and go ahead. ok() works on local copies, so the fields keep what was typed.
 */
#include "Brenlow/models/dialogs/WexoPathEffectDialogs.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace brenlow {

namespace {

double points_per_unit(utilities::WexoSetupUnits units) { return utilities::wexo_setup_unit(units).points_per_unit; }

}  // namespace

double path_effect_random_seed() {
  static std::random_device device;
  // The draw covers 0 to 9999998 and the 1 added below shifts it to 1 to 9999999, so a random seed
  // is not 0, the fields' default.
  std::uniform_int_distribution<std::uint32_t> draw(0, 9999998);
  return static_cast<double>(draw(device)) + 1;
}

std::uint32_t path_effect_seed(double typed) {
  // The negated test catches NaN together with negatives. Both limits must come before the cast,
  // since converting an out-of-range double to an integer is undefined; 7.9 gives 7.
  if (!(typed >= 0)) return 0;
  if (typed > 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(std::trunc(typed));
}

WexoRoughenDialog::WexoRoughenDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

std::optional<std::string> WexoRoughenDialog::ok() {
  const double factor = points_per_unit(units);
  const double segLength = detail * factor;
  const double deviation = size * factor;
  // The limit applies to points, not to the typed number: at 72 points per unit, a typed 0.001 is
  // 0.072 pt and passes.
  const auto usable = [](double points) { return std::isfinite(points) && points >= kSmallestLength; };
  if (!usable(segLength) || !usable(deviation)) return "Roughen: Detail and Size must each be at least 0.01 pt.";
  if (on_ok_) on_ok_(segLength, deviation, path_effect_seed(seed));
  return std::nullopt;
}

WexoOneValueEffectDialog::WexoOneValueEffectDialog(Range range, std::function<void()> onCancel,
                                                   std::function<void(double)> onOK)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), value(range.initial), range(range) {}

void WexoOneValueEffectDialog::ok() const {
  double v = value;
  // With the Twirl range, 4000 becomes 3600 and -5000 becomes -3600.
  if (v <= range.lowest) v = range.lowest;
  if (v > range.highest) v = range.highest;
  if (on_ok_) on_ok_(v);
}

WexoZigZagDialog::WexoZigZagDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

void WexoZigZagDialog::ok() const {
  const double points = points_per_unit(units) * (size < 0 ? 0 : size);
  double count = ridges;
  // NaN and negatives become 0 and the top is 100, all before the cast to an integer; a typed 4.8
  // then gives 4 ridges.
  if (!(count > 0)) count = 0;
  if (count > 100) count = 100;
  if (on_ok_) on_ok_(points, static_cast<std::int64_t>(std::trunc(count)), smooth);
}

WexoTweakDialog::WexoTweakDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

void WexoTweakDialog::ok() const {
  const double factor = points_per_unit(units);
  // Negative distances count as 0; there is no upper limit.
  const double h = factor * (horizontal < 0 ? 0 : horizontal);
  const double v = factor * (vertical < 0 ? 0 : vertical);
  if (on_ok_) on_ok_(h, v, anchors, inCtrl, outCtrl, path_effect_seed(seed));
}

WexoFreeDistortDialog::WexoFreeDistortDialog(std::function<void()> onCancel,
                                             std::function<void(std::vector<double>)> onOK)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)) {}

void WexoFreeDistortDialog::ok() const {
  std::vector<double> fractions;
  fractions.reserve(offsets.size());
  // Limits to two box lengths either way, keeping the order of the offsets: 250 gives 2, -50 gives
  // -0.5, -300 gives -2.
  for (double percent : offsets) fractions.push_back(percent <= -200 ? -2 : std::min(percent, 200.0) / 100);
  if (on_ok_) on_ok_(std::move(fractions));
}

WexoTrimPathDialog::WexoTrimPathDialog(std::function<void()> onCancel, OK onOK)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)) {}

void WexoTrimPathDialog::ok() const {
  // Testing for above 0 sends negatives and NaN to 0; 25 gives 0.25 and 150 gives 1. Start may
  // exceed end, as the two are not compared.
  const auto fraction = [](double percent) { return percent > 0 ? std::min(percent, 100.0) / 100 : 0.0; };
  if (on_ok_) on_ok_(fraction(start), fraction(end), keepOutside);
}

namespace {

double points_of(double shown, utilities::WexoSetupUnits units) {
  return shown * utilities::wexo_setup_unit(units).points_per_unit;
}

// Not a number, or below the smallest length.
bool too_small(double points, double smallest) { return !(points >= smallest) || !std::isfinite(points); }

}  // namespace

WexoHatchFillDialog::WexoHatchFillDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

std::optional<std::string> WexoHatchFillDialog::ok() {
  const double gap = points_of(spacing, units);
  const double line = points_of(width, units);
  // Both lengths must pass before the closure runs, so it does not receive one good and one
  // unusable value. The angle is not checked.
  if (too_small(gap, kSmallestLength) || too_small(line, kSmallestLength))
    return "Hatch Fill: Spacing and Line width must be at least 0.01 pt.";
  if (on_ok_) on_ok_(angle, gap, line);
  return std::nullopt;
}

WexoPatternAlongPathDialog::WexoPatternAlongPathDialog(std::function<void()> onCancel, OK onOK,
                                                       utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

std::optional<std::string> WexoPatternAlongPathDialog::ok() {
  const double shape = points_of(size, units);
  const double gap = points_of(spacing, units);
  if (too_small(shape, kSmallestLength) || too_small(gap, kSmallestLength))
    return "Pattern Along Path: Size and Spacing must be at least 0.01 pt.";
  // The phase is converted but not tested, so zero and negative offsets are accepted; stamp and
  // style go on as they are.
  if (on_ok_) on_ok_(stamp, shape, gap, points_of(phase, units), style);
  return std::nullopt;
}

}  // namespace brenlow
