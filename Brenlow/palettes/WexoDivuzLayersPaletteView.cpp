#include "Brenlow/palettes/WexoDivuzLayersPaletteView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"
#include "Brenlow/palettes/WexoDivuzLayersVM.h"
#include "Brenlow/views/WexoDivuzLayersListView.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

namespace {

std::shared_ptr<WexoRasterPaletteVM> layers_model_of(WexoDocManager* doc) {
  if (!doc) return nullptr;
  doc->divuz_layers();
  return doc->divuz_layers_model();
}

int shown_percent(int opacity) { return (std::clamp(opacity, 0, 255) * 200 + 255) / 510; }

}  // namespace

WexoDivuzLayersPaletteView::WexoDivuzLayersPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, layers_model_of, parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new QWidget(this);
  header_->setFixedHeight(32);
  auto* top = new QHBoxLayout(header_);
  top->setContentsMargins(8, 0, 8, 0);
  top->setSpacing(6);
  WexoBlendModePopup::Config mode;
  mode.selection = {[this]() -> std::string {
                      WexoDivuzLayersVM* vm = layers();
                      auto active = vm ? vm->activeRow() : std::nullopt;
                      return active ? active->blendKey : std::string("normal");
                    },
                    [this](std::string key) {
                      WexoDivuzLayersVM* vm = layers();
                      if (auto active = vm ? vm->activeRow() : std::nullopt) vm->setBlendKey(key, active->layerId);
                    }};
  mode.photoshopModes = true;
  mode.width = 84;
  blend_ = new WexoBlendModePopupWidget(mode, header_);
  blend_->setObjectName("wexo.layers.blend");
  top->addWidget(blend_);
  top->addStretch(1);
  top->addWidget(new QLabel("Opacity:", header_));
  opacity_ = new QSpinBox(header_);
  opacity_->setRange(0, 100);
  opacity_->setSuffix("%");
  opacity_->setObjectName("wexo.layers.opacity");
  opacity_->setKeyboardTracking(false);
  top->addWidget(opacity_);
  column->addWidget(header_);
  QObject::connect(opacity_, &QSpinBox::valueChanged, this, [this](int percent) {
    if (filling_) return;
    WexoDivuzLayersVM* vm = layers();
    if (auto active = vm ? vm->activeRow() : std::nullopt) vm->setOpacityPercent(percent, active->layerId);
  });

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  list_ = new WexoDivuzLayersListView();
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);

  auto* footer = new QWidget(this);
  footer->setFixedHeight(32);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);
  row->addStretch(1);
  fx_ = footerButton(row, "format-text-italic", "fx", "Edit the layer style", "wexo.layers.fx");
  fx_->setText("fx");
  fx_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  mask_ = footerButton(row, "view-visible", "◑", "Add Layer Mask", "wexo.layers.mask");
  adjustment_ = footerButton(row, "configure", "◐", "New Adjustment Layer", "wexo.layers.adjustment");
  // Adjustment layers come with their own commands.
  adjustment_->setEnabled(false);
  group_ = footerButton(row, "folder-new", "▤", "Group Layers", "wexo.layers.group");
  new_ = footerButton(row, "document-new", "+", "New Layer", "wexo.layers.new");
  delete_ = footerButton(row, "user-trash", "✕", "Delete Layer", "wexo.layers.delete");
  column->addWidget(footer);

  auto on_active = [this](void (WexoDivuzLayersVM::*command)(std::uint64_t)) {
    return [this, command] {
      WexoDivuzLayersVM* vm = layers();
      if (auto active = vm ? vm->activeRow() : std::nullopt) (vm->*command)(active->layerId);
    };
  };
  QObject::connect(fx_, &QToolButton::clicked, this, on_active(&WexoDivuzLayersVM::openLayerStyle));
  QObject::connect(mask_, &QToolButton::clicked, this, on_active(&WexoDivuzLayersVM::addMask));
  QObject::connect(group_, &QToolButton::clicked, this, on_active(&WexoDivuzLayersVM::groupSelected));
  QObject::connect(delete_, &QToolButton::clicked, this, on_active(&WexoDivuzLayersVM::deleteTarget));
  QObject::connect(new_, &QToolButton::clicked, this, [this] {
    if (WexoDivuzLayersVM* vm = layers()) vm->newLayer();
  });

  WexoDivuzLayersListDelegate d;
  auto with_vm = [this](auto call) {
    return [this, call](auto... args) {
      if (WexoDivuzLayersVM* vm = layers()) call(*vm, args...);
    };
  };
  d.selectLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.selectOnly(id); });
  d.selectLayerExtend = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id, bool range, bool toggle) {
    if (range) {
      vm.extendSelection(id);
    } else if (toggle) {
      vm.toggleSelection(id);
    } else {
      vm.selectOnly(id);
    }
  });
  d.setVisible = with_vm([](WexoDivuzLayersVM& vm, bool visible, std::uint64_t id) { vm.setVisible(visible, id); });
  d.setLocked = with_vm([](WexoDivuzLayersVM& vm, bool locked, std::uint64_t id) { vm.setLocked(locked, id); });
  d.toggleCollapsed = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.toggleCollapsed(id); });
  d.targetMask = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.targetMask(id); });
  d.targetLayerPixels = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.targetPixels(id); });
  d.toggleMaskLink = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.toggleMaskLink(id); });
  d.toggleClippingForLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.toggleClipping(id); });
  d.openLayerStyleForLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.openLayerStyle(id); });
  d.renameLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id, const std::string& name) { vm.rename(id, name); });
  d.reorderLayerOntoLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t a, std::uint64_t b) { vm.reorder(a, b); });
  d.reorderLayerIntoGroup = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t a, std::uint64_t g) { vm.move(a, g); });
  d.dropOnDeleteZoneLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.deleteLayers(id); });
  d.deleteDropZoneInWindow = [this]() -> PanelRect {
    const QPoint origin = delete_->mapTo(window(), QPoint(0, 0));
    return PanelRect{static_cast<double>(origin.x()), static_cast<double>(origin.y()),
                     static_cast<double>(delete_->width()), static_cast<double>(delete_->height())};
  };
  d.contextMenuForLayer = [this](std::uint64_t id) { return contextMenuForLayer(id); };
  list_->setDelegate(std::move(d));
  setMinimumSize(240, 200);
}

