// Scene loading and binding of the canvas: a standalone SVG text (display
// only or as an editable scene of its own) or the master scene of the
// window's vector model, shared without a copy; the scene an edit may change,
// and the selection of the shown scene.

#include <algorithm>
#include <string>
#include <vector>

#include "SkiaBridge/ViewRepaintObserver.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/master_nodes.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

void ViewRepaintObserver::changed(const svgscene::ChangeSet&, svgscene::ChangeReason, const svgscene::IdSet&) {
  std::shared_ptr<WexoSkiaView> canvas = canvas_.lock();
  if (!canvas) return;
  platform::main_queue_post([canvas] { canvas->masterSceneMutated(); });
}

namespace {

std::string page_text(double x, double y, double w, double h) {
  return "[" + platform::format_fixed(x, 1) + " " + platform::format_fixed(y, 1) + " " + platform::format_fixed(w, 1) +
         "x" + platform::format_fixed(h, 1) + "]";
}

}  // namespace

void WexoSkiaView::setMasterModel(const std::shared_ptr<WexoSkiaModel>& model) { rebindMaster(MasterModelRef(model)); }

void WexoSkiaView::setMasterModel(WexoSkiaModel* model) { rebindMaster(MasterModelRef(model)); }

void WexoSkiaView::rebindMaster(MasterModelRef model) {
  releaseGoneMaster();
  if (model.same(masterModel_) || (!model && !masterModel_)) return;
  const bool alive = masterModel_ && masterModel_->masterGeneration() == masterGeneration_ &&
                     masterModel_->masterScene() == scene_;
  // A raster document's paths scene stays bound whatever the master does.
  const bool pathsBound = scene_ != nullptr && scene_ == divuzPaths_;
  if (masterModel_ && scene_ && !localScene_ && !pathsBound) unbindScene(alive);
  masterModel_ = std::move(model);
  if (masterModel_) bindMasterScene();
}

void WexoSkiaView::releaseGoneMaster() {
  if (!masterModel_.gone()) return;
  // The master's scene went with its model: nothing is unregistered from it.
  const bool pathsBound = scene_ != nullptr && scene_ == divuzPaths_;
  if (scene_ && !localScene_ && !pathsBound) unbindScene(false);
  masterModel_ = MasterModelRef();
  wexo_skiaproto_log("[SkiaProto] master model gone: canvas unbound");
}

void WexoSkiaView::makeSceneServices(svgscene::Scene& scene, bool master) {
  renderer_ = std::make_unique<svgscene::SceneRenderer>(scene);
  renderer_->quality = options_.values().display_quality;
  // Read once per process: a change takes effect at the next launch.
  static const bool gpu_mesh = platform::UserDefaults::shared().get_bool("WexoGPUMeshRendering", false);
  renderer_->gpu_mesh = gpu_mesh;
  renderer_->base_dir = documentBaseDir_;
  hit_ = std::make_unique<svgscene::HitIndex>(scene);
  scene.observers.push_back(renderer_.get());
  scene.observers.push_back(hit_.get());
  if (master) {
    masterRepaint_ = std::make_unique<ViewRepaintObserver>(weak_from_this());
    scene.observers.push_back(masterRepaint_.get());
  }
}

void WexoSkiaView::unbindScene(bool sceneStillAlive) {
  // A text being edited lets go of the scene before it goes.
  if (TextTool* text = toolAs<TextTool>()) text->session().leaveScene(sceneStillAlive && scene_ != nullptr);
  if (scene_ && sceneStillAlive) {
    auto& list = scene_->observers;
    for (svgscene::UndoObserver* mine : {static_cast<svgscene::UndoObserver*>(renderer_.get()),
                                         static_cast<svgscene::UndoObserver*>(hit_.get()),
                                         static_cast<svgscene::UndoObserver*>(masterRepaint_.get())}) {
      if (mine) list.erase(std::remove(list.begin(), list.end(), mine), list.end());
    }
  }
  masterRepaint_.reset();
  hit_.reset();
  renderer_.reset();
  scene_ = nullptr;
  clearMovePreviewPictures();
  invalidateDocPicture();
}

