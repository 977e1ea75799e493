#include "Brenlow/palettes/WexoTransparencyPaletteRoot.h"

#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/palettes/WexoDivuzTransparencyView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoTransparencyView.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoTransparencyPaletteRoot::WexoTransparencyPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QStackedWidget(parent), manager_(manager) {
  setObjectName("wexo.transparency");
  std::weak_ptr<bool> alive = alive_;
  // Told before the active document changes: follow after it did.
  manager_observer_ = manager_.add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) follow();
    });
  });
  follow();
}

WexoTransparencyPaletteRoot::~WexoTransparencyPaletteRoot() {
  *alive_ = false;
  if (divuz_) divuz_->remove_observer(divuz_observer_);
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoTransparencyPaletteRoot::showEvent(QShowEvent* event) {
  follow();
  bind_layers();
  QStackedWidget::showEvent(event);
}

void WexoTransparencyPaletteRoot::follow() {
  std::shared_ptr<WexoDocManager> doc = manager_.activeDoc();
  // A closed window's faces go too, even though no other window took its place.
  const bool shown_gone = shows_doc_ && shown_doc_.expired();
  if (!built_ || shown_gone || doc != shown_doc_.lock()) build_faces(doc);
  choose_face();
}

void WexoTransparencyPaletteRoot::build_faces(const std::shared_ptr<WexoDocManager>& doc) {
  if (divuz_) divuz_->remove_observer(divuz_observer_);
  divuz_.reset();
  for (QWidget* face : {static_cast<QWidget*>(vector_), static_cast<QWidget*>(raster_)}) {
    if (!face) continue;
    removeWidget(face);
    face->deleteLater();
  }
  vector_ = nullptr;
  raster_ = nullptr;
  built_ = true;
  shown_doc_ = doc;
  shows_doc_ = doc != nullptr;
  if (!doc) {
    // The spare model lives for the process; nothing can be sent from it.
    std::shared_ptr<SVGInfoPanelVM> spare(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
    vector_ = new WexoTransparencyView(spare, this);
    vector_->setEnabled(false);
    addWidget(vector_);
    return;
  }
  doc->divuz_layers();
  divuz_ = doc->divuz_layers_model();
  vector_ = new WexoTransparencyView(doc->svg_info_panel_sui_vm, this);
  raster_ = new WexoDivuzTransparencyView(divuz_, this);
  addWidget(vector_);
  addWidget(raster_);
  std::weak_ptr<bool> alive = alive_;
  divuz_observer_ = divuz_->add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) choose_face();
    });
  });
  bind_layers();
}

void WexoTransparencyPaletteRoot::bind_layers() {
  std::shared_ptr<WexoDocManager> doc = shown_doc_.lock();
  if (!divuz_ || !doc) return;
  divuz_->doc = doc;
  divuz_->scheduleRefresh();
}

void WexoTransparencyPaletteRoot::choose_face() {
  QWidget* face = raster_ && divuz_ && divuz_->isDivuz() ? static_cast<QWidget*>(raster_) : vector_;
  if (face && currentWidget() != face) setCurrentWidget(face);
}

}  // namespace brenlow
