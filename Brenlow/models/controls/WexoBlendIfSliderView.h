#pragma once

// One Blend If range control: a grey ramp from black to white with a dark
// low stop and a light high stop under it, each of which can be split in two
// halves for a soft range. This is the control's state, geometry and pointer
// behaviour in points (y down, x from the control's left edge);
// WexoBlendIfSliderWidget draws it and forwards the pointer. The setters only
// clamp; dragging keeps the four levels ordered. Main thread only.

#include <cstdint>
#include <functional>

namespace brenlow {

class WexoBlendIfSliderView {
 public:
  WexoBlendIfSliderView() = default;

  std::int64_t lowA() const { return low_a_; }
  std::int64_t lowB() const { return low_b_; }
  std::int64_t highA() const { return high_a_; }
  std::int64_t highB() const { return high_b_; }
  // Each clamps to 0 … 255 and redraws; the change block is not called.
  void setLowA(std::int64_t value);
  void setLowB(std::int64_t value);
  void setHighA(std::int64_t value);
  void setHighB(std::int64_t value);

  // Called after each change the pointer makes.
  std::function<void()> onChange;
  // Called whenever the control must be drawn again.
  std::function<void()> redraw;

  void setWidth(double width) { width_ = width; }
  double width() const { return width_; }
  static constexpr double barX0() { return 7; }
  double barW() const;
  double xForValue(double value) const;
  std::int64_t valueForX(double x) const;

  // The half being dragged: 0 lowA, 1 lowB, 2 highA, 3 highB, -1 none.
  std::int64_t grabbedStop() const { return grab_; }
  // Grabs the nearest half within 11 points (the later one on a tie) and
  // applies the drag there at once.
  void mouseDown(double x, bool option);
  void mouseDragged(double x, bool option);
  void mouseUp() { grab_ = -1; }
  // With Option only the grabbed half moves; otherwise the whole stop, its
  // halves joined.
  void applyDragAt(double x, bool option);

 private:
  void changed() const {
    if (redraw) redraw();
  }

  std::int64_t grab_ = -1;
  std::int64_t low_a_ = 0, low_b_ = 0, high_a_ = 255, high_b_ = 255;
  double width_ = 0;
};

}  // namespace brenlow