void WexoSkiaView::setSceneMode(bool on) {
  if (on == sceneMode_) return;
  sceneMode_ = on;
  const std::string text = lastSVG_;
  loadSVGString(text);
}

void WexoSkiaView::loadSVGString(std::string_view svg) {
  if (masterModel_) {
    wexo_skiaproto_log("[SkiaProto][F4.5] loadSVGString ignored under master=skia (shared scene)");
    return;
  }
  lastSVG_ = std::string(svg);
  options_.clearGuideOverride();
  if (svg.empty()) {
    unbindScene(true);
    localScene_.reset();
    selection_.forget();
    setNeedsRender();
    return;
  }
  // The selection ends with the old scene: only a node the window just made
  // is selected in the new one. No page takes write-backs here, so none is
  // waiting to be checked against the reloaded text.
  buildSceneFrom(lastSVG_, !sceneMode_);
  if (sceneMode_) {
    selectionHost_.selectPendingCreated();
  }
  painter_.markFullRedraw();
  notifyCameraChanged();
  setNeedsRender();
}

void WexoSkiaView::buildSceneFrom(const std::string& svg, bool displayOnly) {
  unbindScene(true);
  localScene_ = std::make_unique<svgscene::Scene>(svgscene::parse_svg(svg));
  scene_ = localScene_.get();
  displayOnly_ = displayOnly;
  makeSceneServices(*scene_, false);
  selection_.forget();
  computePageRectFromRoot();
  wexo_skiaproto_log("[SkiaProto] scene loaded: page rect " +
                     page_text(camera_.pageX, camera_.pageY, camera_.pageW, camera_.pageH) +
                     " bytes=" + std::to_string(svg.size()));
}

void WexoSkiaView::computePageRectFromRoot() {
  if (hasDocument()) {
    divuzApplyPageRect();
    return;
  }
  if (!scene_) return;
  PageRect page = page_rect_from_root(scene_->root);
  camera_.pageX = page.x;
  camera_.pageY = page.y;
  camera_.pageW = page.width;
  camera_.pageH = page.height;
}

void WexoSkiaView::bindMasterScene() {
  if (!masterModel_ || hasDocument()) return;
  masterModel_->setDivuzTextScene({});
  svgscene::Scene* scene = masterModel_->masterScene();
  if (!scene) return;
  // The scene bound before is alive only when it is still the master's own
  // (rebinding the same scene); a replaced master took its scene with it.
  const bool sameScene = scene == scene_ && masterGeneration_ == masterModel_->masterGeneration();
  unbindScene(sameScene || (localScene_ && scene_ == localScene_.get()));
  localScene_.reset();
  scene_ = scene;
  displayOnly_ = false;
  sceneMode_ = true;
  masterGeneration_ = masterModel_->masterGeneration();
  makeSceneServices(*scene_, true);
  selection_.adoptScene();
  computePageRectFromRoot();
  painter_.markFullRedraw();
  notifyCameraChanged();
  fitPage();
  setNeedsRender();
  wexo_skiaproto_log("[SkiaProto][F4.5] bound to MASTER scene: page " +
                     page_text(camera_.pageX, camera_.pageY, camera_.pageW, camera_.pageH) + ", " +
                     std::to_string(selection_.ids().size()) + " selected");
}

bool WexoSkiaView::ensureBoundToActiveScene() {
  releaseGoneMaster();
  if (hasDocument()) {
    divuzEnsureBoundToPathsScene();
    return scene_ != nullptr;
  }
  if (masterModel_) {
    svgscene::Scene* scene = masterModel_->masterScene();
    if (scene && scene == scene_ && masterGeneration_ == masterModel_->masterGeneration()) return true;
    if (scene) {
      bindMasterScene();
      return scene_ != nullptr;
    }
    // The master has no scene: ours went with it, so nothing is unregistered.
    unbindScene(false);
    return false;
  }
  return scene_ != nullptr;
}

