#pragma once

// The develop view's side of its accessibility: the item list, values set
// and buttons pressed on behalf of assistive technology, and the elements
// kept by identifier. The view is one, so that the elements and clients ask
// `view.axItems()` and the like. Main thread only.

#include <QRect>
#include <QRectF>

#include <map>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskRawAXItem.h"

namespace brenlow {

class HeskRawAXElement;
class HeskZoriVedEditView;

class HeskRawAXSide {
 public:
  // The panel's items, built afresh from what the panel draws now and the
  // current layout on every call.
  std::vector<HeskRawAXItem> axItems() const;
  // Overwrites `item` with the listed item of the same identifier; false
  // (item unchanged) when none is listed.
  bool axRefreshItem(HeskRawAXItem* item) const;
  // A view rectangle on the screen; empty for an empty one or a hidden view.
  QRect axScreenRectFor(const QRectF& r) const;
  // Slider 0..24's value, else 0.
  float axSliderValue(int i) const;
  // Clamped, revealing the row, as one undo step named by the slider;
  // nothing for the current value or an index past 24.
  void axSetSlider(int i, float value);
  // Wheel slot 0..3's luminance, else 0.
  float axGradingLuma(int i) const;
  // Clamped to -2..2 and rounded to hundredths, switching the wheels on, as
  // one undo step "Color Grading"; nothing when it changes nothing.
  void axSetGradingLuma(int i, float value);
  // Scrolls the panel so the rectangle shows, 8 points clear of the edge.
  void axRevealRect(const QRectF& r);
  // A button's press as a plain click at its centre, once it is scrolled
  // into view; nothing for a code the layout does not hold.
  void axPerformCode(int code);
  // One element per item, in item order; an element lives on as long as
  // its identifier is listed.
  std::vector<HeskRawAXElement*> axChildren();

 protected:
  // Only the view is one.
  HeskRawAXSide() = default;
  ~HeskRawAXSide() = default;
  // The elements go with the view.
  void axDropElements();

 private:
  HeskZoriVedEditView& view() const;
  // Scrolls the panel by a view offset, clamped; the view's own.
  virtual void axScrollPanelBy(double delta) = 0;

  // The accessibility elements by item identifier (owned by Qt's cache).
  std::map<std::string, HeskRawAXElement*> axElements_;
};

}  // namespace brenlow
