/*
 * Shows the active window's vector Layers model as a scrolled column of rows with a footer and an
 * options menu. bind() picks the model: the window's own, or the fallback when no window is
 * active, so model() has something to return at any time. Notices from the manager ask for a
 * bind(), and notices from the model for a rebuild(), which makes the rows from the model's
 * records. Clicks, footer buttons and menu entries go the other way, as calls on the model.
 */
#include "Brenlow/palettes/WexoLayersPaletteView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/dialogs/WexoLayerOptionsDialog.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/palettes/WexoLayersPaletteRow.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QFrame* layers_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 89);"));
  return line;
}

QToolButton* layers_footer_button(QWidget* parent, QHBoxLayout* row, const char* icon, const char* glyph, const char* name) {
  auto* button = new QToolButton(parent);
  const QIcon themed = freedesktop_icon(icon);
  if (themed.isNull()) {
    button->setText(QString::fromUtf8(glyph));
  } else {
    button->setIcon(themed);
  }
  button->setAutoRaise(true);
  button->setFixedSize(22, 22);
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

// Adds the object and then, for an expanded group, its children one level deeper. With both groups
// open, a group at depth 0 that holds another puts the inner group's children at depth 2; a closed
// group ends the descent.
void add_layer_object_rows(WexoLayersPaletteView& view, const WexoLayer& layer, const WexoLayerObject& object, int depth,
                     QWidget* parent, QVBoxLayout* layout) {
  layout->addWidget(new WexoLayersPaletteRow(view, layer, object, depth, parent));
  if (!object.isGroup || !view.model().expanded_objects().count(object.id)) return;
  for (const WexoLayerObject& child : object.children) add_layer_object_rows(view, layer, child, depth + 1, parent, layout);
}

}  // namespace

WexoLayersPaletteView::WexoLayersPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName(QStringLiteral("wexo.layers.vector"));
  setMinimumSize(240, 200);
  resize(240, 300);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new QWidget(scroll_);
  rows_layout_ = new QVBoxLayout(rows_);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(0);
  scroll_->setWidget(rows_);
  stack->addWidget(scroll_, 1);
  stack->addWidget(layers_divider(this));
  auto* footer = new QWidget(this);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(8, 5, 8, 5);
  row->setSpacing(12);
  new_ = layers_footer_button(footer, row, "list-add", "+", "wexo.layers.new");
  delete_ = layers_footer_button(footer, row, "edit-delete", "\u2715", "wexo.layers.delete");
  row->addStretch(1);
  up_ = layers_footer_button(footer, row, "go-up", "\u2191", "wexo.layers.up");
  down_ = layers_footer_button(footer, row, "go-down", "\u2193", "wexo.layers.down");
  stack->addWidget(footer);
  connect(new_, &QToolButton::clicked, this, [this] { model().newLayer(); });
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (const WexoLayer* current = model().currentLayer()) model().deleteLayer(current->name);
  });
  connect(up_, &QToolButton::clicked, this, [this] { footerMove(true); });
  connect(down_, &QToolButton::clicked, this, [this] { footerMove(false); });
  std::weak_ptr<bool> alive = alive_;
  // lock() fails once alive_ has gone with the view, so a late notice does not touch it.
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) bind_soon_.request();
  });
  bind();
}

WexoLayersPaletteView::~WexoLayersPaletteView() {
  *alive_ = false;
  // bound_keep_ still holds the window's model here, since members are destroyed after this body,
  // so the raw pointer can be used.
  if (bound_) bound_->remove_observer(vm_observer_);
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

WexoLayersVM& WexoLayersPaletteView::model() const { return bound_ ? *bound_ : fallbackLayersVM(); }

WexoLayersRowSize WexoLayersPaletteView::rowSize() const { return layersRowSize(manager_.defaults()); }

bool WexoLayersPaletteView::showPreviews() const { return model().showPreviews(); }

void WexoLayersPaletteView::bind() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  WexoLayersVM* vm = doc ? doc->palettes().svg_layers_vm().get() : &fallbackLayersVM();
  if (vm != bound_) {
    // The old model must be left before bound_keep_ is reassigned, as that may drop its last
    // owner. The fallback is not owned here, so bound_keep_ is empty for it.
    if (bound_) bound_->remove_observer(vm_observer_);
    bound_ = vm;
    bound_keep_ = doc ? doc->palettes().svg_layers_vm() : nullptr;
    std::weak_ptr<bool> alive = alive_;
    vm_observer_ = bound_->add_observer([this, alive] {
      if (alive.lock()) rebuild_soon_.request();
    });
    // A window's model starts afresh in the palette: its text is read again.
    if (doc) {
      bound_->parse_cache.reset();
      bound_->scheduleRefresh();
    }
    scroll_->verticalScrollBar()->setValue(0);
  }
  // Disabling the container disables its rows too, and WexoLayersPaletteRow::zoneEnabled() then
  // turns clicks down.
  rows_->setEnabled(doc != nullptr);
  for (QToolButton* button : {new_, delete_, up_, down_}) button->setEnabled(doc != nullptr);
  // Runs even for the same model, as the row size may have changed since; rows made from equal
  // values are kept.
  rebuild();
}

void WexoLayersPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attach_options_menu();
  bind();
}

void WexoLayersPaletteView::rebuild() {
  rebuild_soon_.cancel();
  // The dragged row runs the drag: the rows stay while it lasts, and only
  // the drop line moves.
  if (model().drag_object_id) {
    for (QWidget* row : rows_->findChildren<WexoLayersPaletteRow*>(Qt::FindDirectChildrenOnly)) row->update();
    return;
  }
  WexoLayersVM& vm = model();
  // Each show refreshes the model, most often with nothing new: rows made
  // again would be laid out and restyled for nothing.
  RowsMadeFrom made{&vm, vm.layers(), vm.expanded(), vm.expanded_objects(), rowSize()};
  // The key holds the model's address and the row size beside the records, so another window or a
  // new size makes new rows even when the layers compare equal. Equal keys still repaint, for
  // state outside the key such as the selection.
  if (rows_made_from_ == made) {
    for (QWidget* row : rows_->findChildren<WexoLayersPaletteRow*>(Qt::FindDirectChildrenOnly)) row->update();
    return;
  }
  rows_made_from_ = std::move(made);
  const int scrolled = scroll_->verticalScrollBar()->value();
  // takeAt() hands over the item without deleting its widget, so both are deleted here. The
  // stretch at the end has no widget, and deleting null does nothing.
  while (QLayoutItem* item = rows_layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const WexoLayer& layer : vm.layers()) {
    rows_layout_->addWidget(new WexoLayersPaletteRow(*this, layer, rows_));
    QFrame* line = layers_divider(rows_);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 45);"));
    rows_layout_->addWidget(line);
    if (!vm.expanded().count(layer.name)) continue;
    for (const WexoLayerObject& object : layer.objects) add_layer_object_rows(*this, layer, object, 0, rows_, rows_layout_);
    if (!layer.objects.empty()) {
      QFrame* below = layers_divider(rows_);
      below->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 45);"));
      rows_layout_->addWidget(below);
    }
  }
  rows_layout_->addStretch(1);
  scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* WexoLayersPaletteView::rowWithId(const std::string& scroll_id) const {
  return rows_->findChild<QWidget*>(QString::fromStdString(scroll_id), Qt::FindDirectChildrenOnly);
}

// Moves the selected objects when the model's footer target is the object. Otherwise, or with
// nothing selected, the current layer moves, by 1 for up and -1 for down; with no current layer
// nothing happens.
void WexoLayersPaletteView::footerMove(bool up) {
  WexoLayersVM& vm = model();
  if (vm.footerTarget() == WexoLayersVM::FooterTarget::object && !vm.selected_ids().empty()) {
    vm.moveSelection(up);
  } else if (const WexoLayer* current = vm.currentLayer()) {
    vm.moveLayer(current->name, up ? 1 : -1);
  }
}

void WexoLayersPaletteView::openLayerOptions(const WexoLayer& layer) {
  std::weak_ptr<bool> alive = alive_;
  // A copy, because layer may belong to a row that is deleted before the posted call runs.
  WexoLayer record = layer;
  record.objects.clear();
  platform::main_queue_post([this, alive, record] {
    if (!alive.lock()) return;
    WexoLayersVM& vm = model();
    std::optional<WexoLayerOptionsResult> result = runLayerOptionsDialog(record, vm.layers());
    // While the dialog was open the palette may have gone or moved to another window, so the
    // answer is used only if the view still shows the model it was asked for. The old name finds
    // the layer, as the result may carry a new one.
    if (!result || !alive.lock() || &model() != &vm) return;
    vm.setLayerOptions(record.name, result->name, result->colorHex, result->show, result->lock);
  });
}

void WexoLayersPaletteView::locateObject() {
  WexoLayersVM& vm = model();
  if (vm.selected_ids().empty()) return;
  // With several objects selected, the first in sort order is taken: of b and a, that is a.
  const std::string target = *vm.selected_ids().begin();  // the set is sorted
  for (const WexoLayer& layer : vm.layers()) {
    for (const WexoLayerObject& object : layer.objects) {
      const std::vector<std::string> ids = object.allIds();
      if (std::find(ids.begin(), ids.end(), target) == ids.end()) continue;
      vm.insertExpanded(layer.name);
      // The groups around the target are opened too, or its row would not be made. When no path is
      // found, no group is opened.
      for (const std::string& group : WexoLayersVM::ancestorIds(target, layer.objects).value_or(std::vector<std::string>{})) {
        vm.insertExpandedObject(group);
      }
      std::weak_ptr<bool> alive = alive_;
      QTimer::singleShot(50, this, [this, alive, target] {
        if (!alive.lock()) return;
        rebuild();
        if (QWidget* row = rowWithId(target)) {
          // The margin brings the row to the middle where the scroll range allows it: a viewport
          // 300 high and a row of 20 give 140 above and below. A row taller than the viewport gets
          // 0.
          scroll_->ensureWidgetVisible(row, 0, std::max(0, (scroll_->viewport()->height() - row->height()) / 2));
        }
      });
      return;
    }
  }
}

