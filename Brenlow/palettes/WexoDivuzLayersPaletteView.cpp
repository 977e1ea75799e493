/*
 * Shows a raster window's layers as a list between a header with blend mode and opacity and a
 * footer of commands, and builds the menus that go with them. Edits travel from a widget or the
 * list's delegate to the layers model returned by layers(), which is looked up anew for each
 * event. rebuild() carries state the other way, from model to widgets, and mutes the opacity
 * handler meanwhile. Menu actions on layers keep a weak reference to their window and a layer id
 * instead of the model, so they do nothing once the window has closed.
 */
#include "Brenlow/palettes/WexoDivuzLayersPaletteView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/dialogs/WexoLayerStyleDialogView.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/ofx_plugin_menu_rows.h"
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/views/WexoDivuzLayersListView.h"
#include "Brenlow/palettes/palette_strip.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

// divuz_layers() is called for its effect alone, before divuz_layers_model() is read, so the two
// lines must keep this order. A null window gives a null model, which the handlers below test for.
std::shared_ptr<WexoRasterPaletteVM> layers_model_of(WexoWindowSession* doc) {
  if (!doc) return nullptr;
  doc->palettes().divuz_layers();
  return doc->palettes().divuz_layers_model();
}

// Converts 0 to 255 into a percentage, rounded to nearest in integers: doubling both sides of
// opacity * 100 / 255 lets 255 serve as the half. For 128, (25600 + 255) / 510 gives 50, and for
// 255, 51255 / 510 gives 100. 127 also gives 50, so the stored opacity cannot be recovered from
// the percentage.
int shown_percent(int opacity) { return (std::clamp(opacity, 0, 255) * 200 + 255) / 510; }

}  // namespace

