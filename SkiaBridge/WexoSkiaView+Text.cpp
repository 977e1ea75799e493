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



bool WexoSkiaView::beginTextEditAt(WexoPoint world) {
  if (hasDocument() || !editScene() || textHitAtWorld(world) == 0) return false;
  switchTool("text");
  if (onSelectTool) onSelectTool("text");
  TextTool* text = toolAs<TextTool>();
  return text && text->editTextAt(world);
}



bool WexoSkiaView::rasterEditTypeLayerAt(WexoPoint doc) {
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? divuzModel() : nullptr;
  if (!model || model->typeLayers().typeLayerAt(doc.x, doc.y) == 0) return false;
  switchTool("text");
  if (onSelectTool) onSelectTool("text");
  TextTool* text = toolAs<TextTool>();
  return text != nullptr && text->reopenTypeLayerAt(doc);
}



void WexoSkiaView::requestSelectTool() {
  if (onNativeRequestSelectTool) {
    onNativeRequestSelectTool();
  } else {
    selectTool("select");
  }
}

bool WexoSkiaView::areaTypeOptionsAt(WexoPoint world) {
  if (!scene_ || hasDocument()) return false;
  const TextTool* text = toolAs<TextTool>();
  if (text != nullptr && text->readsKeyboard()) return false;
  const std::uint64_t hit = textHitAtWorld(world);
  const svgscene::Node* node = hit != 0 ? scene_->find(hit) : nullptr;
  if (node == nullptr || node->kind != svgscene::ElementKind::text || node->attr("data-wexo-area").empty())
    return false;
  if (selection_ != std::vector<std::uint64_t>{hit}) {
    setSelectedIds({hit}, true);
    renderNow();
  }
  wexo_skiaproto_log("[SkiaProto] \u2325dblclick \u2192 area type options nid=" + std::to_string(hit));
  if (onEditorAction) onEditorAction("areatypeoptions");
  return true;
}

bool WexoSkiaView::editOriginalAt(WexoPoint world) {
  if (!scene_ || !hit_ || hasDocument()) return false;
  svgscene::HitOptions options;
  options.scale = cameraMatrix().xx / std::max(backingScale(), 1e-9);
  options.tolerance = 3;
  options.area = true;
  const svgscene::Hit hit = hit_->hit_test({world.x, world.y}, options);
  const svgscene::Node* node = hit.node != 0 ? scene_->find(hit.node) : nullptr;
  if (node == nullptr || node->kind != svgscene::ElementKind::image) return false;
  const std::string link = node->attr("link-href");
  if (link.empty()) {
    wexo_skiaproto_log("[SkiaProto] edit-original: image is EMBEDDED (no se:link-href) \u2014 nothing to open");
    if (onBeep) onBeep();
    return true;
  }
  wexo_skiaproto_log("[SkiaProto] edit-original: " + link);
  if (onEditorAction) onEditorAction("editoriginal:" + link);
  return true;
}

}  // namespace skiabridge
