#include "Brenlow/windowing/app_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

#include "Brenlow/windowing/symbolic_icons.h"

namespace brenlow {

namespace {

bool is_checked_button(const QStyleOption* option) {
  return (option->state & QStyle::State_On) && (option->state & QStyle::State_Enabled);
}

bool is_prominent_button(const QStyleOption* option, const QWidget* widget) {
  return widget && (option->state & QStyle::State_Enabled) && widget->property(kProminentButtonProperty).toBool();
}

// A checked button on the highlight colour; its text and icons take the
// highlighted text colour, which the palettes keep readable on it.
QPalette checked_palette(const QPalette& palette) {
  QPalette checked = palette;
  const QColor text = palette.color(QPalette::HighlightedText);
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    checked.setColor(QPalette::Active, role, text);
    checked.setColor(QPalette::Inactive, role, text);
  }
  return checked;
}

double relative_luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highlight, darkened (or lightened under dark text) until the title on
// it reads as body text does (4.5:1).
QColor checked_fill(const QPalette& palette) {
  QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
  const bool light_text = relative_luminance(text) > relative_luminance(fill);
  for (int step = 0; step < 24 && contrast_ratio(fill, text) < 4.5; ++step)
    fill = light_text ? fill.darker(106) : fill.lighter(106);
  return fill;
}

void paint_checked_panel(const QStyleOption* option, QPainter* painter) {
  const QColor fill = checked_fill(option->palette);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter->fillPath(shape, (option->state & QStyle::State_Sunken) ? fill.darker(115) : fill);
  painter->setPen(QPen(fill.darker(140), 1));
  painter->drawPath(shape);
  painter->restore();
}

// A disabled default button is drawn without the default mark, so it does
// not look like the button Return presses.
template <typename Option>
Option without_default_when_disabled(const Option& option) {
  Option plain = option;
  if (!(plain.state & QStyle::State_Enabled)) {
    plain.features &= ~(QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
    plain.state &= ~QStyle::State_HasFocus;
  }
  return plain;
}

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

WexoAppStyle::WexoAppStyle(QStyle* base) : QProxyStyle(base) {}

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
      if (is_checked_button(option) || (element == PE_PanelButtonCommand && is_prominent_button(option, widget)))
        return paint_checked_panel(option, painter);
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const QStyleOptionButton plain = without_default_when_disabled(*button);
        return QProxyStyle::drawPrimitive(element, &plain, painter, widget);
      }
      break;
    case PE_FrameDefaultButton:
      if (!(option->state & State_Enabled)) return;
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
        if (element == CE_PushButtonLabel && (is_checked_button(option) || is_prominent_button(option, widget)))
          plain.palette = checked_palette(plain.palette);
        const SymbolicInkScope ink(plain.palette, QPalette::ButtonText);
        return QProxyStyle::drawControl(element, &plain, painter, widget);
      }
      break;
    case CE_ToolButtonLabel:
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
  const SymbolicInkScope ink(option->palette, control == CC_ToolButton ? QPalette::ButtonText : QPalette::WindowText);
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QString app_style_name() {
  QStyle* style = QApplication::style();
  if (!style) return {};
  if (const auto* app = dynamic_cast<const WexoAppStyle*>(style)) return app->baseName();
  return style->name();
}

}  // namespace brenlow
