#pragma once

// The surface every dialog's content sits on: the painted stand-in of the
// dark sidebar material with a scrim over it (black at 30 %, or the flat
// grey when the settings ask for opaque panels, followed live through
// "WexoOpaquePanelsChanged"). The content fills the host; the host's size
// hint is the content's fitting size. Main thread only.

#include <QWidget>

#include "platform/notification_center.h"

namespace brenlow {

class WexoVibrantDialogHost : public QWidget {
 public:
  explicit WexoVibrantDialogHost(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  QColor scrim_color() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_;
  platform::ObserverToken opaque_observer_;
};

}  // namespace brenlow
