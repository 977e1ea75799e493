// What the Type tools ask of the canvas: new text made on the master (in a
// raster image, in its paths scene, frozen into a type layer when its edit
// ends), the frame drawn again while a typing burst is open, and the chords
// of the edited text handed to the window.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/vector-facade/text.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The node a creation selected last; 0 when it was refused.
std::uint64_t created_node(const std::optional<std::string>& answer, const svgscene::Scene* scene) {
  if (!answer || answer->empty() || !scene || scene->selection.empty()) return 0;
  return scene->selection.back();
}

}  // namespace

svgscene::Scene* WexoSkiaView::editScene() {
  // A raster image's live text is typed in its paths scene, while a Type
  // tool holds it.
  if (divuz_ != nullptr) {
    return scene_ != nullptr && scene_ == divuzPaths_ && toolAs<TextTool>() != nullptr ? scene_ : nullptr;
  }
  return sceneShown() && isSkiaMaster() && !displayOnly_ ? scene_ : nullptr;
}

std::uint64_t WexoSkiaView::createTextAt(WexoPoint world) {
  if (hasDocument()) {
    const std::shared_ptr<WexoDivuzModel> model = divuzModel();
    if (!model || editScene() == nullptr || !model->typeLayers().createPointTextAt(world.x, world.y)) return 0;
    return scene_->selection.empty() ? 0 : scene_->selection.back();
  }
  if (!masterModel_ || !scene_) return 0;
  return created_node(masterModel_->masterCreateTextAt(world.x, world.y, std::nullopt), scene_);
}

bool WexoSkiaView::threadLink(const std::string& from, const std::string& to) {
  return masterModel_ && scene_ && !hasDocument() && masterModel_->text().threadLink(from, to);
}

bool WexoSkiaView::threadNewAreaBox(const std::string& from, double x, double y, double w, double h) {
  if (!masterModel_ || !scene_ || hasDocument()) return false;
  const std::optional<std::string> made = masterModel_->text().threadNewAreaBox(from, x, y, w, h);
  return made && !made->empty();
}

std::uint64_t WexoSkiaView::createAreaText(const svgscene::Rect& box, bool paragraphEngine) {
  if (hasDocument()) {
    const std::shared_ptr<WexoDivuzModel> model = divuzModel();
    if (!model || editScene() == nullptr ||
        !model->typeLayers().createAreaTextAt(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0))
      return 0;
    return scene_->selection.empty() ? 0 : scene_->selection.back();
  }
  if (!masterModel_ || !scene_) return 0;
  return created_node(masterModel_->text().createAreaText(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0,
                                                          paragraphEngine, std::nullopt),
                      scene_);
}

std::uint64_t WexoSkiaView::createTextOnPath(const std::string& pathNid) {
  if (!masterModel_ || !scene_ || hasDocument()) return 0;
  return created_node(masterModel_->masterCreateTextOnPathForNid(pathNid, std::nullopt), scene_);
}

void WexoSkiaView::sceneEdited() {
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  renderNow();
}

void WexoSkiaView::textEditCommand(const TextEditCommand& command) {
  if (onTextEditCommand) onTextEditCommand(command);
}

bool WexoSkiaView::placeTextOnPath(const std::string& nid, const TextPathPlacement& placement) {
  if (!masterModel_ || !scene_ || hasDocument() || nid.empty()) return false;
  nlohmann::json options = {{"label", placement.label}};
  if (placement.setStart) {
    options["startOffset"] = placement.startOffset;
    options["allowOverhang"] = true;
  }
  if (placement.setEnd) options["endOffset"] = placement.endOffset;
  if (placement.setFlip) options["flip"] = placement.flip;
  return masterModel_->text().setTextOnPathOptions({nid}, options);
}

bool WexoSkiaView::beginTextEditAt(WexoPoint world) {
  if (hasDocument() || !editScene() || textHitAtWorld(world) == 0) return false;
  switchTool("text");
  if (onSelectTool) onSelectTool("text");
  TextTool* text = toolAs<TextTool>();
  return text && text->editTextAt(world);
}

std::uint64_t WexoSkiaView::reopenTypeLayerAt(WexoPoint world) {
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? divuzModel() : nullptr;
  if (!model || editScene() == nullptr) return 0;
  const std::uint64_t layer = model->typeLayers().typeLayerAt(world.x, world.y);
  return layer != 0 ? model->typeLayers().reopenTypeLayerForEditing(layer) : 0;
}

void WexoSkiaView::textEditEnded(std::uint64_t node) {
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? divuzModel() : nullptr;
  svgscene::Scene* scene = model ? model->pathsJob().scene() : nullptr;
  const svgscene::Node* text = scene != nullptr ? scene->find(node) : nullptr;
  if (text == nullptr || text->kind != svgscene::ElementKind::text) return;
  svgscene::Rect box;
  const std::uint64_t layer = typeform::freeze_box(scene->root, *text, &box)
                                  ? model->typeLayers().createTypeLayerFromPathsText(node, box.x0, box.y0, box.x1, box.y1)
                                  : 0;
  if (layer == 0) {
    rasterReportFailure("Type", "The text could not become a type layer; it stays live text of the image.");
    return;
  }
  setSelectedIds({}, true);
  wexo_skiaproto_log("[SkiaProto][textedit] exit \u2014 type layer " + std::to_string(layer) +
                     " from node=" + std::to_string(node));
}

bool WexoSkiaView::rasterEditTypeLayerAt(WexoPoint doc) {
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? divuzModel() : nullptr;
  if (!model || model->typeLayers().typeLayerAt(doc.x, doc.y) == 0) return false;
  switchTool("text");
  if (onSelectTool) onSelectTool("text");
  TextTool* text = toolAs<TextTool>();
  return text != nullptr && text->reopenTypeLayerAt(doc);
}

void WexoSkiaView::textEditNotice(const TextEditNotice& notice) {
  switch (notice.kind) {
    case TextEditNotice::Kind::began:
      if (onNativeTextEditBegin) onNativeTextEditBegin(notice.nid, notice.caret);
      break;
    case TextEditNotice::Kind::changed:
      if (onNativeTextEdit) onNativeTextEdit(notice.nid, notice.text, notice.caret);
      break;
    case TextEditNotice::Kind::ended:
      if (onNativeTextEditEnd) onNativeTextEditEnd(notice.nid);
      break;
  }
}

void WexoSkiaView::textSelectionChanged(const TextSelectionReport& report) {
  if (onNativeTextEditSelChanged) onNativeTextEditSelChanged(report.hasRange, report.length, report.start, report.end);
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
