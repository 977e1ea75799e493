/*
 * Answers screen readers for a panel whose rows are painted rather than built from widgets. A
 * factory gives Qt a group interface for the view, and that group numbers the view's elements
 * first and its real child widgets after them, an order its index methods share. An element keeps
 * a copy of one item, which text, state and value queries renew through the view before they read
 * it. Presses, steps and value writes go out as calls on the view. Range and help are set when an
 * item is adopted, and a refresh leaves them alone.
 */
#include "Brenlow/camera-raw/HeskRawAccessibility.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// Booleans and numeric strings count as no number here, though QVariant could convert them.
// setCurrentValue admits a bool by a test of its own, and only for check boxes.
bool is_number(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The cast looks at the object itself, so the class name Qt passes is not needed. A null answer
// lets Qt try its other factories, which leaves other objects with their usual interface.
QAccessibleInterface* raw_view_factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<HeskZoriVedEditView*>(object)) return new HeskRawAXView(view);
  return nullptr;
}

}  // namespace

HeskRawAXElement::HeskRawAXElement(HeskZoriVedEditView* view) : view_(view) {}

// Range and help are cleared first, so nothing of an item adopted earlier survives when the new
// kind sets neither.
void HeskRawAXElement::adoptItem(const HeskRawAXItem& item) {
  item_ = item;
  ranged_ = false;
  minimum_ = maximum_ = 0;
  help_.clear();
  // The index is checked before it reaches the table. A kind 1 item with no valid slider falls
  // through to the wheel test, and with no wheel either it stays unranged.
  if (item.kind == 1 && item.slider >= 0 && item.slider < korvi::raw::kHeskSliderCount) {
    const auto& row = korvi::raw::HeskSliderTable()[std::size_t(item.slider)];
    ranged_ = true;
    minimum_ = row.min;
    maximum_ = row.max;
    help_ = "Double-click the row to reset";
  } else if (item.kind == 1 && item.wheel >= 0) {
    ranged_ = true;
    minimum_ = -2;
    maximum_ = 2;
    help_ = "Double-click the track to recentre";
  } else if (item.kind == 0 && item.wheel >= 0) {
    help_ = "Drag inside the wheel to tint this range; double-click it to recentre";
  } else if (item.kind == 8) {
    help_ = "Press to step to the next value";
  }
}

// The QPointer turns null when the view is destroyed, so an element that outlives the view answers
// false instead of calling into it. item_ is mutable so that const queries can renew it.
bool HeskRawAXElement::refresh() const { return view_ && view_->axRefreshItem(&item_); }

