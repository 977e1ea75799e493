/*
 * Turns three brush options into what the well shows: a dot that grows with the logarithm of the
 * diameter, and short texts with whole numbers. read() takes the values from the options model
 * once; the dot and the texts then work from that copy.
 */
#include "Brenlow/models/brushes/brush_well_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"

namespace brenlow {

namespace {

// The fraction cut off; a value a hand-edited default made unreadable shows 0.
std::int64_t whole(double value) {
  if (!std::isfinite(value)) return 0;
  const double cut = std::trunc(value);
  // As a double the largest 64-bit integer rounds up to 2^63, which the cast could not hold, so
  // equality must be caught here too.
  if (cut >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
  if (cut <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(cut);
}

}  // namespace

double WexoBrushPreviewDot::size() const {
  const double d = std::isfinite(diameter) ? std::max(diameter, 1.0) : 1.0;
  // Each tenfold diameter adds 5 points: 100 px gives 3 + 15 * 2 / 3 = 13.
  return std::min(3.0 + 15.0 * std::log10(d) / 3.0, 18.0);
}

bool WexoBrushPreviewDot::solid() const { return std::max(hardness / 100.0, 0.0) >= 0.99; }

WexoBrushWellValues WexoBrushWellValues::read(const WexoToolOptionsModel& options) {
  return {options.read_double("bq.tool.brush.diameter", 13), options.read_double("bq.tool.brush.hardness", 100),
          options.read_double("bq.tool.brush.spacing", 25)};
}

std::string WexoBrushWellValues::tooltip() const {
  return "Brush: " + std::to_string(whole(diameter)) + " px, hardness " + std::to_string(whole(hardness)) +
         " %, spacing " + std::to_string(whole(spacing)) + " %";
}

std::string WexoBrushWellValues::accessibilityValue() const { return std::to_string(whole(diameter)) + " px"; }

}  // namespace brenlow
