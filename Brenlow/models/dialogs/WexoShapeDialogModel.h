#pragma once

// The shape size dialog of an Alt-click with a shape tool: the size of one
// rectangle, rounded rectangle, ellipse, polygon or star, shown in the
// application's unit. The last sizes and values of each kind are kept for
// the process (never written) and open the next dialog of that kind. OK
// hands on the dimensions in points, by kind:
//   "polygon" r, sides; "star" r, r2, points; "roundedrect" w, h, rx;
//   "rect" w, h and rx only when the corner is above 0; others w, h.
// A main dimension that is not above 0 makes OK act as Cancel.
// WexoShapeDialogWidget shows it. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

class WexoShapeDialogModel {
 public:
  using Values = std::map<std::string, double>;

  // Reads the kept values of `kind`, shown in `units`.
  WexoShapeDialogModel(std::string kind, utilities::WexoSetupUnits units);

  const std::string& kind() const { return kind_; }
  utilities::WexoSetupUnits units() const { return units_; }
  // Lengths in `units`.
  double width = 0, height = 0, corner = 0, radius = 0, radius2 = 0;
  int sides = 6, points = 5;

  // The dimensions in points and the kept values updated; none (and
  // nothing kept) when a main dimension is not above 0.
  std::optional<Values> commit() const;

  // The process-wide kept values; tests start from none.
  static void forgetKeptValues();

 private:
  std::string kind_;
  utilities::WexoSetupUnits units_;
};

}  // namespace brenlow
