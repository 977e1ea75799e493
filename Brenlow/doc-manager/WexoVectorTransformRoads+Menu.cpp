// The Object ▸ Transform rows: Move…, the Transform dialog of each kind, and
// Transform Each…. Each needs a selection; a raster window answers only
// Scale…, for its active layer.

#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"

#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

constexpr const char* kSelectFirst = "Select one or more objects first.";

// Gives the window's controller only where the vector commands apply, so null covers both a window
// without a controller and a raster one. The enable tests and the commands below share this one
// check.
WexoWindowSession* vector_window(QWidget* w) {
  WexoWindowSession* c = document_controller(w);
  return c && WexoVectorTransformRoads(*c).applies() ? c : nullptr;
}

bool selection_in(QWidget* w) {
  WexoWindowSession* c = vector_window(w);
  return c && WexoVectorTransformRoads(*c).hasSelection();
}

// A raster window's Scale… works on the active layer; the Background cannot
// be scaled.
bool raster_scales(QWidget* w) {
  WexoWindowSession* c = document_controller(w);
  // The order matters: raster() is reached only once a raster document is known to be there, and
  // the model and the canvas are each tested before they are used.
  return c && c->has_raster_document() && c->raster().divuz_model() &&
         !c->raster().divuz_model()->activeLayerIsBackground() && c->canvas_raster() &&
         c->canvas_raster()->divuzCanBeginFreeTransform();
}

std::optional<std::string> select_first_tip(QWidget*) { return std::string(kSelectFirst); }

}  // namespace

WexoMenuRowCommands WexoVectorTransformRoads::menuCommands() {
  WexoMenuRowCommands t;
  t["x_move"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoWindowSession* c = vector_window(w)) WexoVectorTransformRoads(*c).openMove();
                 },
                 [](const WexoMenuBarItem&, QWidget* w) { return selection_in(w); }, select_first_tip};
  t["x_transform_each"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                             if (WexoWindowSession* c = vector_window(w)) WexoVectorTransformRoads(*c).openTransformEach();
                           },
                           [](const WexoMenuBarItem&, QWidget* w) { return selection_in(w); }, select_first_tip};
  t["x_transform_dialog"] = {
      [](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
        WexoWindowSession* c = document_controller(w);
        if (!c || item.row_id.empty()) return;
        // The row id is also the kind handed to the dialog. A raster window stops here for any
        // other kind, even if the command is called without its enable test.
        if (c->has_raster_document() && item.row_id != "scale") return;
        WexoVectorTransformRoads(*c).open_transform_dialog(item.row_id);
      },
      [](const WexoMenuBarItem& item, QWidget* w) {
        if (item.row_id.empty()) return false;
        // Scale has two ways to be enabled. When the raster test fails, the selection test
        // decides; in a raster window it is false, because vectorEngine gives no engine there.
        if (item.row_id == "scale" && raster_scales(w)) return true;
        return selection_in(w);
      },
      select_first_tip};
  return t;
}

}  // namespace brenlow
