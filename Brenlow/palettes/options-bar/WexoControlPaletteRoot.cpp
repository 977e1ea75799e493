/*
 * Switches the palette between the raster options bar and the vector strip. Notices from the
 * palette manager and from the watched document's tool model both end in a deferred update_face,
 * which rereads the active document, moves the tool observer to it and picks the face. The
 * constructor calls update_face directly, so a face is set before any notice arrives.
 */
#include "Brenlow/palettes/options-bar/WexoControlPaletteRoot.h"

#include <QStackedLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoControlPaletteView.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

WexoControlPaletteRoot::WexoControlPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.controlpalette");
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  bar_ = new WexoOptionsBarView(manager_, WexoToolOptionsModel::shared(), WexoOptionsBarFocus::shared(),
                                utilities::CRPrefUIObj::shared(), this);
  vector_face_ = new WexoControlPaletteView(manager_, this);
  stack_->addWidget(bar_);
  stack_->addWidget(vector_face_);
  // The observer holds a weak copy, whose lock fails once the widget is gone, so a late notice
  // touches nothing.
  std::weak_ptr<bool> alive = alive_;
  // Told before the active document changes.
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) update_soon();
  });
  update_face();
}

WexoControlPaletteRoot::~WexoControlPaletteRoot() {
  *alive_ = false;
  // The stored reference is used only while it still names the existing manager; otherwise it may
  // dangle.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
  if (std::shared_ptr<WexoWindowSession> doc = watched_doc_.lock())
    doc->palettes().svg_tool_sui_vm()->remove_observer(tool_observer_);
}

bool WexoControlPaletteRoot::showsOptionsBar() const { return stack_->currentWidget() == bar_; }

void WexoControlPaletteRoot::update_soon() { update_soon_.request(); }

void WexoControlPaletteRoot::watch_tool_model(const std::shared_ptr<WexoWindowSession>& doc) {
  // Also returns when there is no document now and the watched one is unset or has expired.
  if (watched_doc_.lock() == doc) return;
  // The observer id belongs to the old document's model, so it is removed there before it is
  // overwritten.
  if (std::shared_ptr<WexoWindowSession> old = watched_doc_.lock())
    old->palettes().svg_tool_sui_vm()->remove_observer(tool_observer_);
  watched_doc_ = doc;
  tool_observer_ = 0;
  if (!doc) return;
  std::weak_ptr<bool> alive = alive_;
  tool_observer_ = doc->palettes().svg_tool_sui_vm()->add_observer([this, alive] {
    if (alive.lock()) update_soon();
  });
}

void WexoControlPaletteRoot::update_face() {
  // This pass does the work of a request still waiting.
  update_soon_.cancel();
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  watch_tool_model(doc);
  // Without a document this is false, so the strip is bound to null and disabled.
  const bool raster = doc && doc->palettes().svg_tool_sui_vm()->svg_is_divuz();
  if (raster) {
    bar_->setTool(doc->palettes().svg_tool_sui_vm()->svg_current_tool());
  } else {
    // Each window gets a strip state of its own, from the defaults.
    vector_face_->bind(doc);
    vector_face_->setEnabled(doc != nullptr);
  }
  QWidget* shown = raster ? static_cast<QWidget*>(bar_) : static_cast<QWidget*>(vector_face_);
  QWidget* hidden = raster ? static_cast<QWidget*>(vector_face_) : static_cast<QWidget*>(bar_);
  // The palette fits the face shown, not the larger of the two.
  hidden->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The bar was added to the stack first and is current at the start, so a first pass with a
  // vector document switches and refits. A change of tool within the bar is refitted by the bar
  // itself.
  if (stack_->currentWidget() != shown) {
    stack_->setCurrentWidget(shown);
    manager_.scheduleRefit("Control Palette");
  }
}

}  // namespace brenlow
