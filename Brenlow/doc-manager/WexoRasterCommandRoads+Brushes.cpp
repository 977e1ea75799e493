// The window's Define Brush over the brush service, with the name dialog
// in the window's floating dialog.

#include <QApplication>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/road_hooks.h"
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

WexoDefineBrushCommand& WexoRasterCommandRoads::defineBrushCommand() {
  // Built on the first call and kept, so later calls return the same command with the same hooks.
  if (defineBrushCommand_) return *defineBrushCommand_;
  // The stored hooks hold the session weakly, so this command doesn't keep its window's session
  // alive.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoDefineBrushCommand::Hooks hooks;
  hooks.hasDocument = [weak] {
    auto self = weak.lock();
    // Once the session is gone the lock yields null and the answer is false, as for a window
    // without a raster document.
    return self && self->has_raster_document();
  };
  hooks.presentName = namePresenter();
  hooks.closeDialog = dialogCloser();
  hooks.reportFailure = failureReporter();
  hooks.beep = [] { QApplication::beep(); };
  defineBrushCommand_ = std::make_shared<WexoDefineBrushCommand>(std::move(hooks));
  return *defineBrushCommand_;
}

}  // namespace brenlow
