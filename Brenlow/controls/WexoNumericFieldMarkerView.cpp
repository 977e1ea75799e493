/*
 * Ties show and hide events to the marker registry, so the geometry tests built on liveMarkers()
 * consider only shown markers.
 */
#include "Brenlow/controls/WexoNumericFieldMarkerView.h"

#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"

namespace brenlow {

WexoNumericFieldMarkerView::WexoNumericFieldMarkerView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
}

// Needed besides hideEvent(), because the base destructor can no longer reach this class's
// override.
WexoNumericFieldMarkerView::~WexoNumericFieldMarkerView() { WexoNumericFieldEditing::unregister_marker(this); }

void WexoNumericFieldMarkerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WexoNumericFieldEditing::register_marker(this);
}

void WexoNumericFieldMarkerView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  WexoNumericFieldEditing::unregister_marker(this);
}

}  // namespace brenlow