WexoDivuzLayersPaletteView::~WexoDivuzLayersPaletteView() {
  // The pop-up outlives this part of the view and reports while it goes.
  WexoBlendModePopup::Config mode = blend_->viewModel().config();
  // Child widgets are deleted by the QWidget base destructor, after this class's own part has
  // ended. The selection and highlight callbacks capture this and call layers(), so they are
  // emptied while the object is still whole.
  mode.selection = {};
  mode.onHighlight = nullptr;
  blend_->viewModel().reconfigure(mode);
}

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
  // Both directions ask for the active row at the moment of the call, so the pop-up follows the
  // selection without new callbacks; with no active layer it reads as normal and a choice is
  // dropped.
  mode.selection = {[this]() -> std::string {
                      WexoDivuzLayersVM* vm = layers();
                      auto active = vm ? vm->activeRow() : std::nullopt;
                      return active ? active->blendKey : std::string("normal");
                    },
                    [this](std::string key) {
                      WexoDivuzLayersVM* vm = layers();
                      if (auto active = vm ? vm->activeRow() : std::nullopt) vm->setBlendKey(key, active->layerId);
                    }};
  // Highlighting goes to a preview call and not to setBlendKey, so running over the list leaves
  // the lasting choice to the selection setter. An empty key is passed on as it is.
  mode.onHighlight = [this](const std::optional<std::string>& key) {
    WexoDivuzLayersVM* vm = layers();
    if (auto active = vm ? vm->activeRow() : std::nullopt) vm->previewActiveLayerBlend(active->layerId, key);
  };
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
  // Without keyboard tracking valueChanged waits until typing is finished, so entering 45 sets 45
  // once rather than 4 and then 45.
  opacity_->setKeyboardTracking(false);
  top->addWidget(opacity_);
  column->addWidget(header_);
  QObject::connect(opacity_, &QSpinBox::valueChanged, this, [this](int percent) {
    // rebuild() sets the spin box too. Without this check, showing a layer would count as an edit
    // and write the rounded percentage over its exact opacity.
    if (filling_) return;
    WexoDivuzLayersVM* vm = layers();
    if (auto active = vm ? vm->activeRow() : std::nullopt) vm->setOpacityPercent(percent, active->layerId);
  });

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Created without a parent because setWidget hands ownership to the scroll area.
  list_ = new WexoDivuzLayersListView();
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);

  auto* footer = new QWidget(this);
  QHBoxLayout* row = paletteStrip(footer);
  row->setSpacing(4);
  row->addStretch(1);
  fx_ = footerButton(row, "format-text-italic", "fx",
                     "Edit the layer style (click opens the Layer Style dialog; the arrow lists the effects \u2014 "
                     "Bevel & Emboss, Stroke, Inner Shadow, Inner Glow, Satin, Color Overlay, Gradient Overlay, "
                     "Outer Glow, Drop Shadow, Corner Radius, Blending Options \u2014 or runs an OpenFX plug-in)",
                     "wexo.layers.fx");
  fx_->setText("fx");
  fx_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fx_->setFixedSize(34, 22);
  effects_menu_ = new QMenu(fx_);
  effects_menu_->setToolTipsVisible(true);
  fx_->setMenu(effects_menu_);
  fx_->setPopupMode(QToolButton::MenuButtonPopup);
  // The menu is filled as it opens, so its rows reflect the layer and plug-ins of that moment and
  // need no upkeep in rebuild().
  QObject::connect(effects_menu_, &QMenu::aboutToShow, this, [this] { fillEffectsMenu(); });
  mask_ = footerButton(row, "view-visible", "◑", "Add Layer Mask", "wexo.layers.mask");
  adjustment_ = footerButton(row, "configure", "◐", "New Adjustment Layer", "wexo.layers.adjustment");
  adjustment_menu_ = new QMenu(adjustment_);
  adjustment_menu_->setToolTipsVisible(true);
  adjustment_->setMenu(adjustment_menu_);
  // InstantPopup opens the menu on a press anywhere on the button, so unlike fx this button has no
  // clicked handler.
  adjustment_->setPopupMode(QToolButton::InstantPopup);
  QObject::connect(adjustment_menu_, &QMenu::aboutToShow, this, [this] { fillAdjustmentMenu(); });
  group_ = footerButton(row, "folder-new", "▤", "Group Layers", "wexo.layers.group");
  new_ = footerButton(row, "document-new", "+", "New Layer", "wexo.layers.new");
  delete_ = footerButton(row, "user-trash", "✕", "Delete Layer", "wexo.layers.delete");
  column->addWidget(footer);

  // Turns a model method taking a layer id into a click handler. Model and active row are looked
  // up on the click, so the handler stays valid when the palette moves to another window.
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
  // Wraps a call so that it gets the current model in front of the delegate's own arguments, and
  // does nothing when there is no model. Capturing the model pointer instead would tie the list to
  // whichever window was shown at construction.
  auto with_vm = [this](auto call) {
    return [this, call](auto... args) {
      if (WexoDivuzLayersVM* vm = layers()) call(*vm, args...);
    };
  };
  d.selectLayer = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id) { vm.selectOnly(id); });
  d.selectLayerExtend = with_vm([](WexoDivuzLayersVM& vm, std::uint64_t id, bool range, bool toggle) {
    // Range is tested first, so it wins when both flags are set.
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
    // The rectangle is computed on each call in the coordinates of the top-level window, so it
    // stays right after the palette is resized or moved within it.
    const QPoint origin = delete_->mapTo(window(), QPoint(0, 0));
    return PanelRect{static_cast<double>(origin.x()), static_cast<double>(origin.y()),
                     static_cast<double>(delete_->width()), static_cast<double>(delete_->height())};
  };
  d.contextMenuForLayer = [this](std::uint64_t id) { return contextMenuForLayer(id); };
  d.editAdjustmentForLayer = [this](std::uint64_t id) {
    WexoDivuzLayersVM* vm = layers();
    std::shared_ptr<WexoWindowSession> doc = vm ? vm->boundDoc() : nullptr;
    if (doc && doc->raster().divuz_model())
      doc->roads().raster_command_roads().adjustmentLayerCommands().editAdjustmentLayer(id);
  };
  list_->setDelegate(std::move(d));
  // The saved size is applied before any rows arrive, so the first rebuild() already measures the
  // content with it.
  list_->applyRowSizeClass(utilities::CRPrefUIObj::shared().settings().layers_row_size_value());
  setMinimumSize(240, 200);
}

// The cast is unchecked and holds because layers_model_of, given to the host in the constructor,
// supplies this type. A null model stays null, so callers must test the result.
WexoDivuzLayersVM* WexoDivuzLayersPaletteView::layers() const { return static_cast<WexoDivuzLayersVM*>(model()); }

