#pragma once

// The preview chip of the gradient tool's row: the ramp the Gradient tool
// paints, from the Gradient palette's stops or from foreground to background.

#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/tool-options/tool_option_kinds.h"

namespace brenlow {

struct WexoRampStop {
  // 0…1 along the ramp.
  double location = 0;
  WexoRgb colour;
  // 0…1.
  double opacity = 1;
  bool operator==(const WexoRampStop&) const = default;
};

class WexoGradientRampChip {
 public:
  WexoGradientRampChip(WexoGradientSource source, std::string stopsJSON)
      : source_(source), stops_json_(std::move(stopsJSON)) {}

  // The palette's stops, sorted by location (ties keep their order), when the
  // source is the palette and at least two usable stops parse; otherwise the
  // active document's fill to stroke, or black to white without a document.
  std::vector<WexoRampStop> stops() const;
  std::string_view helpTip() const;

  static constexpr const char* kAccessibilityID = "wexo.opt.gradient.preview";
  static constexpr const char* kAccessibilityLabel = "Gradient preview";
  // Points.
  static constexpr double kWidth = 72;
  static constexpr double kHeight = 16;

 private:
  std::vector<WexoRampStop> palette_stops() const;

  WexoGradientSource source_;
  std::string stops_json_;
};

}  // namespace brenlow
