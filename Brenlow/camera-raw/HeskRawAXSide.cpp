/*
 * Answers accessibility clients for the develop view and carries out their changes through the
 * controls and buttons that the view uses. Reads build a new item list each time, while setters
 * check the value, scroll the row into view, run one gesture, ask for a render and announce the
 * new value. axElements_ is the only state kept: axChildren brings it in line with the list, and
 * the announcements look elements up in it.
 */
#include "Brenlow/camera-raw/HeskRawAXSide.h"

#include <QAccessible>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawPanelButtons.h"
#include "Brenlow/camera-raw/HeskRawAccessibility.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// Tells clients a value changed, when its element has been handed out.
void post_ax_value(const std::map<std::string, HeskRawAXElement*>& elements, const std::string& identifier,
                   double value) {
  const auto it = elements.find(identifier);
  if (it == elements.end()) return;
  QAccessibleValueChangeEvent event(it->second, value);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

// The downcast holds because only the view derives from this class. The const_cast lets const
// queries reach the view's non-const calls, so the object itself must not be a const one.
HeskZoriVedEditView& HeskRawAXSide::view() const {
  return static_cast<HeskZoriVedEditView&>(const_cast<HeskRawAXSide&>(*this));
}

std::vector<HeskRawAXItem> HeskRawAXSide::axItems() const {
  HeskZoriVedEditView& v = view();
  return HeskBuildAXItems(HeskRawViewPainter::panelPaintState(v), v.currentLayout(), v.controls().hslTableActive());
}

bool HeskRawAXSide::axRefreshItem(HeskRawAXItem* item) const {
  if (!item) return false;
  for (HeskRawAXItem& listed : axItems()) {
    if (listed.identifier != item->identifier) continue;
    *item = std::move(listed);
    return true;
  }
  return false;
}

QRect HeskRawAXSide::axScreenRectFor(const QRectF& r) const {
  HeskZoriVedEditView& v = view();
  // The negated tests also turn away a rectangle with a NaN edge, which a plain "is empty"
  // comparison would let through.
  if (!(r.left() < r.right()) || !(r.top() < r.bottom()) || !v.isVisible()) return {};
  // Rounds outward so no part is cut off: 10.4 to 20.2 becomes 10 to 21.
  const QRect inView = r.toAlignedRect();
  return QRect(v.mapToGlobal(inView.topLeft()), inView.size());
}

float HeskRawAXSide::axSliderValue(int i) const {
  HeskZoriVedEditView& v = view();
  return i >= 0 && i < kHeskSliders ? v.controls().state().adjust[std::size_t(i)] : 0.0f;
}

void HeskRawAXSide::axSetSlider(int i, float value) {
  HeskZoriVedEditView& v = view();
  // A NaN must be refused before the clamp, which would hand it on unchanged.
  if (i < 0 || i >= kHeskSliders || !std::isfinite(value)) return;
  const auto& row = korvi::raw::HeskSliderTable()[std::size_t(i)];
  value = std::clamp(value, row.min, row.max);
  // Compared after the clamp, so asking for more than the maximum at the maximum leaves no empty
  // undo step.
  if (value == v.controls().state().adjust[std::size_t(i)]) return;
  axRevealRect(v.currentLayout().sliderRows[std::size_t(i)]);
  v.pointer().forgetSliderDrag();
  // One undo step, as a drag of the row would be: a change undo cannot
  // reach would be lost by the next undo.
  v.controls().beginSliderGesture();
  v.controls().setSliderLive(i, value);
  v.controls().endSliderGesture(i);
  v.setNeedsRender();
  post_ax_value(axElements_, "slider." + std::to_string(i) + "." + row.label, value);
}

float HeskRawAXSide::axGradingLuma(int i) const {
  HeskZoriVedEditView& v = view();
  return i >= 0 && i < 4 ? v.controls().state().wheels[std::size_t(8 + i)] : 0.0f;
}

void HeskRawAXSide::axSetGradingLuma(int i, float value) {
  HeskZoriVedEditView& v = view();
  if (i < 0 || i > 3 || !std::isfinite(value)) return;
  // Rounded before the comparison below, so 0.126 becomes 0.13 and changes nothing when 0.13 is
  // already set. With the wheels off, even an equal value goes through.
  value = float(std::round(double(std::clamp(value, -2.0f, 2.0f)) * 100) / 100);
  const HeskDevelopState& s = v.controls().state();
  if (value == s.wheels[std::size_t(8 + i)] && s.wheelsEnabled) return;
  static constexpr const char* kNames[3] = {"Shadows", "Highlights", "Global"};
  // Turns the slot into its place in the panel. A slot with no place there is still set, but not
  // revealed or announced; n is then past the end and must not be used as an index.
  const int* slot = std::find(std::begin(kHeskWheelSlots), std::end(kHeskWheelSlots), i);
  const bool shown = slot != std::end(kHeskWheelSlots);
  const std::size_t n = std::size_t(slot - std::begin(kHeskWheelSlots));
  if (shown) axRevealRect(v.currentLayout().wheelLumaRects[n]);
  v.pointer().wheels().cancel();
  v.controls().beginGesture();
  v.controls().setWheelLumaLive(i, value);
  v.controls().endGesture("Color Grading");
  v.setNeedsRender();
  if (shown) post_ax_value(axElements_, std::string("grading.") + kNames[n] + ".luminance", value);
}

void HeskRawAXSide::axRevealRect(const QRectF& r) {
  HeskZoriVedEditView& v = view();
  if (!(r.left() < r.right()) || !(r.top() < r.bottom())) return;
  const QRectF V = v.currentLayout().viewportRect;
  double delta = 0;
  // With a viewport from 100 to 500, a top at 80 gives -28 and a bottom at 520 gives 28. The top
  // is tested first, so a rectangle reaching past both edges is aligned by its top.
  if (r.top() < V.top())
    delta = r.top() - V.top() - 8;
  else if (r.bottom() > V.bottom())
    delta = r.bottom() - V.bottom() + 8;
  if (delta == 0) return;
  axScrollPanelBy(delta);
}

void HeskRawAXSide::axPerformCode(int code) {
  HeskZoriVedEditView& v = view();
  v.cancelCamAnimation();
  // The output profile is the window's own list, so no list rows here.
  if (code <= 0 || code >= 1000) return;
  if (HeskButtonRect(v.currentLayout(), code).isEmpty()) return;
  axRevealRect(HeskButtonRect(v.currentLayout(), code));
  // The layout is taken again because revealing the button may have scrolled it; the centre from
  // before would miss it.
  const HeskRawLayout L = v.currentLayout();
  const QRectF r = HeskButtonRect(L, code);
  v.pointer().forgetPress();
  v.panelButtons().fire(code, r.center(), Qt::NoModifier);
  v.setNeedsRender();
  // A press can open or close a section and so change which items are listed, hence clients are
  // told to read the children again.
  QAccessibleEvent event(&v, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

std::vector<HeskRawAXElement*> HeskRawAXSide::axChildren() {
  std::map<std::string, HeskRawAXElement*> kept;
  std::vector<HeskRawAXElement*> children;
  for (const HeskRawAXItem& item : axItems()) {
    HeskRawAXElement* element = nullptr;
    // Elements still listed move from axElements_ to kept, so what is left in axElements_ after
    // the loop is exactly what has gone. Those are deleted below, and pointers to them from an
    // earlier call must not be used again.
    if (const auto it = axElements_.find(item.identifier); it != axElements_.end()) {
      element = it->second;
      axElements_.erase(it);
    } else if (kept.count(item.identifier)) {
      continue;  // identifiers are unique; a second one would share the element
    } else {
      element = new HeskRawAXElement(&view());
      QAccessible::registerAccessibleInterface(element);
    }
    element->adoptItem(item);
    kept[item.identifier] = element;
    children.push_back(element);
  }
  // What no longer shows goes; Qt's cache owns the elements.
  for (const auto& [identifier, element] : axElements_)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
  axElements_ = std::move(kept);
  return children;
}

void HeskRawAXSide::axDropElements() {
  for (const auto& [identifier, element] : axElements_)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
  // The deleted elements' pointers must not stay in the map, where the next lookup would find
  // them.
  axElements_.clear();
}

}  // namespace brenlow