void WexoSkiaView::fireMasterCommit() {
  if (hasDocument()) {
    invalidateDocPicture();
    painter_.markFullRedraw();
    setNeedsRender();
    return;
  }
  if (onMasterCommit) onMasterCommit();
}

void WexoSkiaView::masterSceneMutated() {
  releaseGoneMaster();
  if (hasDocument()) {
    // Live text of a raster image is typed in its paths scene: the edit
    // follows the image's undo and redo there.
    if (TextTool* text = toolAs<TextTool>(); text && scene_ != nullptr && scene_ == divuzPaths_) text->sceneMutated();
    painter_.markFullRedraw();
    setNeedsRender();
    return;
  }
  if (!masterModel_ || !scene_) return;
  if (masterModel_->masterScene() != scene_ || masterModel_->masterGeneration() != masterGeneration_) {
    ensureBoundToActiveScene();
    return;
  }
  selection_.adoptScene();
  // A text being edited follows undo, redo and outside edits.
  tool_->sceneMutated();
  bool dropped = false;
  selection_.known(selection_.nids(&dropped));
  selection_.forceNextReport();
  const double x = camera_.pageX, y = camera_.pageY, w = camera_.pageW, h = camera_.pageH;
  computePageRectFromRoot();
  if ((x != camera_.pageX || y != camera_.pageY || w != camera_.pageW || h != camera_.pageH) &&
      !(camera_.pan == WexoPoint{0, 0})) {
    camera_.pan = {0, 0};
    notifyCameraChanged();
  }
  invalidateDocPicture();
  painter_.markFullRedraw();
  setNeedsRender();
}

void WexoSkiaView::refreshAfterExternalPreviewPresentNow(bool now) {
  if (!masterModel_ || !scene_) return;
  if (masterModel_->masterScene() != scene_ || masterModel_->masterGeneration() != masterGeneration_) {
    ensureBoundToActiveScene();
    return;
  }
  invalidateDocPicture();
  painter_.markFullRedraw();
  if (now) {
    renderNow();
  } else {
    setNeedsRender();
  }
}

// ---- The scene edits change ----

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
  painter_.markFullRedraw();
  renderNow();
}

// ---- Selection: node ids kept in step with the scene's own selection,
// reported to the window as nids once per real change ----

void WexoSkiaView::emitSelectionChanged() {
  if (!onNativeSelectionChanged) return;
  if (std::optional<std::vector<std::string>> nids = selection_.report(sceneShown())) onNativeSelectionChanged(*nids);
}

void WexoSkiaView::applySelectionNids(const std::vector<std::string>& nids) {
  if (!scene_ || displayOnly_) return;
  NidIndex index(scene_->root);
  std::vector<std::uint64_t> ids;
  for (const std::string& nid : nids) {
    if (nid.empty()) continue;
    if (std::uint64_t id = index.find(nid)) ids.push_back(id);
  }
  selection_.set(std::move(ids));
  emitSelectionChanged();
  renderNow();
}

svgscene::Rect WexoSkiaView::selectionCageBoxWorld() const {
  if (!scene_ || selection_.ids().empty()) return {};
  // The cage holds what is drawn, strokes included, so its grips sit on the ink.
  return textMeasures_.caches().cage.get(painter_.docPictureValid(), painter_.docPictureEpoch(), selection_.ids(),
                                         [this] { return selectionHost_.selectionInkBox(); });
}

svgscene::Rect WexoSkiaView::selectionWorldBBox() const {
  if (!scene_) return {};
  return wexo_selection_world_bounds(scene_->root, selection_.ids(), WorldBounds::geometry);
}

}  // namespace skiabridge