WexoDivuzLayersVM* WexoDivuzLayersPaletteView::layers() const { return static_cast<WexoDivuzLayersVM*>(model()); }

QMenu* WexoDivuzLayersPaletteView::contextMenuForLayer(std::uint64_t id) {
  WexoDivuzLayersVM* vm = layers();
  const WexoDivuzLayersVM::Row* found = vm ? vm->row(id) : nullptr;
  if (!found) return nullptr;
  const WexoDivuzLayersVM::Row row = *found;
  delete row_menu_;
  row_menu_ = new QMenu(this);
  const bool several = vm->selectedRows(id, true).size() > 1;
  auto add = [this, vm, id](const char* title, void (WexoDivuzLayersVM::*command)(std::uint64_t), bool enabled) {
    row_menu_->addAction(title, this, [vm, id, command] { (vm->*command)(id); })->setEnabled(enabled);
  };
  add("Blending Options\u2026", &WexoDivuzLayersVM::openLayerStyle, true);
  row_menu_->addSeparator();
  add("Duplicate Layer", &WexoDivuzLayersVM::duplicateLayer, true);
  add(several ? "Delete Layers" : "Delete Layer", &WexoDivuzLayersVM::deleteLayers, vm->rows().size() > 1);
  row_menu_->addSeparator();
  add("Group Layers", &WexoDivuzLayersVM::groupSelected, !row.isBackground);
  add("Ungroup Layers", &WexoDivuzLayersVM::ungroup, row.kind == 2);
  add(several ? "Merge Layers" : "Merge Down", &WexoDivuzLayersVM::mergeSelected, several || row.kind == 1);
  row_menu_->addSeparator();
  add("Add Layer Mask", &WexoDivuzLayersVM::addMask, !row.isBackground && !row.hasMask);
  add(row.clipToBelow ? "Release Clipping Mask" : "Create Clipping Mask", &WexoDivuzLayersVM::toggleClipping,
      !row.isBackground);
  row_menu_->addSeparator();
  QMenu* labels = row_menu_->addMenu("Label Color");
  for (const WexoLayerLabelColor& colour : WexoLayerLabelColor::all()) {
    const std::string name = colour.name;
    labels->addAction(QString::fromStdString(name), this, [vm, id, name] { vm->setLabelColor(name, id); });
  }
  return row_menu_;
}

void WexoDivuzLayersPaletteView::rebuild() {
  WexoDivuzLayersVM* vm = layers();
  std::shared_ptr<WexoDocManager> doc = vm ? vm->boundDoc() : nullptr;
  if (doc && doc->divuz_model && doc->divuz_model->hasDocument()) {
    if (!thumbs_ || !thumbs_->serves(doc->divuz_model)) thumbs_ = std::make_shared<WexoDivuzThumbnailSource>(doc->divuz_model);
    list_->setModel(thumbs_);
  }
  list_->setRowData(vm ? vm->listRowData() : std::vector<WexoDivuzLayersRowData>{});
  // The scroll area sizes its widget from the minimum: the rows' height.
  list_->setMinimumHeight(static_cast<int>(list_->contentHeight()));
  const std::optional<WexoDivuzLayersVM::Row> active = vm ? vm->activeRow() : std::nullopt;
  const bool editable = active && !active->isBackground;
  header_->setEnabled(editable);
  filling_ = true;
  blend_->reconfigure([&] {
    WexoBlendModePopup::Config config = blend_->viewModel().config();
    config.isGroup = active && active->kind == 2;
    return config;
  }());
  blend_->refresh();
  opacity_->setValue(active ? shown_percent(active->opacity) : 100);
  filling_ = false;
  fx_->setEnabled(editable);
  mask_->setEnabled(editable);
  group_->setEnabled(editable);
  new_->setEnabled(vm && vm->isDivuz());
  delete_->setEnabled(active && vm->rows().size() >= 2);
}

}  // namespace brenlow
