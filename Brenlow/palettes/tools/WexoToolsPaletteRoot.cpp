/*
 * Fills the Tools palette for the active window: the tool grid, a divider, the fill and stroke
 * view and, for raster windows, the Quick Mask button. Changes in the palette manager or the shown
 * tool model request a rebuild, which replaces the whole column only if the model, its raster kind
 * or the presence of a document differs. Without a document, fallback models fill a disabled
 * column.
 */
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"

#include <QFrame>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/tools/SVGToolPanelContentSUIView.h"
#include "Brenlow/palettes/tools/WexoFillStrokeView.h"
#include "Brenlow/palettes/tools/WexoQuickMaskButton.h"
#include "Brenlow/doc-manager/WexoQuickMaskVM.h"

namespace brenlow {

namespace {

constexpr int kCell = 32;

}  // namespace

WexoToolsPaletteRoot::WexoToolsPaletteRoot(WexoPaletteManager& manager, WexoToolOptionsModel* options, QWidget* parent)
    : QWidget(parent), manager_(manager), options_(options ? *options : WexoToolOptionsModel::shared()) {
  setObjectName(QStringLiteral("wexo.tools"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) schedule_rebuild();
  });
  rebuild();
}

WexoToolsPaletteRoot::~WexoToolsPaletteRoot() {
  *alive_ = false;
  // shown_vm_ is a plain pointer, valid here because tool_vm_ still holds the window's model.
  if (shown_vm_) shown_vm_->remove_observer(kind_observer_);
  // The manager may already be gone; comparing addresses does not touch it.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
  // The grid observes the window's tool model, which goes with `tool_vm_`.
  delete column_;
  column_ = nullptr;
}

// Observers come through here because rebuild() deletes the column and swaps the observer on the
// model that may be notifying.
void WexoToolsPaletteRoot::schedule_rebuild() { rebuild_soon_.request(); }

void WexoToolsPaletteRoot::rebuild() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  std::shared_ptr<SVGToolVM> vm = doc ? doc->palettes().svg_tool_sui_vm() : nullptr;
  SVGToolVM& shown = vm ? *vm : fallbackToolVM();
  const bool raster = shown.svg_is_divuz();
  // A tool change in the same window stops here. The enabled state is compared too, since a
  // document without a tool model and no document at all both show the fallback.
  if (column_ && &shown == shown_vm_ && raster == shown_raster_ && column_->isEnabled() == (doc != nullptr)) return;

  // The observer and the column go first, because assigning tool_vm_ may release the last hold on
  // the old model they refer to.
  if (shown_vm_) shown_vm_->remove_observer(kind_observer_);
  delete column_;
  tool_vm_ = vm;
  shown_vm_ = &shown;
  shown_raster_ = raster;
  std::weak_ptr<bool> alive = alive_;
  kind_observer_ = shown.add_observer([this, alive] {
    if (alive.lock()) schedule_rebuild();
  });

  column_ = new QWidget(this);
  auto* stack = new QVBoxLayout(column_);
  stack->setContentsMargins(0, 0, 0, 12);
  stack->setSpacing(6);
  WexoToolCellContext context{manager_, shown, manager_.defaults(), options_, nullptr};
  grid_ = new SVGToolPanelContentSUIView(context, kCell, column_);
  stack->addWidget(grid_, 0, Qt::AlignHCenter);
  auto* divider = new QFrame(column_);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedWidth(56);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 90);"));
  stack->addWidget(divider, 0, Qt::AlignHCenter);
  // The empty deleter lets the fallback travel as a shared_ptr without being destroyed by it.
  std::shared_ptr<SVGInfoPanelVM> paint =
      doc ? doc->palettes().svg_info_panel_sui_vm()
          : std::shared_ptr<SVGInfoPanelVM>(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
  proxy_ = new WexoFillStrokeView(manager_, paint, sharedTextEditState(), raster, column_);
  stack->addWidget(proxy_, 0, Qt::AlignHCenter);
  // The old button was deleted with its column, so the pointer is cleared even when no new one
  // follows.
  quick_mask_ = nullptr;
  if (raster) {
    quick_mask_ = new WexoQuickMaskButton(manager_, WexoQuickMaskVM::shared(), column_);
    stack->addWidget(quick_mask_, 0, Qt::AlignHCenter);
  }
  column_->setEnabled(doc != nullptr);
  static_cast<QVBoxLayout*>(layout())->addWidget(column_, 0, Qt::AlignHCenter | Qt::AlignTop);
  // On a later rebuild the root is already visible, and Qt leaves a child added then hidden until
  // it is shown.
  column_->show();
}

}  // namespace brenlow
