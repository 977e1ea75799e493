// The raster facade's own part: making a model, the process-wide hooks,
// binding a canvas and the tables that need no document.
#include "SkiaBridge/WexoDivuzModel.h"

#include <mutex>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/raster-facade/camera_raw_develop_cache.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/perf_log.h"
#include "platform/user_defaults.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/surface_blend_hook.h"
#include "raster-engine/filters/filter_catalog.h"

namespace skiabridge {

// Creates models and ties them to a canvas. create sets the process-wide hooks before the model
// exists, so its first document can already rely on them. Binding runs both ways: the model keeps
// a weak pointer to the canvas, and the canvas receives the document, the model and the paths
// scene. A model has to be owned by a shared_ptr, as create arranges, because bindToSkiaView
// obtains its own pointer through weak_from_this.
std::shared_ptr<WexoDivuzModel> WexoDivuzModel::create() {
  initializeClass();
  std::shared_ptr<WexoDivuzModel> model(new WexoDivuzModel());
  // Both calls wait until the shared_ptr owns the model; inside the constructor weak_from_this
  // would still be empty.
  model->installHistoryCallback();
  model->wireHistoryMemoryPolicy();
  return model;
}

void WexoDivuzModel::initializeClass() {
  static std::once_flag once;
  // The hooks are set once however many models are made, and a second thread arriving during the
  // first run waits until they are in place.
  std::call_once(once, [] {
    // Fills with a blend mode composite through Cairo from the first fill on.
    photodoc::fast::set_surface_blend_hook();
    installPathHooks();
    SmartObjects::installRasterizer();
    install_adjustment_layer_hook();
    CameraRawDevelopCache::installRenderer();
    FileRoad::installLayeredImportRenderer();
  });
}

void WexoDivuzModel::installPathHooks() { PathsJob::installHooks(); }

std::string WexoDivuzModel::blendName(const std::string& key) { return std::string(photodoc::blend_title(key)); }

void WexoDivuzModel::setFastFiltersEnabled(bool enabled) {
  // The setting is stored under this key, so code that reads it must use the same spelling.
  platform::UserDefaults::shared().set("WexoFastFilters", enabled);
}

double WexoDivuzModel::perfNowMs() { return platform::now_ms(); }

void WexoDivuzModel::perfLog(const std::string& line) { platform::perf_log(line); }

// A null canvas is ignored and leaves the present binding alone; unbindFromSkiaView is the way to
// let go. A canvas may be bound before there is a document, and adoptDocument then binds the
// document when it arrives.
void WexoDivuzModel::bindToSkiaView(const std::shared_ptr<WexoDivuzCanvas>& view) {
  if (!view) return;
  std::shared_ptr<WexoDivuzCanvas> previous = boundView_.lock();
  // The former canvas is released only if it still shows this model's document, and binding the
  // same canvas again does not unbind it first.
  if (previous && previous != view && canvasShowsDocument(previous)) previous->unbindDivuzDocument();
  boundView_ = view;
  if (doc_) view->bindDivuzDocument(doc_.get());
  view->divuzSetModel(std::static_pointer_cast<WexoDivuzModel>(weak_from_this().lock()));
  view->divuzSetPathsScene(pathsJob().scene());
}

void WexoDivuzModel::unbindFromSkiaView() {
  // The pointer is weak, so the canvas may already be gone; then only the stale link is cleared.
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (view) {
    if (canvasShowsDocument(view)) {
      // The canvas holds raw pointers to the scene and the document, so both are taken back. When
      // it shows another document, they are left alone.
      view->divuzSetPathsScene(nullptr);
      view->unbindDivuzDocument();
    }
    view->divuzSetModel({});
  }
  boundView_.reset();
}

const photodoc::filters::FilterSpec* WexoDivuzModel::retouchCommandSpec(const std::string& commandId) {
  return photodoc::filters::retouch_command_spec(commandId);
}

}  // namespace skiabridge