// Builds the menu for the clicked layer, which need not be the active one. The view keeps
// ownership and deletes the previous menu on each successful lookup, so a caller must neither
// delete the result nor hold it past the next call. A layer that is no longer in the model gives
// null and leaves the earlier menu in place.
QMenu* WexoDivuzLayersPaletteView::contextMenuForLayer(std::uint64_t id) {
  WexoDivuzLayersVM* vm = layers();
  const WexoDivuzLayersVM::Row* found = vm ? vm->row(id) : nullptr;
  if (!found) return nullptr;
  const WexoDivuzLayersVM::Row row = *found;
  delete row_menu_;
  row_menu_ = new QMenu(this);
  std::shared_ptr<WexoWindowSession> doc = vm->boundDoc();
  const skiabridge::RasterSession* m = doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument()
                                           ? doc->raster().divuz_model().get()
                                           : nullptr;
  std::weak_ptr<WexoWindowSession> weak = doc;
  // weak is the window whose layers are shown and front the active one. Merge Visible and Flatten
  // Image act on front; the remaining rows act on weak.
  std::weak_ptr<WexoWindowSession> front = activeDoc();
  const bool several = vm->selectedRows(id, true).size() > 1;
  // True when the background is the document's one row; deleting and flattening are then disabled.
  const bool lone_background = vm->rows().size() < 2 && row.isBackground;
  const bool has_style = m && m->layers().hasLayerEffects(id);
  auto add = [this](const char* title, bool enabled, std::function<void()> run) {
    QAction* item = row_menu_->addAction(title);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, row_menu_, std::move(run));
  };
  // Each row looks its window up when it runs: the window may have closed.
  auto on_vm = [weak](void (WexoDivuzLayersVM::*command)(std::uint64_t), std::uint64_t layer) {
    return [weak, command, layer] {
      if (auto c = weak.lock()) (c->palettes().divuz_layers().*command)(layer);
    };
  };
  // Window commands that act on the active layer: the clicked one becomes it.
  auto on_clicked = [weak, id](std::function<void(WexoWindowSession&)> run) {
    return [weak, id, run] {
      auto c = weak.lock();
      if (!c || !c->raster().divuz_model()) return;
      // The selection is attempted and then checked. If layer 7 is active and 9 was clicked,
      // selectOnly(9) runs first, and the command follows only if 9 has become active; otherwise
      // it would hit layer 7.
      if (c->raster().divuz_model()->layers().activeLayerId() != id) c->palettes().divuz_layers().selectOnly(id);
      if (c->raster().divuz_model()->layers().activeLayerId() == id) run(*c);
    };
  };
  add("Duplicate Layer", true, on_vm(&WexoDivuzLayersVM::duplicateLayer, id));
  add("Duplicate All Layers", true, [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().duplicateAllLayers();
  });
  add(several ? "Delete Layers" : "Delete Layer", !lone_background, on_vm(&WexoDivuzLayersVM::deleteLayers, id));
  // m is non-null only when doc and its raster model are, so testing it first makes the longer
  // chain valid to follow.
  add("Delete Hidden Layers", m && doc->raster().divuz_model()->layers().canDeleteHiddenLayers(), [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().deleteHiddenLayers();
  });
  add("Select All Layers", vm->hasNonBackgroundLayer(), [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().selectAllLayers();
  });
  row_menu_->addSeparator();
  add("Layer Properties\u2026", true, [weak, id] {
    if (auto c = weak.lock()) c->roads().layer_roads().layerCommands().showLayerProperties(id);
  });
  add("Replace Image\u2026", vm->isSmartObject(id),
      on_clicked([](WexoWindowSession& c) { c.roads().layer_roads().layerCommands().replaceContents(); }));
  row_menu_->addSeparator();
  add(several ? "Merge Layers" : "Merge Down", several || vm->canMergeDown(id),
      on_vm(&WexoDivuzLayersVM::mergeSelected, id));
  add("Merge Visible", m && m->visibleLayerCount() > 1, [front] {
    if (auto c = front.lock(); c && c->raster().divuz_model()) c->roads().layer_roads().layerCommands().mergeVisible();
  });
  add("Flatten Image", !lone_background, [front] {
    if (auto c = front.lock(); c && c->raster().divuz_model()) c->roads().layer_roads().layerCommands().flatten();
  });
  // Kind 2 is a group, as in rebuild(), so it offers Ungroup in place of Group.
  if (row.kind == 2)
    add("Ungroup Layers", true, on_vm(&WexoDivuzLayersVM::ungroup, id));
  else
    add("Group Layers", !row.isBackground, on_vm(&WexoDivuzLayersVM::groupSelected, id));
  add(row.clipToBelow ? "Release Clipping Mask" : "Create Clipping Mask", !row.isBackground,
      on_vm(&WexoDivuzLayersVM::toggleClipping, id));
  row_menu_->addSeparator();
  add("Copy Layer Style", has_style, [weak, id] {
    if (auto c = weak.lock()) c->roads().layer_roads().layerStyleCommands().copyLayerStyleOf(id);
  });
  add("Paste Layer Style", WexoLayerStyleCommands::hasLayerStyleClipboard(), [weak, id] {
    if (auto c = weak.lock()) c->roads().layer_roads().layerStyleCommands().pasteLayerStyleOf(id);
  });
  add("Clear Layer Style", has_style, [weak, id] {
    if (auto c = weak.lock()) c->roads().layer_roads().layerStyleCommands().clearLayerStyleOf(id);
  });
  row_menu_->addSeparator();
  if (row.kind == 1)
    add(row.isBackground ? "Layer From Background" : "Background From Layer", true,
        on_clicked([](WexoWindowSession& c) { c.roads().layer_roads().layerCommands().toggleBackground(); }));
  if (!row.isBackground) add("Add Layer Mask (Reveal All)", true, on_vm(&WexoDivuzLayersVM::addMask, id));
  row_menu_->addSeparator();
  add("New Depth Map\u2026", m != nullptr, on_clicked([](WexoWindowSession& c) {
        // The Alt state is read when the row is triggered, not when the menu opens.
        c.roads().raster_command_roads().depthMapCommand().x_ai_depth_map(QGuiApplication::queryKeyboardModifiers() &
                                                                          Qt::AltModifier);
      }));
  row_menu_->addSeparator();
  QMenu* labels = row_menu_->addMenu("Label Color");
  for (const WexoLayerLabelColor& colour : WexoLayerLabelColor::all()) {
    const std::string name = colour.name;
    labels->addAction(QString::fromStdString(name), this, [weak, id, name] {
      if (auto c = weak.lock()) c->palettes().divuz_layers().setLabelColor(name, id);
    });
  }
  return row_menu_;
}

