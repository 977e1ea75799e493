/*
 * Builds a document window's content once: a canvas in scene mode, wrapped in a ruler container
 * that becomes the window's central widget. gui_delegatex has to be set before setupNativeCanvas
 * runs, because with an expired one it returns with nothing built. Guide and origin requests from
 * the rulers then go through callbacks to the document manager.
 */
#include "Brenlow/ViewController.h"

#include <QMainWindow>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/log.h"

namespace brenlow {

ViewController::ViewController(QMainWindow* window) : QObject(window), window_(window) {
  // The lookup in of() searches by this name, so the two strings must match.
  setObjectName("ViewController");
}

ViewController::~ViewController() { platform::log(platform::LogLevel::Debug, "", "release_controller"); }

ViewController* ViewController::of(QWidget* window) {
  return window ? window->findChild<ViewController*>("ViewController", Qt::FindDirectChildrenOnly) : nullptr;
}

void ViewController::setupNativeCanvas() {
  std::shared_ptr<WexoDocManager> controller = gui_delegatex.lock();
  if (!controller || !window_ || skia_container) return;
  auto* canvas = new skiabridge::WexoSkiaViewWidget();
  canvas->canvas().setSceneMode(true);
  auto* container = new WexoGPURulerContainerView(canvas, window_);
  skia_view = canvas;
  skia_container = container;
  // The callbacks hold the manager weakly, so the container does not keep it alive.
  std::weak_ptr<WexoDocManager> weak = controller;
  container->onGuideCreateContent = [weak](const std::string& kind, double value) {
    if (auto self = weak.lock()) self->add_guide(kind, value);
  };
  container->onGuideDialog = [weak](const std::string& id, double value) {
    if (auto self = weak.lock()) self->show_guide_dialog(id, value);
  };
  container->onRulerOriginSet = [weak](double x, double y) {
    if (auto self = weak.lock()) self->set_ruler_origin(x, y);
  };
  window_->setCentralWidget(container);
}

}  // namespace brenlow
