/*
 * Lays the content edge to edge over a painted backdrop and scrim, and repaints when the
 * opaque-panels setting changes.
 */
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"

#include <QPainter>
#include <QVBoxLayout>

#include "Brenlow/windowing/panel_backdrop.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

WexoVibrantDialogHost::WexoVibrantDialogHost(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content_) layout->addWidget(content_);
  // A repaint is enough, because scrim_color reads the setting afresh at each paint.
  opaque_observer_ = platform::NotificationCenter::shared().add_observer("WexoOpaquePanelsChanged",
                                                                         [this](const platform::Notification&) { update(); });
}

QColor WexoVibrantDialogHost::scrim_color() const {
  return wexo_dialog_scrim_color(utilities::CRPrefUIObj::shared().settings().opaque_panels_on());
}

void WexoVibrantDialogHost::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_backdrop(painter, rect(), WexoBackdropMaterial::sidebar, 0);
  // Drawn after the backdrop, since a translucent scrim has to blend over it.
  painter.fillRect(rect(), scrim_color());
}

}  // namespace brenlow
