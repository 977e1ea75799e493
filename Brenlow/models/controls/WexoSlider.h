#pragma once

// The application's own horizontal slider: a thin track, a value fill and a
// small knob, optionally a dashed scale line. A press or drag across its
// width picks a value in a closed range, optionally snapped to steps counted
// from the lower bound. The value lives with the owner (a binding); during a
// drag the slider works on a draft and writes the binding on every change or
// only at the end. Lengths are in points, x from the control's left edge.
// This is the slider's state and behaviour; WexoSliderWidget draws it and
// forwards the pointer. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/controls/WexoBinding.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoSlider {
 public:
  struct Config {
    WexoBinding<double> value;
    // lower ≤ upper.
    double lower = 0;
    double upper = 1;
    // Absent, zero or negative: continuous.
    std::optional<double> step;
    // Every change of the dragged value.
    std::function<void(double)> onPreview;
    // True when a drag begins, false when it ends.
    std::function<void(bool)> onEditingChanged;
    // Once at the end of a drag, with the final value.
    std::function<void(double)> onCommit;
    // True: every changed draft is written at once; false: only at the end.
    bool updatesBindingDuringDrag = false;
    bool showsTicks = false;
    // Pointer input comes straight from the mouse events of a palette; a drag
    // cut short by the control disappearing still ends.
    bool appkitDrag = false;
    bool compact = false;
  };

  // Heights and sizes of the drawing, in points.
  struct Geometry {
    double height;
    double center_y;
    double track_thickness;
    double knob_width;
    double knob_height;
    bool scale_line;
    double scale_line_y;
  };

  explicit WexoSlider(Config config) : config_(std::move(config)) {}

  const Config& config() const { return config_; }
  // A refresh of the owner: a drag in progress carries on.
  void reconfigure(Config config);
  bool enabled() const { return enabled_; }
  // Disabled: input is ignored and the control draws at half opacity.
  void set_enabled(bool enabled);

  Geometry geometry() const;
  // The draft while dragging, else the bound value held in the range.
  double displayedValue() const;
  // Centre of the knob for an offered width: it travels from 5 to w − 5.
  double knobX(double width) const;
  // The value for a pointer position.
  double valueAtX(double x, double width) const;
  // "%g" of the shown value.
  std::string accessibilityValue() const;

  // Press and move.
  void dragChanged(double x, double width);
  // Release.
  void endDrag();
  // The control left the view tree: an `appkitDrag` drag in progress ends.
  void endAppKitDragOnDisappear();

  std::optional<double> draft() const { return draft_; }
  bool dragging() const { return dragging_; }

  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  static double effective_width(double width) { return width <= 1 ? 1 : width; }
  double clamped(double v) const;

  Config config_;
  bool enabled_ = true;
  std::optional<double> draft_;
  bool dragging_ = false;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow
