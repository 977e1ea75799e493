#pragma once

// One accessibility item of the develop panel: a row, slider, wheel or
// button as assistive technology sees it. The view builds the whole list
// afresh from its draw state and layout on every query.

#include <QRectF>

#include <string>
#include <vector>

namespace brenlow {

struct HeskPanelPaintState;
struct HeskRawLayout;

struct HeskRawAXItem {
  // 0 the preview or a colour wheel, 1 a slider, 2 a push button, 3 a check
  // box, 4 a power switch, 5 a header tool, 6 a row that opens a chooser,
  // 7 a menu row, 8 a row stepping through fixed values.
  int kind = 2;
  // The panel button code a press performs; 0 for pictures, sliders and wheels.
  int code = 0;
  // The slider index 0..24, -1 for other items.
  int slider = -1;
  // The wheel slot 0..3 of a wheel or its luminance bar, -1 for other items.
  int wheel = -1;
  // In view points; visibleRect is rect cut to its clip (the panel's
  // scrolling part for scrolling rows), all zero when they do not meet.
  QRectF rect, visibleRect;
  bool scrolls = false;
  // Unique within one list.
  std::string identifier;
  std::string label;
  std::string value;
  bool enabled = true;
  // A check box's or switch's state, a section expanded, a tool or chip selected.
  bool on = false;
};

// The items in the panel's order. `hslTableActive`: the HSL points change
// the picture. Items whose rectangle the layout leaves empty are left out.
std::vector<HeskRawAXItem> HeskBuildAXItems(const HeskPanelPaintState& state, const HeskRawLayout& layout,
                                            bool hslTableActive);

// "neutral", or "hue %d degrees, <colour>, saturation %d%%" of a wheel's offset.
std::string HeskWheelAXText(float x, float y);
// "Open…", or the number of curves holding points ("1 curve", "3 curves").
std::string HeskHSLCurvesAXSummary(const std::vector<float>& hslPoints, bool hslTableActive);

}  // namespace brenlow