namespace {

// The installed OpenFX plug-ins as the effects and adjustment menus end:
// a submenu of them, or the line that says why there is none.
void add_ofx_part(QMenu& menu, const std::shared_ptr<WexoWindowSession>& window) {
  const WexoOFXMenuPlugins& listed = WexoOFXMenuPlugins::shared();
  // A null list means the search is still running and an empty one that it found nothing; either
  // way the part ends in a single disabled line.
  if (!listed.plugins() || listed.plugins()->empty()) {
    menu.addAction(listed.plugins() ? "No OpenFX Plug-ins Installed" : "Looking for OpenFX Plug-ins\u2026")
        ->setEnabled(false);
    return;
  }
  std::vector<OFXPluginMenuRow> rows;
  const OFXPluginMenuLayout layout = ofx_plugin_menu_layout(*listed.plugins(), listed.editable());
  rows = layout.ungrouped;
  // Group headings are dropped: ungrouped rows come first, then those of the groups, and the whole
  // is sorted by title without regard to case. The sort is stable, so equal titles keep the
  // layout's order.
  for (const OFXPluginMenuGroup& group : layout.groups) rows.insert(rows.end(), group.rows.begin(), group.rows.end());
  std::stable_sort(rows.begin(), rows.end(), [](const OFXPluginMenuRow& a, const OFXPluginMenuRow& b) {
    return QString::localeAwareCompare(QString::fromStdString(a.title).toLower(),
                                       QString::fromStdString(b.title).toLower()) < 0;
  });
  QMenu* sub = menu.addMenu("Plug-ins");
  sub->setToolTipsVisible(true);
  std::weak_ptr<WexoWindowSession> weak = window;
  for (const OFXPluginMenuRow& plugin : rows) {
    QAction* item = sub->addAction(QString::fromStdString(plugin.title));
    item->setData(QString::fromStdString(plugin.identifier));
    item->setToolTip(QString::fromStdString(plugin.tooltip));
    // Enabling is decided as the menu is filled; with no window the plug-ins are listed but
    // disabled.
    item->setEnabled(window && window->roads().filter_roads().ofxCommands().canRunPlugin(plugin.identifier));
    const std::string identifier = plugin.identifier;
    QObject::connect(item, &QAction::triggered, item, [weak, identifier] {
      if (auto c = weak.lock()) c->roads().filter_roads().ofxCommands().runPlugin(identifier);
    });
  }
}

}  // namespace

