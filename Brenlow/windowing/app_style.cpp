/*
 * A proxy style that repaints the parts of the base style whose contrast is too weak, and leaves
 * the rest to it. drawPrimitive paints checked and prominent button panels itself on any base, but
 * marks and arrows only over Fusion. drawControl and drawComplexControl adjust a copy of the
 * option where needed, then call the base with a SymbolicInkScope open that names the palette and
 * role of the text being drawn. The colour helpers measure contrast and step a colour until it
 * reaches its target, so the results follow whatever palette the option carries.
 */
#include "Brenlow/windowing/app_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

#include "Brenlow/windowing/symbolic_icons.h"

namespace brenlow {

namespace {

// A disabled button that is on does not count, so it keeps the base style's disabled look.
bool is_checked_button(const QStyleOption* option) {
  return (option->state & QStyle::State_On) && (option->state & QStyle::State_Enabled);
}

// Prominence is a dynamic property on the widget, so an option drawn without a widget is never
// prominent.
bool is_prominent_button(const QStyleOption* option, const QWidget* widget) {
  return widget && (option->state & QStyle::State_Enabled) && widget->property(kProminentButtonProperty).toBool();
}

// A checked button on the highlight colour; its text and icons take the
// highlighted text colour, which the palettes keep readable on it.
QPalette checked_palette(const QPalette& palette) {
  QPalette checked = palette;
  const QColor text = palette.color(QPalette::HighlightedText);
  // The Disabled group keeps its colours; callers use this palette for enabled buttons only.
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    checked.setColor(QPalette::Active, role, text);
    checked.setColor(QPalette::Inactive, role, text);
  }
  return checked;
}

// Luminance from 0 for black to 1 for white: each sRGB channel is made linear first, then weighted
// by how bright the eye finds it.
double relative_luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, and black with white gives
// (1 + 0.05) / (0 + 0.05) = 21.
double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highlight, darkened (or lightened under dark text) until the title on
// it reads as body text does (4.5:1).
QColor checked_fill(const QPalette& palette) {
  QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
  // Decided once, before the loop, so the fill always moves away from the text and cannot swing
  // back and forth.
  const bool light_text = relative_luminance(text) > relative_luminance(fill);
  // White on the highlight 42, 130, 218 starts near 4.0 and goes through 4.4 to 4.8, so two steps
  // do. The limit of 24 ends the loop where the target stays out of reach, as with black, which
  // lighter() leaves black.
  for (int step = 0; step < 24 && contrast_ratio(fill, text) < 4.5; ++step)
    fill = light_text ? fill.darker(106) : fill.lighter(106);
  return fill;
}

void paint_checked_panel(const QStyleOption* option, QPainter* painter) {
  const QColor fill = checked_fill(option->palette);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline is sharp and
  // stays inside the rect.
  shape.addRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter->fillPath(shape, (option->state & QStyle::State_Sunken) ? fill.darker(115) : fill);
  painter->setPen(QPen(fill.darker(140), 1));
  painter->drawPath(shape);
  painter->restore();
}

// A straight blend per channel: 0 gives `from`, 1 gives `to`.
QColor mixed(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// Enabled controls use the Active group even in a window without focus, so their marks do not
// change when the window loses it.
QPalette::ColorGroup group_of(const QStyleOption* option) {
  return (option->state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
}

// An empty mark's outline: the text colour over the field, just strong
// enough to stand 3:1 off the field and off the window around it. Fusion's
// own, a darker window colour, vanishes on a dark field.
QColor mark_outline(const QPalette& palette, QPalette::ColorGroup group) {
  const QColor field = palette.color(group, QPalette::Base), window = palette.color(group, QPalette::Window);
  const QColor ink = palette.color(group, QPalette::Text);
  // Tries 30 % to 90 % ink and takes the first that passes both tests. With field 30, 30, 32,
  // window 45, 45, 48 and text 230, 30 % gives 2.4 on the field; 40 % gives 3.3 there but only 2.7
  // on the window; 50 % passes both. If none passes, the full text colour is used.
  for (int step = 3; step < 10; ++step) {
    const QColor outline = mixed(field, ink, step / 10.0);
    if (contrast_ratio(outline, field) >= 3.0 && contrast_ratio(outline, window) >= 3.0) return outline;
  }
  return ink;
}

// The field and outline every mark starts from; the keyboard focus rings it
// in the highlight.
void paint_mark_field(const QStyleOption* option, QPainter* painter, const QRectF& box, double radius) {
  // Leaves its pen and brush set on the painter, so callers save the painter before and set their
  // own for the mark.
  const QPalette::ColorGroup group = group_of(option);
  const QPalette& palette = option->palette;
  QColor field = palette.color(group, QPalette::Base);
  if (option->state & QStyle::State_Sunken) field = mixed(field, palette.color(group, QPalette::Text), 0.15);
  // Both flags are needed: focus gained by a click draws no ring.
  const bool focused = (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
  painter->setPen(QPen(focused ? palette.color(group, QPalette::Highlight) : mark_outline(palette, group), 1));
  painter->setBrush(field);
  painter->drawRoundedRect(box, radius, radius);
}

// The largest square of `rect`, centred, on the pixel grid's half points so
// its one-pixel outline is sharp.
QRectF mark_box(const QRect& rect) {
  // One less than the shorter side leaves room for the outline. A 20 by 16 rect at the origin
  // gives side 15 and corner 2.5, 0.5, so the box runs from 2.5 to 17.5 across and 0.5 to 15.5
  // down.
  const int side = std::min(rect.width(), rect.height()) - 1;
  const QPointF corner(rect.x() + (rect.width() - 1 - side) / 2 + 0.5, rect.y() + (rect.height() - 1 - side) / 2 + 0.5);
  return QRectF(corner, QSizeF(side, side));
}

// Radio buttons and check boxes with their chosen mark in the text colour,
// which reads on the field as text does.
void paint_radio_mark(const QStyleOption* option, QPainter* painter) {
  const QRectF box = mark_box(option->rect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  paint_mark_field(option, painter, box, box.width() / 2);
  if (option->state & QStyle::State_On) {
    // A box 15 wide gets a dot of 6.9.
    const double dot = box.width() * 0.46;
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(group_of(option), QPalette::Text));
    painter->drawEllipse(QRectF(box.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
  }
  painter->restore();
}

void paint_check_mark(const QStyleOption* option, QPainter* painter) {
  const QRectF box = mark_box(option->rect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  paint_mark_field(option, painter, box, 2);
  const double w = box.width();
  // The stroke grows with the box, about 2.1 for a width of 15, and never gets thinner than 1.5.
  QPen pen(option->palette.color(group_of(option), QPalette::Text), std::max(1.5, w / 7), Qt::SolidLine, Qt::RoundCap,
           Qt::RoundJoin);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // Tested before State_On, so a partly checked box shows the dash rather than a tick.
  if (option->state & QStyle::State_NoChange) {
    painter->drawLine(QPointF(box.left() + w * 0.25, box.center().y()), QPointF(box.right() - w * 0.25, box.center().y()));
  } else if (option->state & QStyle::State_On) {
    // Points are fractions of the box, so the tick scales with it.
    const QPointF tick[] = {box.topLeft() + QPointF(w * 0.22, w * 0.52), box.topLeft() + QPointF(w * 0.42, w * 0.72),
                            box.topLeft() + QPointF(w * 0.78, w * 0.28)};
    painter->drawPolyline(tick, 3);
  }
  painter->restore();
}

// Arrows as Fusion shapes them (8 by 14 units at most), in the full text
// colour: Fusion draws them at 60 % opacity, which the small steppers and
// menu buttons of the palettes cannot spare.
void paint_arrow(QStyle::PrimitiveElement element, const QStyleOption* option, QPainter* painter) {
  const QRectF rect(option->rect);
  // The longer side of the arrow: a 20 by 20 rect gives 8, and 8 * 8 / 14, about 4.6, from base to
  // tip. At 1 or less there is nothing worth drawing.
  const double size = std::min({8.0, rect.width(), rect.height()});
  if (size <= 1) return;
  const bool vertical = element == QStyle::PE_IndicatorArrowUp || element == QStyle::PE_IndicatorArrowDown;
  const double across = size, along = size * 8 / 14;
  const QSizeF shape = vertical ? QSizeF(across, along) : QSizeF(along, across);
  const QRectF r(rect.center() - QPointF(shape.width() / 2, shape.height() / 2), shape);
  QPolygonF triangle;
  switch (element) {
    case QStyle::PE_IndicatorArrowUp: triangle << r.bottomLeft() << r.bottomRight() << QPointF(r.center().x(), r.top()); break;
    case QStyle::PE_IndicatorArrowDown: triangle << r.topLeft() << r.topRight() << QPointF(r.center().x(), r.bottom()); break;
    case QStyle::PE_IndicatorArrowLeft: triangle << r.topRight() << r.bottomRight() << QPointF(r.left(), r.center().y()); break;
    // Right arrows land here, as drawPrimitive passes on the four arrow elements only.
    default: triangle << r.topLeft() << r.bottomLeft() << QPointF(r.right(), r.center().y()); break;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(option->palette.color(group_of(option), QPalette::WindowText));
  painter->drawPolygon(triangle);
  painter->restore();
}

// A disabled default button is drawn without the default mark, so it does
// not look like the button Return presses.
template <typename Option>
Option without_default_when_disabled(const Option& option) {
  // Works on a copy because the caller's option is const; an enabled button comes back unchanged.
  Option plain = option;
  if (!(plain.state & QStyle::State_Enabled)) {
    plain.features &= ~(QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
    plain.state &= ~QStyle::State_HasFocus;
  }
  return plain;
}

// The role matches the one the element's text is drawn in, so that icons can agree with their
// title; elements not listed count as window text.
QPalette::ColorRole ink_role(QStyle::ControlElement element, const QStyleOption* option) {
  switch (element) {
    case QStyle::CE_MenuItem:
    case QStyle::CE_MenuBarItem:
      // A menu's picked row is drawn on the highlight, its title in its text.
      return (option->state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::WindowText;
    case QStyle::CE_ItemViewItem: return QPalette::Text;
    case QStyle::CE_PushButton:
    case QStyle::CE_PushButtonLabel:
    case QStyle::CE_ToolButtonLabel:
    case QStyle::CE_CheckBoxLabel:
    case QStyle::CE_RadioButtonLabel: return QPalette::ButtonText;
    default: return QPalette::WindowText;
  }
}

}  // namespace

// The base is looked at once, here, so fusion_ holds for the life of the style; over another base,
// marks and arrows stay that style's own.
WexoAppStyle::WexoAppStyle(QStyle* base)
    : QProxyStyle(base), fusion_(baseStyle() && baseStyle()->name().compare("fusion", Qt::CaseInsensitive) == 0) {}

QString WexoAppStyle::baseName() const { return baseStyle() ? baseStyle()->name() : QString(); }

void WexoAppStyle::polish(QApplication* app) {
  QProxyStyle::polish(app);
  track_painting_widgets(app);
}

void WexoAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  switch (element) {
    case PE_PanelButtonTool:
    case PE_PanelButtonCommand:
      // Prominence counts for push buttons only, while a checked state fills tool buttons as well.
      if (is_checked_button(option) || (element == PE_PanelButtonCommand && is_prominent_button(option, widget)))
        return paint_checked_panel(option, painter);
      // The cast gives null for a tool button's option, which then goes to the base unchanged.
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const QStyleOptionButton plain = without_default_when_disabled(*button);
        return QProxyStyle::drawPrimitive(element, &plain, painter, widget);
      }
      break;
    case PE_FrameDefaultButton:
      // Draws nothing, so a disabled default button gets no frame around it either.
      if (!(option->state & State_Enabled)) return;
      break;
    case PE_IndicatorRadioButton:
      if (fusion_) return paint_radio_mark(option, painter);
      break;
    case PE_IndicatorCheckBox:
      if (fusion_) return paint_check_mark(option, painter);
      break;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
      if (fusion_) return paint_arrow(element, option, painter);
      break;
    default: break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WexoAppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  switch (element) {
    case CE_PushButton:
    case CE_PushButtonBevel:
    case CE_PushButtonLabel:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton plain = without_default_when_disabled(*button);
        // Only the label changes colour here; the filled panel beneath it is painted in
        // drawPrimitive.
        if (element == CE_PushButtonLabel && (is_checked_button(option) || is_prominent_button(option, widget)))
          plain.palette = checked_palette(plain.palette);
        // Made after the palette is adjusted, and named so that it lives until the base has
        // finished drawing.
        const SymbolicInkScope ink(plain.palette, QPalette::ButtonText);
        return QProxyStyle::drawControl(element, &plain, painter, widget);
      }
      break;
    case CE_ToolButtonLabel:
      // An unchecked tool button leaves the switch and is drawn with its own palette, in the
      // ButtonText role.
      if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option); tool && is_checked_button(option)) {
        QStyleOptionToolButton checked = *tool;
        checked.palette = checked_palette(tool->palette);
        const SymbolicInkScope ink(checked.palette, QPalette::ButtonText);
        return QProxyStyle::drawControl(element, &checked, painter, widget);
      }
      break;
    default: break;
  }
  const SymbolicInkScope ink(option->palette, ink_role(element, option));
  QProxyStyle::drawControl(element, option, painter, widget);
}

void WexoAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  // Covers what the base draws directly; a label that comes back through drawControl opens a scope
  // of its own inside this one.
  const SymbolicInkScope ink(option->palette, control == CC_ToolButton ? QPalette::ButtonText : QPalette::WindowText);
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QString app_style_name() {
  QStyle* style = QApplication::style();
  if (!style) return {};
  // Looks through the proxy to the base, so the name can be given to QStyleFactory again and
  // compared with a requested style.
  if (const auto* app = dynamic_cast<const WexoAppStyle*>(style)) return app->baseName();
  return style->name();
}

}  // namespace brenlow