QWindow* HeskRawAXElement::window() const {
  return view_ && view_->window() ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* HeskRawAXElement::parent() const {
  return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString HeskRawAXElement::text(QAccessible::Text t) const {
  refresh();
  switch (t) {
    case QAccessible::Name: return qs(item_.label);
    case QAccessible::Value: return qs(item_.value);
    case QAccessible::Help: return qs(help_);
    case QAccessible::Description: return qs(item_.value.empty() ? help_ : item_.value);
    default: return {};
  }
}

QRect HeskRawAXElement::rect() const {
  if (!view_) return {};
  refresh();
  return view_->axScreenRectFor(item_.visibleRect);
}

QAccessible::Role HeskRawAXElement::role() const {
  switch (item_.kind) {
    // A wheel picks a tint: a colour chooser is what Linux clients know of it.
    case 0: return item_.wheel >= 0 ? QAccessible::ColorChooser : QAccessible::Graphic;
    case 1: return QAccessible::Slider;
    case 3:
    case 4: return QAccessible::CheckBox;
    case 5: return QAccessible::RadioButton;
    case 6: return QAccessible::ButtonMenu;
    case 7: return QAccessible::MenuItem;
    default: return QAccessible::Button;
  }
}

QAccessible::State HeskRawAXElement::state() const {
  QAccessible::State s;
  if (!view_) {
    s.invalid = true;
    return s;
  }
  refresh();
  s.disabled = !item_.enabled;
  // An item with nothing visible stays in the tree and is reported as offscreen.
  s.offscreen = item_.visibleRect.isEmpty();
  if (item_.kind >= 3 && item_.kind <= 5) {
    s.checkable = true;
    s.checked = item_.on;
  }
  s.hasPopup = item_.kind == 6;
  // Kind 5 gets both pairs from the same flag: checked above and selected here.
  if (item_.kind == 5 || item_.kind == 7) {
    s.selectable = true;
    s.selected = item_.on;
  }
  // The codes that fold are 60 up to, but not including, 60 + kHeskPanelSections. Expanded and
  // collapsed are separate flags in Qt, so both are set from the one value.
  if (item_.kind == 2 && item_.code >= 60 && item_.code < 60 + kHeskPanelSections) {
    s.expandable = true;
    s.expanded = item_.on;
    s.collapsed = !item_.on;
  }
  return s;
}

// Each interface base lies at its own place in the object, so the cast must come before the
// conversion to void*; a plain this would point a client at the wrong base. Kinds without a value
// answer null for the value interface.
void* HeskRawAXElement::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface && hasValue()) return static_cast<QAccessibleValueInterface*>(this);
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

QVariant HeskRawAXElement::currentValue() const {
  refresh();
  if (item_.kind >= 3 && item_.kind <= 5) return item_.on ? 1 : 0;
  if (item_.kind != 1) return {};
  if (!view_) return 0.0;
  // The number is asked of the view at this moment, not taken from the item's copy.
  return double(item_.wheel >= 0 ? view_->axGradingLuma(item_.wheel) : view_->axSliderValue(item_.slider));
}

void HeskRawAXElement::setCurrentValue(const QVariant& value) {
  if (!view_) return;
  refresh();
  if (item_.kind == 1 && is_number(value)) {
    const float v = float(value.toDouble());
    if (item_.wheel >= 0)
      view_->axSetGradingLuma(item_.wheel, v);
    else
      view_->axSetSlider(item_.slider, v);
  } else if ((item_.kind == 3 || item_.kind == 4) && item_.enabled &&
             (is_number(value) || value.typeId() == QMetaType::Bool)) {
    // The view is sent a press, not a state, so it goes out only when the wanted state differs:
    // writing 1 to a box that is on does nothing, writing 0 presses it once.
    if ((value.toDouble() != 0) != item_.on) view_->axPerformCode(item_.code);
  }
}

QVariant HeskRawAXElement::maximumValue() const {
  if (item_.kind == 1) return ranged_ ? maximum_ : 0.0;
  return 1;
}

QVariant HeskRawAXElement::minimumValue() const {
  if (item_.kind == 1) return ranged_ ? minimum_ : 0.0;
  return 0;
}

// step() moves sliders by this same amount, so the announced step and the real one agree: with
// decimals in its table row a slider goes from 0.50 to 0.55, without them from 10 to 11.
QVariant HeskRawAXElement::minimumStepSize() const {
  if (item_.kind != 1) return 1;
  if (item_.wheel >= 0) return 0.1;
  if (item_.slider >= 0 && item_.slider < korvi::raw::kHeskSliderCount &&
      korvi::raw::HeskSliderTable()[std::size_t(item_.slider)].decimals > 0)
    return 0.05;
  return 1.0;
}

QStringList HeskRawAXElement::actionNames() const {
  refresh();
  if (!view_) return {};
  if (item_.kind == 1) return {increaseAction(), decreaseAction()};
  if (item_.kind < 2 || !item_.enabled) return {};
  // Both names end in performPress, so a check box answers to either.
  if (item_.kind == 3 || item_.kind == 4) return {toggleAction(), pressAction()};
  return {pressAction()};
}

void HeskRawAXElement::doAction(const QString& name) {
  if (name == pressAction() || name == toggleAction())
    performPress();
  else if (name == increaseAction())
    performIncrement();
  else if (name == decreaseAction())
    performDecrement();
}

// Kinds 0 and 1 are refused because they are dragged or stepped, not pressed. The refresh comes
// first so that the enabled test is about the item as it is now.
bool HeskRawAXElement::performPress() {
  if (!view_) return false;
  refresh();
  if (item_.kind <= 1 || !item_.enabled) return false;
  view_->axPerformCode(item_.code);
  return true;
}

bool HeskRawAXElement::step(int direction) {
  if (!view_ || item_.kind != 1) return false;
  refresh();
  if (item_.wheel >= 0) {
    view_->axSetGradingLuma(item_.wheel, view_->axGradingLuma(item_.wheel) + 0.1f * float(direction));
  } else {
    const float by = minimumStepSize().toFloat();
    view_->axSetSlider(item_.slider, view_->axSliderValue(item_.slider) + by * float(direction));
  }
  return true;
}

HeskRawAXView::HeskRawAXView(HeskZoriVedEditView* view)
    : QAccessibleWidget(view, QAccessible::Grouping, "RAW editor") {}

HeskZoriVedEditView* HeskRawAXView::view() const { return static_cast<HeskZoriVedEditView*>(widget()); }

QString HeskRawAXView::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return "RAW editor";
  return QAccessibleWidget::text(t);
}

int HeskRawAXView::childCount() const {
  return int(view()->axChildren().size()) + QAccessibleWidget::childCount();
}

// With 30 elements, index 29 is the last of them and index 30 asks the base class for its child 0.
// The list is fetched once, so the bound and the shift use the same size.
QAccessibleInterface* HeskRawAXView::child(int index) const {
  if (index < 0) return nullptr;
  const std::vector<HeskRawAXElement*> elements = view()->axChildren();
  if (index < int(elements.size())) return elements[std::size_t(index)];
  return QAccessibleWidget::child(index - int(elements.size()));
}

int HeskRawAXView::indexOfChild(const QAccessibleInterface* child) const {
  const std::vector<HeskRawAXElement*> elements = view()->axChildren();
  const auto it = std::find(elements.begin(), elements.end(), child);
  if (it != elements.end()) return int(it - elements.begin());
  const int widget = QAccessibleWidget::indexOfChild(child);
  // A miss must stay -1: shifted by 30 elements it would become 29 and name the last element.
  return widget < 0 ? -1 : int(elements.size()) + widget;
}

// Elements are tried in list order and the first whose screen rectangle holds the point wins;
// child widgets are asked only after them.
QAccessibleInterface* HeskRawAXView::childAt(int x, int y) const {
  for (HeskRawAXElement* element : view()->axChildren())
    if (element->rect().contains(x, y)) return element;
  return QAccessibleWidget::childAt(x, y);
}

// Call this before a client first asks about a view: Qt keeps the interface it made for an object,
// so a view queried earlier would stay a plain widget.
void HeskInstallRawAccessibility() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(raw_view_factory); });
}

}  // namespace brenlow