void WexoDivuzLayersPaletteView::fillEffectsMenu() {
  // clear() deletes the actions the menu owns and their connections go with them, so opening the
  // menu again does not stack up old handlers.
  effects_menu_->clear();
  WexoDivuzLayersVM* vm = layers();
  const std::optional<WexoDivuzLayersVM::Row> active = vm ? vm->activeRow() : std::nullopt;
  std::weak_ptr<WexoWindowSession> weak = vm ? vm->doc : std::weak_ptr<WexoWindowSession>();
  // The id is fixed when the menu opens, so a command applies to the layer that was active then.
  // The style rows stay enabled without an active layer, and the id != 0 tests make them do
  // nothing.
  const std::uint64_t id = active ? active->layerId : 0;
  QObject::connect(effects_menu_->addAction("Blending Options\u2026"), &QAction::triggered, effects_menu_, [weak, id] {
    if (auto c = weak.lock(); c && id != 0) c->roads().layer_roads().layerCommands().showBlendingOptions(id);
  });
  effects_menu_->addSeparator();
  using Section = WexoLayerStyleDialogView::Section;
  static const std::pair<const char*, Section> kSections[] = {
      {"Bevel & Emboss\u2026", Section::bevel},           {"Stroke\u2026", Section::stroke},
      {"Inner Shadow\u2026", Section::innerShadow},       {"Inner Glow\u2026", Section::innerGlow},
      {"Satin\u2026", Section::satin},                    {"Color Overlay\u2026", Section::colorOverlay},
      {"Gradient Overlay\u2026", Section::gradientOverlay}, {"Outer Glow\u2026", Section::outerGlow},
      {"Drop Shadow\u2026", Section::dropShadow},         {"Corner Radius\u2026", Section::cornerRadius},
  };
  for (const auto& [title, section] : kSections) {
    // Before C++20 a lambda cannot capture a structured binding, hence the named copy.
    const Section chosen = section;
    QObject::connect(effects_menu_->addAction(title), &QAction::triggered, effects_menu_, [weak, id, chosen] {
      if (auto c = weak.lock(); c && id != 0)
        c->roads().layer_roads().layerStyleCommands().showLayerStyle(id, chosen, true);
    });
  }
  effects_menu_->addSeparator();
  add_ofx_part(*effects_menu_, weak.lock());
}

