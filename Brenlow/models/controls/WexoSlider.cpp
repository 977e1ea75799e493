/*
 * Converts between values and horizontal positions and runs a drag as a session. The first
 * dragChanged() opens it, new positions update `draft_`, and endDrag() writes the draft to the
 * binding, commits it and drops it. While a draft exists, displayedValue() returns it in place of
 * the bound value.
 */
#include "Brenlow/models/controls/WexoSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

void WexoSlider::reconfigure(Config config) {
  config_ = std::move(config);
  observers_.notify();
}

void WexoSlider::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  observers_.notify();
}

WexoSlider::Geometry WexoSlider::geometry() const {
  if (config_.compact) return {12, 6, 3, 10, 10, false, 0};
  return {config_.showsTicks ? 24.0 : 16.0, 8, 5, 10, 16, config_.showsTicks, 20};
}

// If lower exceeds upper the result is upper; std::clamp would be undefined for such a range.
double WexoSlider::clamped(double v) const { return std::min(config_.upper, std::max(config_.lower, v)); }

double WexoSlider::displayedValue() const { return draft_ ? *draft_ : clamped(config_.value()); }

double WexoSlider::knobX(double width) const {
  const double w = effective_width(width);
  const double span = config_.upper - config_.lower;
  // An empty range puts the knob at the left end instead of dividing by zero. With an effective
  // width of 110 and a range of 0 to 100, the value 25 sits at 100 * 0.25 + 5 = 30.
  const double f = span > 0 ? (clamped(displayedValue()) - config_.lower) / span : 0;
  return (w - 10) * f + 5;
}

double WexoSlider::valueAtX(double x, double width) const {
  const double u = effective_width(width) - 10;
  double fraction = 0;
  // The inverse of knobX(); a track of 1 or less is not used as a divisor.
  if (u > 1) {
    fraction = std::clamp(x - 5, 0.0, u) / u;
  } else {
    fraction = std::clamp(x - 5, 0.0, 1.0);
  }
  double v = config_.lower + fraction * (config_.upper - config_.lower);
  if (config_.step && *config_.step > 0) {
    // Steps count from lower, not from zero. The result can pass upper, hence the clamp below:
    // with 0 to 10 and step 4, 10 rounds to three steps, 12, and returns to 10.
    v = config_.lower + *config_.step * std::round((v - config_.lower) / *config_.step);
  }
  return clamped(v);
}

std::string WexoSlider::accessibilityValue() const { return platform::format_general(displayedValue(), 6); }

void WexoSlider::dragChanged(double x, double width) {
  if (!enabled_) return;
  if (!dragging_) {
    dragging_ = true;
    if (config_.onEditingChanged) config_.onEditingChanged(true);
  }
  const double v = valueAtX(x, width);
  // Moves that stay within the same step end here, without a repeated preview or notification.
  if (draft_ && *draft_ == v) return;
  draft_ = v;
  if (config_.updatesBindingDuringDrag && config_.value() != v) config_.value(v);
  if (config_.onPreview) config_.onPreview(v);
  observers_.notify();
}

void WexoSlider::endDrag() {
  if (!enabled_ || !dragging_) return;
  dragging_ = false;
  if (draft_) {
    const double d = *draft_;
    // The draft is dropped after the write and the commit, so displayedValue() does not fall back
    // to the old value in between.
    config_.value(d);
    if (config_.onCommit) config_.onCommit(d);
    draft_.reset();
  }
  if (config_.onEditingChanged) config_.onEditingChanged(false);
  observers_.notify();
}

void WexoSlider::endAppKitDragOnDisappear() {
  if (config_.appkitDrag && enabled_ && dragging_) endDrag();
}

}  // namespace brenlow
