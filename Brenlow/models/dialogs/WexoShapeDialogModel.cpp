/*
 * Prepares the fields of a shape dialog from the values last committed for the same kind, and
 * turns them into a map of named parameters on commit. Fields are in the user's unit, while kept
 * and returned lengths are in points, so the constructor divides by the unit's factor and commit()
 * multiplies by it. The kept values live in one static store shared by all models and last until
 * forgetKeptValues() or the end of the process.
 */
#include "Brenlow/models/dialogs/WexoShapeDialogModel.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

struct KeptValues {
  std::map<std::string, std::pair<double, double>> sizes;
  std::map<std::string, WexoShapeDialogModel::Values> values;
};

KeptValues& kept() {
  static KeptValues values;
  return values;
}

double value_or(const WexoShapeDialogModel::Values& values, const char* key, double fallback) {
  auto found = values.find(key);
  return found == values.end() ? fallback : found->second;
}

int whole(double value) {
  if (!std::isfinite(value)) return 0;
  // Limited before the cast, since converting a double beyond int's range is undefined.
  return static_cast<int>(std::clamp(std::round(value), -1e6, 1e6));
}

bool is_radial(const std::string& kind) { return kind == "polygon" || kind == "star"; }

}  // namespace

WexoShapeDialogModel::WexoShapeDialogModel(std::string kind, utilities::WexoSetupUnits units)
    : kind_(std::move(kind)), units_(units) {
  // Because lengths are kept in points, a change of unit keeps the real size: 144 points shows as
  // 2 at 72 points per unit.
  const double f = utilities::wexo_setup_unit(units_).points_per_unit;
  std::pair<double, double> size{100, 100};
  if (auto found = kept().sizes.find(kind_); found != kept().sizes.end()) size = found->second;
  width = size.first / f;
  height = size.second / f;
  Values values;
  if (auto found = kept().values.find(kind_); found != kept().values.end()) values = found->second;
  // A plain rect starts with square corners; other kinds start with a 10-point corner.
  corner = value_or(values, "rx", kind_ == "rect" ? 0 : 10) / f;
  radius = value_or(values, "r", 50) / f;
  radius2 = value_or(values, "r2", 25) / f;
  sides = whole(value_or(values, "sides", 6));
  points = whole(value_or(values, "points", 5));
}

std::optional<WexoShapeDialogModel::Values> WexoShapeDialogModel::commit() const {
  // NaN fails every check as well.
  if (is_radial(kind_) ? !(radius > 0) : !(width > 0 && height > 0)) return std::nullopt;
  const double f = utilities::wexo_setup_unit(units_).points_per_unit;
  Values result;
  if (kind_ == "polygon") {
    // Fewer than 3 sides cannot form a polygon, so 2 is returned as 3; the kept value below stays
    // 2.
    result = {{"r", radius * f}, {"sides", static_cast<double>(std::max(sides, 3))}};
  } else if (kind_ == "star") {
    result = {{"r", radius * f}, {"r2", radius2 * f}, {"points", static_cast<double>(std::max(points, 3))}};
  } else {
    result = {{"w", width * f}, {"h", height * f}};
    if (kind_ == "roundedrect") result["rx"] = std::max(corner * f, 0.0);
    // A roundedrect result has "rx" even when it is 0; a rect gets the key only for a positive
    // corner.
    if (kind_ == "rect" && corner * f > 0) result["rx"] = corner * f;
    kept().sizes[kind_] = {width * f, height * f};
  }
  // Saves every field, including those this kind does not return, as entered apart from the
  // conversion to points. Width and height are kept separately above, for non-radial kinds only.
  kept().values[kind_] = {{"r", radius * f},
                          {"r2", radius2 * f},
                          {"sides", static_cast<double>(sides)},
                          {"points", static_cast<double>(points)},
                          {"rx", corner * f}};
  return result;
}

// Empties both maps, so models built afterwards start from the built-in values; existing ones keep
// their fields.
void WexoShapeDialogModel::forgetKeptValues() { kept() = {}; }

}  // namespace brenlow
