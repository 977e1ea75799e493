/*
 * Connects a window's layer, style, mask, edit and smart object commands to its dialogs, palettes
 * and documents. Each command object is built on first use from a table of hooks and then kept, so
 * later calls get the same instance and its state. Hooks that need the window hold it weakly and
 * lock it when called, with a harmless answer if it has gone. menuCommands() builds the table of
 * menu rows, each a perform and a validate function that find their window from the widget, so the
 * table itself is tied to no window. rasterizeVectorDocument() is the path for vector windows.
 */
#include "Brenlow/doc-manager/WexoLayerRoads.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoSmartObjectEditor.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/document_imports.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/layers/WexoBlendingOptionsDialogWidget.h"
#include "Brenlow/dialogs/layers/WexoLayerPropertiesDialogWidget.h"
#include "Brenlow/dialogs/layers/WexoLayerStyleDialogWidget.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/road_hooks.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-controller/WexoEditCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMaskCommands.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/WexoMenuGate.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "platform/main_queue.h"
#include "vector-engine/commands/guides.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

// Runs the panel modally and returns the first selected path. Cancelling and accepting with
// nothing selected both give an empty result, so callers have a single case to handle for "no
// file".
std::optional<std::filesystem::path> run_file_panel(QFileDialog& panel) {
  panel.setOption(QFileDialog::DontUseNativeDialog);
  if (WexoModalDialogSession::run(panel) != QDialog::Accepted) return std::nullopt;
  const QStringList files = panel.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return std::filesystem::path(files.front().toStdString());
}

}  // namespace

WexoLayerRoads::WexoLayerRoads(WexoWindowSession& manager) : manager_(manager) {}

WexoLayerRoads::~WexoLayerRoads() = default;

WexoSmartObjectEditor& WexoLayerRoads::smartObjectEditor() {
  if (smartObjectEditor_) return *smartObjectEditor_;
  // The editor is owned by this object and keeps its hooks, so a strong pointer in a hook would
  // make the session hold itself alive. The weak pointer avoids that cycle, and the same pattern
  // is used for the other command objects below.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoSmartObjectEditor::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  hooks.openInKorvi = [](const std::filesystem::path& file) {
    WexoNewDocumentController* documents = WexoNewDocumentController::shared();
    if (!documents) return false;
    // The true returned next means only that the request was handed on. No completion is passed,
    // so a later failure to open the file does not come back through this hook.
    documents->openDocumentWithContentsOfURL(file, true, nullptr);
    return true;
  };
  hooks.openWithDefault = [](const std::filesystem::path& file) { return open_with_desktop_handler(file); };
  hooks.reveal = [](const std::filesystem::path& file) { show_in_file_manager(file); };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  smartObjectEditor_ = std::make_unique<WexoSmartObjectEditor>(std::move(hooks));
  return *smartObjectEditor_;
}

void WexoLayerRoads::stopEditing() {
  // Tests the pointer rather than calling smartObjectEditor(), which would build an editor just to
  // stop it.
  if (smartObjectEditor_) smartObjectEditor_->stopAll();
}