void WexoDivuzLayersPaletteView::fillAdjustmentMenu() {
  adjustment_menu_->clear();
  // Uses the active window rather than the model's bound one, so this menu does not need a layers
  // model.
  std::shared_ptr<WexoWindowSession> window = activeDoc();
  std::weak_ptr<WexoWindowSession> weakWindow = window;
  // -1 means no open document. It fails the test for mode 3, which disables HSL Curves and Color
  // Wheels, and is handed to offersKind for the other kinds.
  const int mode = window && window->raster().divuz_model() && window->raster().divuz_model()->hasDocument()
                       ? window->raster().divuz_model()->mode()
                       : -1;
  // The New Adjustment Layer rows, enabled where their road is built.
  static constexpr std::pair<const char*, const char*> kKinds[] = {
      {"adj-levels", "Levels\u2026"},
      {"adj-curves", "Curves\u2026"},
      {"adj-hue-saturation", "Hue/Saturation\u2026"},
      {"adj-hsl-curves", "HSL Curves\u2026"},
      {"adj-color-wheels", "Color Wheels\u2026"},
      {"adj-invert", "Invert"},
      {"adj-brightness-contrast", "Brightness/Contrast\u2026"},
      {"adj-color-balance", "Color Balance\u2026"},
      {"adj-selective-color", "Selective Color\u2026"},
  };
  for (const auto& [kind, title] : kKinds) {
    QAction* action = adjustment_menu_->addAction(title);
    const std::string chosen = kind;
    // HSL Curves layers are made by their palette.
    const bool hsl = chosen == "adj-hsl-curves";
    const bool wheels = chosen == "adj-color-wheels";
    // The condition groups as (hsl || wheels) before the question mark, so the two kinds opened
    // through a palette need mode 3 and the others ask offersKind.
    action->setEnabled(hsl || wheels ? mode == 3 : WexoAdjustmentLayerCommands::offersKind(kind, mode));
    QObject::connect(action, &QAction::triggered, action, [weakWindow, chosen, hsl, wheels] {
      if (auto c = weakWindow.lock()) {
        if (hsl)
          c->palettes().new_hsl_curves_layer();
        else if (wheels)
          c->palettes().show_color_wheels(true);
        else
          c->roads().raster_command_roads().adjustmentLayerCommands().newAdjustmentLayer(chosen);
      }
    });
  }
  adjustment_menu_->addSeparator();
  QAction* raw = adjustment_menu_->addAction("Camera Raw\u2026");
  if (WexoCameraRawWindowController::isAvailable()) {
    std::weak_ptr<WexoWindowSession> weak = window;
    // The row needs both the module in this build and a window; a window that closes later is
    // caught by the weak reference.
    raw->setEnabled(window != nullptr);
    QObject::connect(raw, &QAction::triggered, raw, [weak] {
      if (auto c = weak.lock()) c->roads().camera_raw_filter().run(true);
    });
  } else {
    raw->setEnabled(false);
    raw->setToolTip("The Camera Raw module is not compiled into this build.");
  }
  add_ofx_part(*adjustment_menu_, window);
}

// An unchanged size returns early. Otherwise the list adopts it, the preference that the
// constructor reads is updated, and rebuild() runs last because the list's content height has to
// be measured again.
void WexoDivuzLayersPaletteView::setRowSize(std::int64_t size) {
  if (size == WexoDivuzLayersListView::rowSizeClass()) return;
  list_->applyRowSizeClass(size);
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  if (prefs.settings().layers_row_size != size) {
    // The settings are replaced as a whole, so the change is made on a copy to carry the other
    // fields over.
    utilities::CRSettings next = prefs.settings();
    next.layers_row_size = size;
    prefs.set_settings(std::move(next));
  }
  rebuild();
}

