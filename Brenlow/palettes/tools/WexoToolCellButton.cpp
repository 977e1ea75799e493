#include "Brenlow/palettes/tools/WexoToolCellButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "Brenlow/palettes/tools/tool_button_accessibility.h"
#include "Brenlow/palettes/tools/tool_glyphs.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

QColor colour(Argb argb) { return QColor::fromRgba(argb); }

WexoFlyoutPoint point_of(const QMouseEvent* event) { return {event->position().x(), event->position().y()}; }

}  // namespace

void paint_tool_cell_highlight(QPainter& painter, const QRectF& area, const QColor& accent) {
  QColor fill = accent;
  fill.setAlphaF(0.25);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), 4, 4);
}

WexoToolCellButton::WexoToolCellButton(int cell, bool flyout_slot, QWidget* parent)
    : QAbstractButton(parent), cell_(cell), flyout_slot_(flyout_slot) {
  // Before any name is set, so accessibility never builds a stock interface.
  set_tool_button_selected(this, false);
  setFixedSize(cell, cell);
  setFocusPolicy(Qt::NoFocus);
  // Keyboard and accessibility presses arrive as clicks.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (on_click) on_click();
  });
}

void WexoToolCellButton::set_look(Look look) {
  look_ = std::move(look);
  setObjectName(look_.identifier);
  setAccessibleName(look_.label);
  const bool announced = look_.selected && look_.announces_selection;
  setAccessibleDescription(announced ? QStringLiteral("selected") : QString());
  setToolTip(look_.tip);
  setEnabled(look_.enabled);
  set_tool_button_selected(this, announced);
  update();
}

void WexoToolCellButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Disabled dims the enabled look once, by opacity, with the picture and
  // the current tool's highlight greyed.
  const PanelColours colours = enabled_panel_colours(*this);
  const QColor accent = colour(isEnabled() ? colours.accent : colours.secondary);
  const QRectF area(0, 0, cell_, cell_);
  if (look_.selected) paint_tool_cell_highlight(painter, area, accent);
  const bool dimmed = !isEnabled() || !look_.usable;
  if (dimmed) painter.setOpacity(kToolDisabledOpacity);
  if (!look_.icon.isNull()) {
    const QPixmap icon = dimmed ? greyed_tool_icon(look_.icon) : look_.icon;
    const QSizeF size = icon.deviceIndependentSize();
    painter.drawPixmap(QPointF((cell_ - size.width()) / 2, (cell_ - size.height()) / 2), icon);
  }
  if (look_.marker) {
    // A right triangle with its right angle at the bottom-right, 5 points,
    // inset 2 from the corner.
    const QRectF box(cell_ - 7, cell_ - 7, 5, 5);
    QPainterPath triangle;
    triangle.moveTo(box.right(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look_.selected ? accent : colour(colours.secondary));
    painter.drawPath(triangle);
  }
}

void WexoToolCellButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && on_palette_change) on_palette_change();
}

void WexoToolCellButton::left_down(QMouseEvent* event) {
  const bool meta = event->modifiers().testFlag(Qt::MetaModifier);
  press_.down(point_of(event), cell_, meta, [this] {
    if (on_open) on_open();
  });
}

void WexoToolCellButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::RightButton) {
    if (flyout_slot_) press_.right_click([this] {
        if (on_open) on_open();
      });
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (flyout_slot_) left_down(event);
  setDown(true);
}

void WexoToolCellButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (flyout_slot_ && (event->buttons() & Qt::LeftButton)) press_.drag(point_of(event));
}

void WexoToolCellButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  setDown(false);
  bool click = false;
  if (flyout_slot_) {
    click = press_.up(point_of(event), cell_);
  } else {
    click = rect().contains(event->position().toPoint());
  }
  if (click && on_click) on_click();
}

void WexoToolCellButton::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  if (!on_double_click) {
    // No double click of its own: the second press is a press.
    mousePressEvent(event);
    return;
  }
  if (flyout_slot_) press_.double_click();
  setDown(true);
  // Both fire: the double click acts on the tool the first click chose,
  // also when the window system reports the pair without that click.
  if (on_click) on_click();
  on_double_click();
}

}  // namespace brenlow
