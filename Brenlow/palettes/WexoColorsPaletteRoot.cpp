#include "Brenlow/palettes/WexoColorsPaletteRoot.h"

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoColorsPaletteView.h"
#include "Brenlow/palettes/WexoDivuzColorsPaletteView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoColorsPaletteRoot::WexoColorsPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QStackedWidget(parent), manager_(manager) {
  setObjectName("wexo.colors");
  // One width for both faces, so the palette window need not change size
  // when the window's kind does; the narrower vector face sits at the left.
  setFixedWidth(WexoDivuzColorsPaletteView::kWidth);
  std::weak_ptr<bool> alive = alive_;
  // Told before the active document changes: follow after it did.
  manager_observer_ = manager_.add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) follow();
    });
  });
  follow();
}

WexoColorsPaletteRoot::~WexoColorsPaletteRoot() {
  *alive_ = false;
  if (vm_) vm_->remove_observer(vm_observer_);
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoColorsPaletteRoot::showEvent(QShowEvent* event) {
  follow();
  QStackedWidget::showEvent(event);
}

void WexoColorsPaletteRoot::follow() {
  std::shared_ptr<WexoDocManager> doc = manager_.activeDoc();
  // A closed window's faces go too, even though no other window took its place.
  const bool shown_gone = shows_doc_ && shown_doc_.expired();
  if (!built_ || shown_gone || doc != shown_doc_.lock()) build_faces(doc);
  choose_face();
}

void WexoColorsPaletteRoot::build_faces(const std::shared_ptr<WexoDocManager>& doc) {
  if (vm_) vm_->remove_observer(vm_observer_);
  vm_.reset();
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
    vector_ = new WexoColorsPaletteView(spare, this);
    vector_->setEnabled(false);
    addWidget(vector_);
    return;
  }
  vm_ = doc->svg_info_panel_sui_vm;
  vector_ = new WexoColorsPaletteView(vm_, this);
  raster_ = new WexoDivuzColorsPaletteView(doc, vm_, this);
  addWidget(vector_);
  addWidget(raster_);
  std::weak_ptr<bool> alive = alive_;
  // The window's paint texts change when it opens or closes a raster document.
  vm_observer_ = vm_->add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) choose_face();
    });
  });
}

void WexoColorsPaletteRoot::choose_face() {
  std::shared_ptr<WexoDocManager> doc = shown_doc_.lock();
  const bool divuz = raster_ && doc && doc->doc_state_memo().current().isDivuz;
  QWidget* face = divuz ? static_cast<QWidget*>(raster_) : vector_;
  if (face && currentWidget() != face) setCurrentWidget(face);
}

}  // namespace brenlow
