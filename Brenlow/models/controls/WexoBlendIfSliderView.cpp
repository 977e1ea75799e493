/*
 * Holds the slider's four levels and converts between levels and points along the bar. A press
 * selects a half, and drags move it through applyDragAt() until mouseUp() lets go. Setters and
 * drags both request a redraw, but only drags call onChange, so an owner can push values in
 * without getting them back.
 */
#include "Brenlow/models/controls/WexoBlendIfSliderView.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {
std::int64_t level(std::int64_t value) { return std::clamp<std::int64_t>(value, 0, 255); }
}  // namespace

void WexoBlendIfSliderView::setLowA(std::int64_t value) {
  low_a_ = level(value);
  changed();
}
void WexoBlendIfSliderView::setLowB(std::int64_t value) {
  low_b_ = level(value);
  changed();
}
void WexoBlendIfSliderView::setHighA(std::int64_t value) {
  high_a_ = level(value);
  changed();
}
void WexoBlendIfSliderView::setHighB(std::int64_t value) {
  high_b_ = level(value);
  changed();
}

// Leaves 7 points free at each end; the minimum of 1 keeps valueForX() from dividing by zero
// before a width is set.
double WexoBlendIfSliderView::barW() const { return std::max(width_ - 14, 1.0); }

double WexoBlendIfSliderView::xForValue(double value) const { return barX0() + value / 255.0 * barW(); }

std::int64_t WexoBlendIfSliderView::valueForX(double x) const {
  const double v = std::round((x - barX0()) / barW() * 255.0);
  // Clamping would let NaN through to the integer cast, so it is caught first.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, 0.0, 255.0));
}

void WexoBlendIfSliderView::mouseDown(double x, bool option) {
  const std::int64_t halves[] = {low_a_, low_b_, high_a_, high_b_};
  grab_ = -1;
  double best = 11;
  for (std::int64_t k = 0; k < 4; ++k) {
    const double d = std::abs(x - xForValue(static_cast<double>(halves[k])));
    if (d <= best) {
      best = d;
      grab_ = k;
    }
  }
  if (grab_ >= 0) applyDragAt(x, option);
}

void WexoBlendIfSliderView::mouseDragged(double x, bool option) {
  if (grab_ >= 0) applyDragAt(x, option);
}

void WexoBlendIfSliderView::applyDragAt(double x, bool option) {
  if (grab_ < 0) return;
  const std::int64_t v = valueForX(x);
  if (option) {
    switch (grab_) {
      case 0: low_a_ = std::min(v, low_b_); break;
      // With lowA at 20 and highA at 200, dragging lowB to 10 stops it at 20.
      case 1: low_b_ = std::clamp(v, low_a_, high_a_); break;
      case 2: high_a_ = std::clamp(v, low_b_, high_b_); break;
      default: high_b_ = std::max(v, high_a_); break;
    }
  } else if (grab_ <= 1) {
    // With highA at 200, dragging the low stop to 230 leaves both its halves at 200.
    low_a_ = low_b_ = std::min(v, high_a_);
  } else {
    high_a_ = high_b_ = std::max(v, low_b_);
  }
  changed();
  if (onChange) onChange();
}

}  // namespace brenlow
