/*
 * Draws a fixed-size dot button whose half-opacity effect is installed once and then only
 * switched, so the effect's enabled flag is itself the dimmed state.
 */
#include "Brenlow/palettes/options-bar/WexoBrushWellSlot.h"

#include <QGraphicsOpacityEffect>

#include "Brenlow/controls/a11y_tag.h"

namespace brenlow {

WexoBrushWellSlot::WexoBrushWellSlot(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFixedSize(38, 22);
  setText(QString::fromUtf8("\u25cf"));
  dim_ = new QGraphicsOpacityEffect(this);
  dim_->setOpacity(0.5);
  dim_->setEnabled(false);
  setGraphicsEffect(dim_);
}

void WexoBrushWellSlot::show_control(const WexoOptionsControl& control) {
  apply_a11y_tag(this, {control.axID, control.label, control.a11yValue});
  // Changes the opacity alone; the button's own enabled state is untouched.
  dim_->setEnabled(control.dimmed);
}

bool WexoBrushWellSlot::dimmed() const { return dim_->isEnabled(); }

}  // namespace brenlow
