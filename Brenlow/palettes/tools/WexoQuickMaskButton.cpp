/*
 * Mirrors the model's Quick Mask state in a hand-painted button. Every change of state, whether
 * from a click, a show or the model's observer, ends in follow_model, which rereads the model and
 * updates the selected mark, tooltip and accessible text before asking for a repaint. Painting
 * reads the model again rather than a stored flag. The model is held by reference and must outlive
 * the button, whose destructor unregisters from it.
 */
#include "Brenlow/palettes/tools/WexoQuickMaskButton.h"

#include <QPainter>
#include <QPainterPath>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/doc-manager/WexoQuickMaskVM.h"
#include "Brenlow/palettes/tools/tool_button_accessibility.h"
#include "Brenlow/palettes/tools/tool_glyphs.h"
#include "Brenlow/views/panel_appearance.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoQuickMaskButton::WexoQuickMaskButton(WexoPaletteManager& manager, WexoQuickMaskVM& vm, QWidget* parent)
    : QAbstractButton(parent), manager_(manager), vm_(vm) {
  set_tool_button_selected(this, false);
  setFixedSize(32, 22);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("wexo.tool.quickmask"));
  setAccessibleName(QStringLiteral("Quick Mask"));
  connect(this, &QAbstractButton::clicked, this, [this] { toggle(); });
  QPointer<WexoQuickMaskButton> self(this);
  // The model announces before it changes: read it on the next turn.
  observer_ = vm_.add_observer([self] {
    // Removing the observer does not recall a turn already posted, so the guarded pointer is
    // tested again when that turn runs.
    platform::main_queue_post([self] {
      if (self) self->follow_model();
    });
  });
  follow_model();
}

WexoQuickMaskButton::~WexoQuickMaskButton() { vm_.remove_observer(observer_); }

void WexoQuickMaskButton::follow_model() {
  const bool on = vm_.active();
  set_tool_button_selected(this, on);
  setToolTip(on ? QStringLiteral("Edit in Standard Mode (Q)") : QStringLiteral("Edit in Quick Mask Mode (Q)"));
  setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
  update();
}

void WexoQuickMaskButton::toggle() {
  // The document is looked up at each click, so the button follows a switch of window; without one
  // it only redraws its present state.
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc) {
    follow_model();
    return;
  }
  doc->roads().raster_command_roads().selectCommands().toggleQuickMask();
  // Binding comes after the toggle and before the reread, so the look is taken from the document
  // just changed.
  bind_active_document();
  follow_model();
}

void WexoQuickMaskButton::bind_active_document() { vm_.bind_active_document(manager_); }

void WexoQuickMaskButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  // The active document may have changed while the button was hidden.
  bind_active_document();
  follow_model();
}

void WexoQuickMaskButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Disabled dims the enabled look once, by opacity.
  const PanelColours colours = enabled_panel_colours(*this);
  const QColor primary = QColor::fromRgba(colours.text);
  const bool on = vm_.active();
  if (!isEnabled()) painter.setOpacity(kToolDisabledOpacity);
  // Half the 1.2 pen width on each side, so the stroke's outer edge meets the widget's edge
  // instead of being cut off.
  const QRectF frame = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
  if (on) {
    QColor tint = QColor::fromRgba(isEnabled() ? colours.accent : colours.secondary);
    tint.setAlphaF(0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(frame, 3, 3);
  }
  QColor stroke = primary;
  stroke.setAlphaF(0.75);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(stroke, 1.2));
  painter.drawRoundedRect(frame, 3, 3);
  // Centred: in 32 × 22 it spans 11 to 21 across and 6 to 16 down.
  const QRectF circle(width() / 2.0 - 5, height() / 2.0 - 5, 10, 10);
  if (on) {
    QColor fill = primary;
    fill.setAlphaF(0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
  } else {
    QPen dashed(stroke, 1.2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    // Dash lengths are in line widths: 2 points on, 1.6 off.
    dashed.setDashPattern({2 / 1.2, 1.6 / 1.2});
    painter.setPen(dashed);
    // Inset by half the pen again, so the dashed ring's outer edge matches the filled circle's
    // size.
    painter.drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
  }
}

}  // namespace brenlow