void WexoLayersPaletteView::attach_options_menu() {
  if (options_menu_) return;
  attachOptionsRows(this, options_menu_, option_rows_, [this](QMenu& rows) {
    // The raster face's rows stand there while it shows.
    if (!isVisible()) return false;
    addOptionsMenuRows(rows);
    return true;
  });
}

void WexoLayersPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoLayersVM& vm = model();
  const WexoLayer* current = vm.currentLayer();
  const std::string name = current ? current->name : "Layer";
  const std::size_t count = vm.layers().size();
  // An entry without an action is greyed whatever enabled says, so New Sublayer and its like are
  // shown but cannot be chosen.
  const auto row = [&menu](const std::string& title, bool enabled, std::function<void()> action = nullptr) {
    QAction* item = menu.addAction(QString::fromStdString(title));
    item->setEnabled(enabled && action != nullptr);
    if (action) QObject::connect(item, &QAction::triggered, item, std::move(action));
    return item;
  };
  // The current layer is looked up when the entry is chosen, not when the menu is made, so the
  // call names the layer that is current then.
  const auto on_current = [this](void (*run)(WexoLayersVM&, const std::string&)) {
    return [this, run] {
      if (const WexoLayer* layer = model().currentLayer()) run(model(), layer->name);
    };
  };
  row("New Layer\u2026", true, [this] { model().newLayer(); });
  row("New Sublayer\u2026", false);
  row("Duplicate \"" + name + "\"", current != nullptr, [this] { model().duplicateCurrentLayer(); });
  // Offered from two layers up, so this entry is greyed for the last one.
  row("Delete \"" + name + "\"", current && count >= 2,
      on_current([](WexoLayersVM& m, const std::string& n) { m.deleteLayer(n); }));
  menu.addSeparator();
  row("Options for \"" + name + "\"\u2026", current != nullptr, [this] {
    if (const WexoLayer* layer = model().currentLayer()) openLayerOptions(*layer);
  });
  menu.addSeparator();
  row("Make Clipping Mask", true, [this] {
    if (std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc())) doc->tools().x_mask_make();
  });
  menu.addSeparator();
  row("Locate Object", !vm.selected_ids().empty(), [this] { locateObject(); });
  menu.addSeparator();
  // canMergeDown() is asked again on choosing, as the model may have changed while the menu stood
  // open.
  row("Merge Selected", vm.canMergeDown(), [this] {
    if (model().canMergeDown()) {
      if (const WexoLayer* layer = model().currentLayer()) model().mergeDown(layer->name);
    }
  });
  row("Flatten Artwork", count >= 2, [this] { model().mergeAllLayers(); });
  row("Collect in New Layer", false);
  row("Release to Layers", false);
  row("Reverse Order", count >= 2, [this] { model().reverseLayerOrder(); });
  menu.addSeparator();
  row("Template", false);
  // Taken once for both label and action, so the two agree: with one of three layers visible the
  // entry reads Hide All Layers and passes false.
  const bool any_visible = vm.anyLayerVisible();
  row(any_visible ? "Hide All Layers" : "Show All Layers", count > 0,
      [this, any_visible] { model().setAllLayersVisible(!any_visible); });
  row("Lock All Layers", vm.anyLayerUnlocked(), [this] { model().setAllLayersLocked(true); });
  row("Unlock All Layers", vm.anyLayerLocked(), [this] { model().setAllLayersLocked(false); });
  row("Outline All Layers", false);
  menu.addSeparator();
  row("Paste Remembers Layers", false);
  menu.addSeparator();
  // The empty action is there because row() disables an entry without one.
  QAction* previews = row("Show Previews", true, [] {});
  previews->setCheckable(true);
  previews->setChecked(showPreviews());
  QObject::disconnect(previews, &QAction::triggered, nullptr, nullptr);
  // Connected after setChecked(), so setting the first state does not write it back to the model.
  QObject::connect(previews, &QAction::toggled, previews, [this](bool on) {
    model().setShowPreviews(on);
  });
  menu.addSeparator();
  row("Palette Options\u2026", true, [this] {
    runLayersPaletteOptions(manager_.defaults());
    // The row size is part of rebuild()'s key, so a changed size gives new rows, while an
    // unchanged one leaves them to be repainted if nothing else differs.
    rebuild();
  });
}

}  // namespace brenlow