// Appends the palette's rows to a menu the caller owns. The layer rows act on the active layer,
// unlike contextMenuForLayer, which takes the clicked one. Handlers are bound to the menu's
// lifetime and find their windows again when they run.
void WexoDivuzLayersPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoDivuzLayersVM* vm = layers();
  const std::optional<WexoDivuzLayersVM::Row> active = vm ? vm->activeRow() : std::nullopt;
  std::shared_ptr<WexoWindowSession> doc = vm ? vm->boundDoc() : nullptr;
  const skiabridge::RasterSession* m = doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument()
                                           ? doc->raster().divuz_model().get()
                                           : nullptr;
  std::weak_ptr<WexoWindowSession> weak = doc;
  std::weak_ptr<WexoWindowSession> front = activeDoc();
  const std::uint64_t id = active ? active->layerId : 0;
  const bool multiple = vm && vm->hasMultipleSelection();
  auto add = [&menu](const char* title, bool enabled, std::function<void()> run) {
    QAction* item = menu.addAction(title);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, &menu, std::move(run));
  };
  // The model of the window the palette shows, looked up when the row runs.
  auto on_vm = [weak](void (WexoDivuzLayersVM::*command)(std::uint64_t), std::uint64_t layer) {
    return [weak, command, layer] {
      // layer is 0 when the menu was opened without an active layer; that must not reach the model
      // as an id.
      if (auto c = weak.lock(); c && layer != 0) (c->palettes().divuz_layers().*command)(layer);
    };
  };
  add("New Layer\u2026", true, [front] {
    if (auto c = front.lock(); c && c->raster().divuz_model())
      c->roads().layer_roads().layerCommands().showNewLayerDialog();
  });
  add("Duplicate Layer", active.has_value(), on_vm(&WexoDivuzLayersVM::duplicateLayer, id));
  add("Duplicate All Layers", vm && !vm->rows().empty(), [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().duplicateAllLayers();
  });
  add(multiple ? "Delete Layers" : "Delete Layer", active.has_value(), on_vm(&WexoDivuzLayersVM::deleteLayers, id));
  add("Delete Hidden Layers", m && doc->raster().divuz_model()->layers().canDeleteHiddenLayers(), [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().deleteHiddenLayers();
  });
  add("Select All Layers", vm && vm->hasNonBackgroundLayer(), [weak] {
    if (auto c = weak.lock()) c->palettes().divuz_layers().selectAllLayers();
  });
  menu.addSeparator();
  add("Layer Properties\u2026", active.has_value(), [weak, id] {
    if (auto c = weak.lock(); c && id != 0) c->roads().layer_roads().layerCommands().showLayerProperties(id);
  });
  add("Replace Image\u2026", active && vm->isSmartObject(id), [weak, id] {
    if (auto c = weak.lock();
        c && c->raster().divuz_model() && c->raster().divuz_model()->layers().activeLayerId() == id)
      c->roads().layer_roads().layerCommands().replaceContents();
  });
  menu.addSeparator();
  add(multiple ? "Merge Layers" : "Merge Down",
      active && (vm->selectedRows(id, true).size() >= 2 || vm->canMergeDown(id)),
      on_vm(&WexoDivuzLayersVM::mergeSelected, id));
  add("Merge Visible", true, [front] {
    if (auto c = front.lock(); c && c->raster().divuz_model()) c->roads().layer_roads().layerCommands().mergeVisible();
  });
  add("Flatten Image", true, [front] {
    if (auto c = front.lock(); c && c->raster().divuz_model()) c->roads().layer_roads().layerCommands().flatten();
  });
  menu.addSeparator();
  add("New Depth Map\u2026", m != nullptr, [weak] {
    if (auto c = weak.lock(); c && c->raster().divuz_model())
      c->roads().raster_command_roads().depthMapCommand().x_ai_depth_map(QGuiApplication::queryKeyboardModifiers() &
                                                                         Qt::AltModifier);
  });
  menu.addSeparator();
  const std::int64_t current = WexoDivuzLayersListView::rowSizeClass();
  static const char* const kSizes[] = {"Small Thumbnails", "Medium Thumbnails", "Large Thumbnails"};
  for (std::int64_t size = 0; size < 3; ++size) {
    QAction* item = menu.addAction(kSizes[size]);
    item->setObjectName(QString("wexo.layers.rowsize.%1").arg(size));
    item->setCheckable(true);
    // size is both the index into kSizes and the stored class, so a current size of 1 ticks Medium
    // Thumbnails.
    item->setChecked(size == current);
    // The menu belongs to the caller and may outlive the palette. QPointer turns null when the
    // palette is destroyed, which the handler tests before calling setRowSize.
    QPointer<WexoDivuzLayersPaletteView> self(this);
    QObject::connect(item, &QAction::triggered, &menu, [self, size] {
      if (self) self->setRowSize(size);
    });
  }
}

void WexoDivuzLayersPaletteView::rebuild() {
  WexoDivuzLayersVM* vm = layers();
  std::shared_ptr<WexoWindowSession> doc = vm ? vm->boundDoc() : nullptr;
  if (doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument()) {
    // The thumbnail source is kept for as long as it serves the same raster model, so an ordinary
    // refresh does not make a new one.
    if (!thumbs_ || !thumbs_->serves(doc->raster().divuz_model()))
      thumbs_ = std::make_shared<WexoDivuzThumbnailSource>(doc->raster().divuz_model());
    list_->setModel(thumbs_);
  }
  list_->setRowData(vm ? vm->listRowData() : std::vector<WexoDivuzLayersRowData>{});
  // The scroll area sizes its widget from the minimum: the rows' height.
  list_->setMinimumHeight(static_cast<int>(list_->contentHeight()));
  const std::optional<WexoDivuzLayersVM::Row> active = vm ? vm->activeRow() : std::nullopt;
  // A background row counts as not editable: header, fx, mask and group are disabled for it,
  // though it can still be deleted when another row exists.
  const bool editable = active && !active->isBackground;
  header_->setEnabled(editable);
  filling_ = true;
  // Starting from the current config keeps the selection and highlight callbacks; only the group
  // flag changes. Building a fresh one would drop them.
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
  // Two rows are required, so the button is off for a document's only layer.
  delete_->setEnabled(active && vm->rows().size() >= 2);
}

}  // namespace brenlow
