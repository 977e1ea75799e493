/*
 * Stacks the vector and raster Layers views in one slot and picks between them by whether the
 * active window holds a raster document, at construction, at each show and, through the main
 * queue, after each notice from the manager.
 */
#include "Brenlow/palettes/WexoLayersPaletteFaces.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoDivuzLayersPaletteView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoLayersPaletteFaces::WexoLayersPaletteFaces(WexoPaletteManager& manager, QWidget* vectorFace, QWidget* parent)
    : QStackedWidget(parent), manager_(manager), vector_(vectorFace) {
  raster_ = new WexoDivuzLayersPaletteView(manager, this);
  addWidget(vector_);
  addWidget(raster_);
  // The posted call can outlive the widget; the pointer expires with alive_, so lock() then fails
  // before this is touched.
  std::weak_ptr<bool> alive = alive_;
  observer_ = manager_.add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) chooseFace();
    });
  });
  chooseFace();
}

WexoLayersPaletteFaces::~WexoLayersPaletteFaces() {
  *alive_ = false;
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(observer_);
}

void WexoLayersPaletteFaces::chooseFace() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  setCurrentWidget(doc && doc->has_raster_document() ? static_cast<QWidget*>(raster_) : vector_);
}

void WexoLayersPaletteFaces::showEvent(QShowEvent* event) {
  chooseFace();
  QStackedWidget::showEvent(event);
}

}  // namespace brenlow
