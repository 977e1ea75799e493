// What the window refreshes after a size or orientation change of its
// raster document.

#include "Brenlow/doc-manager/WexoDocManager.h"

#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "SkiaBridge/canvas_navigation.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"

namespace brenlow {

// ---- After a size or orientation change ----

void WexoDocManager::sync_canvas_size() {
  if (!divuz_model() || !divuz_model()->hasDocument()) return;
  svg_bottom_panel_sui_vm()->svg_canvas_size.set(
      {static_cast<double>(divuz_model()->cols()), static_cast<double>(divuz_model()->rows())});
  doc_state_memo().forget();
  divuz_status_text();
  // A new size moves the fit the zoom is measured from: the field, the
  // readout, the title and the scrollbars read it again, now and once the
  // canvas has taken the new page.
  republish_zoom();
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  platform::main_queue_post([weak] {
    if (auto self = weak.lock()) self->republish_zoom();
  });
  undo_position().refreshTitles();
}

void WexoDocManager::republish_zoom() {
  if (const skiabridge::CanvasNavigation* navigation = canvas_navigation()) {
    set_zoom(static_cast<float>(navigation->zoomPercent()));
  } else {
    sync_window_titles();
  }
}

}  // namespace brenlow
