// The text the canvas itself keeps: the scene a path or text edit may
// change, the frame drawn again while a typing burst is open, and the doors
// into an edit from the selection tools and the raster Move tool.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

svgscene::Scene* WexoSkiaView::editScene() {
  // A raster image's live text is typed in its paths scene, while a Type
  // tool holds it.
  if (divuz_ != nullptr) {
    return scene_ != nullptr && scene_ == divuzPaths_ && toolAs<TextTool>() != nullptr ? scene_ : nullptr;
  }
  return sceneShown() && isSkiaMaster() && !displayOnly_ ? scene_ : nullptr;
}






void WexoSkiaView::sceneEdited() {
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  renderNow();
}



void WexoSkiaView::requestSelectTool() {
  if (onNativeRequestSelectTool) {
    onNativeRequestSelectTool();
  } else {
    selectTool("select");
  }
}

}  // namespace skiabridge