WexoLayerMenuCommands& WexoLayerRoads::layerCommands() {
  if (layerCommands_) return *layerCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoLayerMenuCommands::Hooks hooks;
  // The frame hooks come from the raster command roads, as they do for the style, mask and edit
  // commands, so these command objects all work through the same frame. They are taken once, when
  // the object is built.
  hooks.frame = manager_.roads().raster_command_roads().frame().hooks();
  hooks.backgroundRGB = [weak] { return background_rgb_of(weak); };
  hooks.targets = [weak](std::uint64_t active, bool allowBackground) -> std::vector<std::uint64_t> {
    auto self = weak.lock();
    // Without a window there is no palette selection to ask for, so the command falls back to the
    // active layer alone.
    if (!self) return {active};
    return self->palettes().divuz_layers().selectedRows(active, allowBackground);
  };
  hooks.confirm = [](const std::string& message, const std::string& informative) {
    // The message serves as both window title and main text, and the informative text goes below
    // it.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Only the OK button counts as consent. Cancel, Escape or closing the box leaves a different
    // clicked button, or none, and so gives false. OK is also the default, so Return confirms.
    return box.clickedButton() == ok;
  };
  hooks.presentLayerProperties = [weak](std::shared_ptr<WexoLayerPropertiesDialog> dialog) {
    // The title is copied in its own statement because the dialog pointer is moved into the widget
    // on the next line. Reading it within that call would depend on the order in which the
    // arguments are evaluated.
    const std::string title = dialog->title;
    return present_floating_dialog(weak, new WexoLayerPropertiesDialogWidget(std::move(dialog)), title, nullptr);
  };
  hooks.presentBlendingOptions = [weak](std::shared_ptr<WexoBlendingOptionsDialog> dialog,
                                        std::function<void()> closed) {
    return present_floating_dialog(weak, new WexoBlendingOptionsDialogWidget(std::move(dialog)), "Blending Options",
                                   std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  hooks.layerNotChanged = [weak](const std::string& operation, const std::string& message) {
    if (auto self = weak.lock()) self->roads().raster_command_roads().showLayerNotChangedAlert(operation, message);
  };
  hooks.showError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.chooseReplacement = [](const std::filesystem::path& folder, const std::string& message) {
    // The panel starts in the given folder and uses the message as its title. The first filter
    // lists the usual image and document types, and the second lets the user reach a file with
    // another extension.
    QFileDialog panel(nullptr, QString::fromStdString(message), QString::fromStdString(folder.string()),
                      "Images and documents (*.tif *.tiff *.png *.jpg *.jpeg *.heic *.heif *.gif *.bmp *.webp "
                      "*.svg *.pdf *.ai *.eps);;All files (*)");
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    return run_file_panel(panel);
  };
  hooks.chooseExportLocation = [](const std::string& name, const std::string& message) {
    QFileDialog panel(nullptr, QString::fromStdString(message));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet, which an export normally needs. The suggested
    // name is filled in beforehand, and cancelling gives no path.
    panel.setFileMode(QFileDialog::AnyFile);
    panel.selectFile(QString::fromStdString(name));
    return run_file_panel(panel);
  };
  hooks.documentFile = [weak]() -> std::optional<std::filesystem::path> {
    auto self = weak.lock();
    // A closed window, a session without a document and a document with an empty file path all
    // give the same empty answer, so the caller need not tell them apart. The tests run from left
    // to right, each guarding the pointer that the next one uses.
    if (!self || !self->document().xdoc() || self->document().xdoc()->fileURL().empty()) return std::nullopt;
    return self->document().xdoc()->fileURL();
  };
  hooks.documentChanged = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_document_did_change();
  };
  layerCommands_ = std::make_shared<WexoLayerMenuCommands>(std::move(hooks));
  return *layerCommands_;
}

WexoLayerStyleCommands& WexoLayerRoads::layerStyleCommands() {
  if (layerStyleCommands_) return *layerStyleCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoLayerStyleCommands::Hooks hooks;
  hooks.frame = manager_.roads().raster_command_roads().frame().hooks();
  hooks.frontDialog = [weak] {
    auto self = weak.lock();
    // A dialog can still be held after it has closed, so didClose() is asked as well as the
    // pointer. False tells the style commands that no open dialog was found.
    if (!self || !self->dialogs().aux_dialog() || self->dialogs().aux_dialog()->didClose()) return false;
    self->dialogs().present_aux_dialog(nullptr, "", nullptr);
    return true;
  };
  hooks.present = [weak](std::shared_ptr<WexoLayerStyleDialogView> dialog, std::function<void()> closed) {
    present_floating_dialog(weak, new WexoLayerStyleDialogWidget(std::move(dialog)), "Layer Style", std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  hooks.foregroundHex = [weak] {
    auto self = weak.lock();
    // Reads the fill colour of the info panel at the time of the call, so a later change of colour
    // is seen without rebuilding the commands. An empty string stands for a window that has gone.
    return self ? std::string(self->palettes().svg_info_panel_sui_vm()->fillHex.get()) : std::string();
  };
  layerStyleCommands_ = std::make_shared<WexoLayerStyleCommands>(std::move(hooks));
  return *layerStyleCommands_;
}

WexoLayerMaskCommands& WexoLayerRoads::layerMaskCommands() {
  if (layerMaskCommands_) return *layerMaskCommands_;
  // Built like the other command objects, with a small hook table: a changed vector mask is
  // reported to the raster side of the window as a document change.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoLayerMaskCommands::Hooks hooks;
  hooks.frame = manager_.roads().raster_command_roads().frame().hooks();
  hooks.vectorMaskChanged = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_document_did_change();
  };
  layerMaskCommands_ = std::make_unique<WexoLayerMaskCommands>(std::move(hooks));
  return *layerMaskCommands_;
}

WexoEditCommands& WexoLayerRoads::editCommands() {
  if (editCommands_) return *editCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoEditCommands::Hooks hooks;
  hooks.frame = manager_.roads().raster_command_roads().frame().hooks();
  hooks.backgroundRGB = [weak] { return background_rgb_of(weak); };
  hooks.visibleImageRect = [weak] {
    skiabridge::WexoDivuzRect target;
    // Copies the four values in their given order. When no visible rectangle can be had, the
    // default-constructed one is returned, so the edit commands receive a value in either case.
    if (const auto rect = visible_image_rect_of(weak)) target = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
    return target;
  };
  hooks.placeClipboardArtwork = [weak](skiabridge::RasterSession& model, int mode) {
    auto self = weak.lock();
    if (!self) return false;
    WexoPlaceRoads& place = self->roads().place_roads();
    // SVG artwork is tried first. The TIFF file is tried only if the SVG attempt returns false, so
    // one paste places at most one of them, and the clipboard's SVG wins when both are present.
    return place.placeClipboardSVG(model, mode) || place.placeClipboardTIFFFile(model, mode);
  };
  hooks.pasteboardHasTIFFFile = [] { return WexoPlaceRoads::pasteboardTIFFFileURL().has_value(); };
  hooks.clearToBackground = [weak] {
    // Goes through the fill commands of the raster command roads instead of making a second set
    // here, so Edit and the fill rows share one implementation. fillWithColor below does the same.
    if (auto self = weak.lock()) self->roads().raster_command_roads().fillCommands().clearToBackground();
  };
  hooks.fillWithColor = [weak](int kind, bool preserve) {
    if (auto self = weak.lock()) self->roads().raster_command_roads().fillCommands().fillWithColor(kind, preserve);
  };
  editCommands_ = std::make_shared<WexoEditCommands>(std::move(hooks));
  return *editCommands_;
}

void WexoLayerRoads::rasterizeVectorDocument() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The work is put off to the main queue, so it starts after the menu action has returned. The
  // window may close in between, which is why only a weak pointer is captured and not this object.
  platform::main_queue_post([weak] {
    std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    if (!self->has_vector_document()) {
      WexoErrorWindow::report("Rasterize: there is no artwork to rasterize.");
      return;
    }
    const std::optional<std::string> svg = self->vector().native_engine().js_get_svg_string_a();
    // A missing string and an empty one are both treated as no artwork, with the same message as
    // for a window that has no vector document.
    if (!svg || svg->empty()) {
      WexoErrorWindow::report("Rasterize: there is no artwork to rasterize.");
      return;
    }
    // The guides layer is taken out of the SVG before rendering, otherwise the guides would be
    // painted into the pixels of the new document.
    const std::optional<skiabridge::WexoSkiaExport::Bytes> png = skiabridge::WexoSkiaExport::pngDataForSVG(
        svgscene::strip_guides_layer(*svg), 72, self->document().vector_base_dir());
    if (!png || png->empty()) {
      WexoErrorWindow::report("Rasterize: could not render this document.");
      return;
    }
    // The PNG goes through the import path as bytes plus a base name and a type, so the result is
    // a new document and the vector document is left as it was.
    rasterizeImportIntoNewDocument(std::string(png->begin(), png->end()), self->document().document_base_name(), "png");
  });
}

// Builds the table from action name to a perform and a validate function. The small predicates
// defined on the way are captured by value, because the table outlives this call and a reference
// to a local would dangle.
WexoMenuRowCommands WexoLayerRoads::menuCommands() {
  WexoMenuRowCommands t;
  const auto raster = raster_controller;
  // The Layer menu and Blending Options of raster windows: each row is
  // enabled when the engine would take its command.
  using LayerCan = std::function<bool(skiabridge::RasterSession&)>;
  // Makes a row from a command without arguments and an optional extra condition. Rows whose
  // command needs arguments supply their own perform function, pass nullptr as the command and
  // take only the validate half. The perform half of such a row must not be used, as it would call
  // through a null member pointer.
  const auto layer_row = [raster](void (WexoLayerMenuCommands::*command)(), LayerCan can) {
    return WexoMenuRowCommand{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = raster(w))
                                  (c->roads().layer_roads().layerCommands().*command)();
                              },
                              [raster, can](const auto&, QWidget* w) {
                                WexoWindowSession* c = raster(w);
                                // While a placed smart object is still pending, each row gated
                                // here is disabled, whatever its own condition says. An empty
                                // condition means nothing more is asked. The window is tested
                                // first, because the rest is read through it.
                                return c && c->raster().divuz_model()->smartObjects().pendingPlacedSmartObject() == 0 &&
                                       (!can || can(*c->raster().divuz_model()));
                              }};
  };
  const LayerCan layered_mode = [](skiabridge::RasterSession& m) {
    // Refuses modes 0, 2 and 6 and accepts all others. Rows that add or rearrange layers use it
    // alone or together with the active layer test.
    return m.mode() != 0 && m.mode() != 2 && m.mode() != 6;
  };
  // Layer id 0 stands for no active layer.
  const LayerCan active = [](skiabridge::RasterSession& m) { return m.layers().activeLayerId() != 0; };
  const LayerCan active_layered = [layered_mode](skiabridge::RasterSession& m) {
    return m.layers().activeLayerId() != 0 && layered_mode(m);
  };
  t["x_layer_new"] = layer_row(&WexoLayerMenuCommands::showNewLayerDialog, layered_mode);
  t["x_layer_group_new"] = layer_row(&WexoLayerMenuCommands::newGroup, layered_mode);
  t["x_layer_background_toggle"] = layer_row(&WexoLayerMenuCommands::toggleBackground, active_layered);
  t["x_layer_via_copy"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                             // Copy and cut share one method and differ only in the flag, true
                             // meaning cut. Because of that argument they cannot use layer_row()
                             // for the perform half, but they keep its gate.
                             if (WexoWindowSession* c = raster(w))
                               c->roads().layer_roads().layerCommands().layerViaCopy(false);
                           },
                           layer_row(nullptr, active_layered).validate};
  t["x_layer_via_cut"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoWindowSession* c = raster(w))
                              c->roads().layer_roads().layerCommands().layerViaCopy(true);
                          },
                          layer_row(nullptr, active_layered).validate};
  t["x_layer_duplicate"] = layer_row(&WexoLayerMenuCommands::duplicate, active_layered);
  t["x_layer_delete"] = layer_row(&WexoLayerMenuCommands::deleteLayers, [](skiabridge::RasterSession& m) {
    // The last root layer cannot go; a layer inside a group can.
    photodoc::DivuzDocument* d = m.divuzDocument();
    // With a single root group holding two layers, the count of roots is 1, but parent_of() finds
    // the group for either child, so a child can be deleted while the group itself cannot.
    return m.layers().activeLayerId() != 0 &&
           (d->layers.roots.size() > 1 || d->layers.parent_of(m.layers().activeLayerId()) != nullptr);
  });
  t["x_layer_delete_hidden"] = layer_row(&WexoLayerMenuCommands::deleteHidden, [](skiabridge::RasterSession& m) {
    return m.layers().canDeleteHiddenLayers();
  });
  t["x_layer_properties"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                               // The layer id is read when the row is chosen, not when the table
                               // is built, so the dialog opens for the layer that is active at
                               // that moment.
                               if (WexoWindowSession* c = raster(w))
                                 c->roads().layer_roads().layerCommands().showLayerProperties(
                                     c->raster().divuz_model()->layers().activeLayerId());
                             },
                             layer_row(nullptr, active).validate};
  // Whatever the action name suggests, this row opens Blending Options for the active layer. The
  // string is the key the menu looks up, so it has to match the menu's entry.
  t["x_paste_controls"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                             if (WexoWindowSession* c = raster(w))
                               c->roads().layer_roads().layerCommands().showBlendingOptions(
                                   c->raster().divuz_model()->layers().activeLayerId());
                           },
                           layer_row(nullptr, active).validate};
  // Layer Style, its clipboard and the two mask submenus; the rows' gates
  // say when each applies.
  t["x_layer_style"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                          // Opens the dialog at the drop shadow section. The gate asks only for an
                          // active layer and does not look at the colour mode, unlike the rows
                          // gated by active_layered.
                          if (WexoWindowSession* c = raster(w))
                            c->roads().layer_roads().layerStyleCommands().showLayerStyle(
                                c->raster().divuz_model()->layers().activeLayerId(),
                                WexoLayerStyleDialogView::Section::dropShadow, false);
                        },
                        layer_row(nullptr, active).validate};
  // The three style clipboard rows differ only in the method they call. The first entry spells out
  // std::pair to fix the element type, and the other two convert to it.
  for (const auto& [action, command] :
       {std::pair{"x_layer_style_copy", &WexoLayerStyleCommands::copyLayerStyle},
        {"x_layer_style_paste", &WexoLayerStyleCommands::pasteLayerStyle},
        {"x_layer_style_clear", &WexoLayerStyleCommands::clearLayerStyle}}) {
    // A plain local copy for the lambda to capture by value, in place of the structured binding,
    // which refers to an element of the loop's temporary list.
    const auto run = command;
    t[action] = {[raster, run](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = raster(w)) (c->roads().layer_roads().layerStyleCommands().*run)();
                 },
                 layer_row(nullptr, active).validate};
  }
  // One action serves the whole submenu, and row_id tells layerMask() which of its rows was
  // chosen. The vector mask submenu below works the same way.
  t["x_layer_mask:"] = {[raster](WexoMenuBuilder&, const auto& item, QWidget* w) {
                          if (WexoWindowSession* c = raster(w))
                            c->roads().layer_roads().layerMaskCommands().layerMask(item.row_id);
                        },
                        layer_row(nullptr, active).validate};
  t["x_layer_vmask:"] = {[raster](WexoMenuBuilder&, const auto& item, QWidget* w) {
    if (WexoWindowSession* c = raster(w)) c->roads().layer_roads().layerMaskCommands().vectorMask(item.row_id);
                         },
                         layer_row(nullptr, active).validate};
  t["x_layer_group"] = layer_row(&WexoLayerMenuCommands::group, active_layered);
  t["x_layer_ungroup"] = layer_row(&WexoLayerMenuCommands::ungroup, [](skiabridge::RasterSession& m) {
    // activeLayerKind() counts one above the photodoc constants, so the constant needs the added
    // 1. Comparing with the bare constant would match a different kind of layer. The smart object
    // tests below follow the same rule.
    return m.activeLayerKind() == photodoc::kGroupLayer + 1;
  });
  t["x_layer_clipping_mask"] = layer_row(&WexoLayerMenuCommands::toggleClippingMask, active_layered);
  t["x_layer_merge_down"] = layer_row(&WexoLayerMenuCommands::mergeDown, active_layered);
  t["x_layer_merge_visible"] = layer_row(&WexoLayerMenuCommands::mergeVisible, layered_mode);
  // Flatten passes no condition, so it needs only a raster window without a pending placement. It
  // stays available in the modes that layered_mode refuses.
  t["x_layer_flatten"] = layer_row(&WexoLayerMenuCommands::flatten, nullptr);
  // Object ▸ Arrange sends these too: they answer by the Layer rows' gates
  // (a Background does not move), wherever the row stands.
  for (const auto& [action, how, id] :
       {std::tuple{"x_bring_to_front", 0, "arrange-bring-to-front"}, {"x_bring_forward", 1, "arrange-bring-forward"},
        {"x_send_backward", 2, "arrange-send-backward"}, {"x_send_to_back", 3, "arrange-send-to-back"}}) {
    // The order code passed to arrange(): 0 to the front, 1 one step forward, 2 one step backward,
    // 3 to the back.
    const int order = how;
    // The gate entry is looked up once, while the table is built, and its pointer is kept by the
    // row. An id that is not found gives null, which the validate function accepts as no further
    // condition.
    const WexoMenuEntry* row = WexoMenuGate::entry_with_id(id);
    const auto can = layer_row(nullptr, active_layered).validate;
    t[action] = {[raster, order](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = raster(w)) c->roads().layer_roads().layerCommands().arrange(order);
                 },
                 [raster, can, row](const WexoMenuBarItem& item, QWidget* w) {
                   WexoWindowSession* c = raster(w);
                   // Both gates must agree: first the common layer condition, then the entry's own
                   // rule against the current document state. The state is fetched at each
                   // validation, so the answer follows changes in the document.
                   return c && can(item, w) && (!row || row->is_enabled(c->document().doc_state_memo().current()));
                 }};
  }
  const LayerCan smart_object = [](skiabridge::RasterSession& m) {
    return m.activeLayerKind() == photodoc::kSmartObjectLayer + 1;
  };
  t["x_smart_object_replace"] = layer_row(&WexoLayerMenuCommands::replaceContents, smart_object);
  t["x_smart_object_edit_contents"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                         // Goes to the smart object editor instead of the layer
                                         // commands. The first use of this row or of the reveal
                                         // row creates the editor for that window.
                                         if (WexoWindowSession* c = raster(w))
                                           c->roads().layer_roads().smartObjectEditor().beginEditing(
                                               c->raster().divuz_model()->layers().activeLayerId());
                                       },
                                       layer_row(nullptr, smart_object).validate};
  t["x_smart_object_reveal"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoWindowSession* c = raster(w))
                                    c->roads().layer_roads().smartObjectEditor().reveal(
                                        c->raster().divuz_model()->layers().activeLayerId());
                                },
                                layer_row(nullptr, [smart_object](skiabridge::RasterSession& m) {
                                  // The kind is tested first, so the path is asked for only when
                                  // the active layer is a smart object. An empty path means there
                                  // is no file to show, and the row stays disabled.
                                  return smart_object(m) &&
                                         !m.smartObjects().smartObjectLinkedTempPath(m.layers().activeLayerId()).empty();
                                }).validate};
  t["x_smart_object_export"] = layer_row(&WexoLayerMenuCommands::exportContents, smart_object);
  // In a vector window the row turns the whole artwork into a new raster window.
  const WexoMenuRowCommand rasterize_smart_object =
      layer_row(&WexoLayerMenuCommands::rasterize, [](skiabridge::RasterSession& m) {
        // Narrower than the other smart object rows: the mode must also be 1 or 3, so in any other
        // mode a smart object can still be replaced or exported but not rasterized.
        return m.activeLayerKind() == photodoc::kSmartObjectLayer + 1 && (m.mode() == 1 || m.mode() == 3);
      });
  const auto vector_window = [](QWidget* w) -> WexoWindowSession* {
    WexoWindowSession* c = document_controller(w);
    // A window that has a raster document is never treated as a vector window here, even if it
    // holds vector artwork too. Null covers both a missing window and one of the other kind.
    return c && !c->has_raster_document() && c->has_vector_document() ? c : nullptr;
  };
  t["x_layer_rasterize"] = {[rasterize_smart_object, vector_window](WexoMenuBuilder& b, const auto& item, QWidget* w) {
                              // Perform and validate ask vector_window() first, so they choose the
                              // same branch for a given window. In a vector window the row is
                              // enabled without looking at the artwork, and an empty drawing is
                              // reported by rasterizeVectorDocument(). Otherwise both pass their
                              // arguments unchanged to the smart object row.
                              if (WexoWindowSession* c = vector_window(w))
                                c->roads().layer_roads().rasterizeVectorDocument();
                              else
                                rasterize_smart_object.perform(b, item, w);
                            },
                            [rasterize_smart_object, vector_window](const auto& item, QWidget* w) {
                              return vector_window(w) != nullptr || rasterize_smart_object.validate(item, w);
                            }};
  t["x_layer_new_fill:"] = {[raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                              WexoWindowSession* c = raster(w);
                              // Of the rows sent under this action only "fill-pattern" is handled.
                              // The validate function makes the same comparison, so any other row
                              // id is disabled and would do nothing if performed.
                              if (c && item.row_id == "fill-pattern")
                                c->roads().layer_roads().layerCommands().showNewPatternFillLayer();
                            },
                            [raster, layered_mode](const WexoMenuBarItem& item, QWidget* w) {
                              WexoWindowSession* c = raster(w);
                              // The row id and the mode are checked before the pattern is asked
                              // about. All must hold: a mode that takes layers and a pattern that
                              // fits this document. This gate is written out rather than taken
                              // from layer_row(), so a pending placed smart object does not enter
                              // into it.
                              return c && item.row_id == "fill-pattern" && layered_mode(*c->raster().divuz_model()) &&
                                     c->raster().divuz_model()->fillStroke().patternFitsDocument();
                            }};
  return t;
}

}  // namespace brenlow
