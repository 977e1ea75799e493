#include "Brenlow/WexoMenuBuilder.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Brenlow/models/window-controller/WexoProofPreview.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoImportPDFRoad.h"
#include "Brenlow/Document.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoOpenAsRoad.h"
#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoNewDocumentController.h"
#include "Brenlow/WexoRecentMenuThumbnails.h"
#include "Brenlow/WexoSmartObjectEditor.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"
#include "Brenlow/models/window-controller/WexoProfileCommands.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/models/window-controller/WexoLayerMaskCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "Brenlow/WexoScriptsMenu.h"
#include "Brenlow/WexoWorkspaceMenu.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "Brenlow/models/menus/menu_localisation.h"
#include "Brenlow/models/menus/menu_row_icons.h"
#include "Brenlow/models/menus/menu_row_titles.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/ofx_plugin_menu_rows.h"
#include "Brenlow/dialogs/WexoOFXStoreWindow.h"
#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/models/menus/raster_menu_rows.h"
#include "SkiaBridge/WexoOFXPlugin.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "raster-engine/document/divuz_document.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

WexoMenuBuilder* g_current = nullptr;

// The Undo and Redo titles every window's Edit menu shows, and the rows
// that show them.
struct UndoTitles {
  std::string undo = "Undo";
  std::string redo = "Redo";
  std::vector<std::pair<QPointer<QAction>, bool>> rows;  // bool: redo
};

UndoTitles& undo_titles() {
  static UndoTitles* titles = new UndoTitles();
  return *titles;
}

WexoDocManager* document_controller(QWidget* window) {
  auto* document_window = dynamic_cast<WexoDocWindowController*>(window);
  Document* document = document_window ? document_window->document() : nullptr;
  return document ? document->doc_gui.get() : nullptr;
}

Document* window_document(QWidget* window) {
  auto* document_window = dynamic_cast<WexoDocWindowController*>(window);
  return document_window ? document_window->document() : nullptr;
}

// A title as a menu row shows it: "&" is not a mnemonic.
QString menu_text(const std::string& title) { return QString::fromStdString(title).replace("&", "&&"); }

// The chord of an item in Qt's terms: Command is Ctrl, Option Alt, Control Meta.
QKeySequence key_sequence(const WexoMenuBarItem& item) {
  if (!item.has_key()) return {};
  Qt::KeyboardModifiers modifiers;
  if (item.modifiers & kModifierCommand) modifiers |= Qt::ControlModifier;
  if (item.modifiers & kModifierOption) modifiers |= Qt::AltModifier;
  if (item.modifiers & kModifierControl) modifiers |= Qt::MetaModifier;
  if (item.modifiers & kModifierShift) modifiers |= Qt::ShiftModifier;
  Qt::Key key;
  if (item.key == "\b") {
    key = Qt::Key_Backspace;
  } else if (item.key.size() > 1 && item.key[0] == 'F') {
    key = static_cast<Qt::Key>(Qt::Key_F1 + std::atoi(item.key.c_str() + 1) - 1);
  } else {
    key = static_cast<Qt::Key>(std::toupper(static_cast<unsigned char>(item.key[0])));
  }
  return QKeySequence(QKeyCombination(modifiers, key));
}

// The items of one window's menu bar with the model items they show.
class MenuActions : public QObject {
 public:
  explicit MenuActions(QObject* parent) : QObject(parent) { setObjectName("WexoMenuActions"); }
  std::vector<std::pair<QAction*, const WexoMenuBarItem*>> rows;
  // Chords already given to an item. Items sharing a chord and an action
  // (Edit ▸ Select All, Select ▸ All) do the same thing, but Qt answers a
  // chord held twice with neither: the later items only show it.
  std::set<std::pair<int, std::string>> chords;
};

MenuActions* menu_actions(QWidget* window) {
  return window ? window->findChild<MenuActions*>("WexoMenuActions", Qt::FindDirectChildrenOnly) : nullptr;
}

const std::map<std::string_view, int>& mode_ids() {
  static const std::map<std::string_view, int> ids = {{"bitmap", 0}, {"gray-scale", 1}, {"indexed-color", 2},
                                                      {"rgb-color", 3}, {"cmyk-color", 4}, {"lab-color", 5},
                                                      {"multichannel", 6}};
  return ids;
}

// What runs an action and says whether it can run now.
struct Handler {
  std::function<void(WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*)> perform;
  std::function<bool(const WexoMenuBarItem&, QWidget*)> validate;
  // The tip that says why a row is off, where it differs from the row's own.
  std::function<std::optional<std::string>(QWidget*)> unavailableTip;
};

bool always(const WexoMenuBarItem&, QWidget*) { return true; }

bool has_canvas(const WexoMenuBarItem&, QWidget* window) {
  WexoDocManager* controller = document_controller(window);
  return controller && controller->main_skia_view;
}

// The visible windows of the open documents.
std::vector<QWidget*> document_windows() {
  std::vector<QWidget*> windows;
  if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
    for (Document* document : documents->documents()) {
      QWidget* window = document ? document->windowController() : nullptr;
      if (window && window->isVisible()) windows.push_back(window);
    }
  }
  return windows;
}

void zoom_by(QWidget* window, double factor) {
  if (WexoDocManager* controller = document_controller(window)) {
    controller->set_zoom_percent(static_cast<float>(std::clamp(controller->current_zoom * factor, 1.0, 6400.0)));
  }
}

const std::map<std::string_view, Handler>& handlers() {
  static const std::map<std::string_view, Handler> table = [] {
    std::map<std::string_view, Handler> t;
    t["newDocument:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                           if (b.on_new_document) b.on_new_document();
                         },
                         [](const auto&, QWidget*) {
                           return WexoMenuBuilder::current() && WexoMenuBuilder::current()->on_new_document != nullptr;
                         }};
    t["openDocument:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                            if (b.on_open_document) b.on_open_document();
                          },
                          always};
    t["x_import_camera_raw:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                   if (WexoNewDocumentController* documents = WexoNewDocumentController::shared())
                                     documents->importCameraRaw();
                                 },
                                 always};
    t["x_open_as"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoOpenAsRoad::openAs(); }, always};
    t["performClose:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (Document* document = window_document(w)) {
                              document->performClose();
                            } else if (w) {
                              w->close();
                            }
                          },
                          [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
    t["x_close_all_documents_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                          if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
                                            documents->closeAllDocuments();
                                          }
                                        },
                                        [](const auto&, QWidget*) {
                                          WexoNewDocumentController* documents = WexoNewDocumentController::shared();
                                          return documents && !documents->documents().empty();
                                        }};
    const auto document_command = [](void (Document::*command)()) {
      return Handler{[command](WexoMenuBuilder&, const auto&, QWidget* w) {
                       if (Document* document = window_document(w)) (document->*command)();
                     },
                     [](const auto&, QWidget* w) { return window_document(w) != nullptr; }};
    };
    t["saveDocument:"] = document_command(&Document::saveDocument);
    t["saveDocumentAs:"] = document_command(&Document::saveDocumentAs);
    t["saveDocumentTo:"] = document_command(&Document::saveDocumentTo);
    t["revertDocumentToSaved:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                     if (Document* document = window_document(w)) document->revertDocumentToSaved();
                                   },
                                   [](const auto&, QWidget* w) {
                                     Document* document = window_document(w);
                                     return document && document->canRevert();
                                   }};
    t["terminate:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                         if (b.on_quit) b.on_quit();
                       },
                       always};
    t["x_filter_run:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->filter_roads().runFilter(item.row_id);
                          },
                          [](const WexoMenuBarItem& item, QWidget* w) {
                            WexoDocManager* c = document_controller(w);
                            return c && c->filter_roads().filterRun().canRun(item.row_id);
                          }};
    // The retouch commands: their own dialog through the filter road.
    const auto retouch = [](const char* id) {
      return Handler{[id](WexoMenuBuilder&, const auto&, QWidget* w) {
                       if (WexoDocManager* c = document_controller(w)) c->filter_roads().runFilter(id);
                     },
                     [id](const auto&, QWidget* w) {
                       WexoDocManager* c = document_controller(w);
                       return c && c->filter_roads().filterRun().canRun(id);
                     }};
    };
    t["x_frequency_separation"] = retouch("frequency_separation");
    t["x_seamless_clone"] = retouch("seamless_clone");
    const auto has_controller = [](const auto&, QWidget* w) { return document_controller(w) != nullptr; };
    t["x_image_flip:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().flipImage(item.row_id);
                          },
                          has_controller};
    t["x_image_rotate:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().rotateImage(item.row_id);
                            },
                            has_controller};
    t["x_image_effect:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().showImageEffect(item.row_id);
                            },
                            has_controller};
    t["x_layer_transform:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                                 if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().transformLayer(item.row_id);
                               },
                               has_controller};
    t["x_free_transform"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               WexoDocManager* c = document_controller(w);
                               if (c && c->main_skia_view) c->main_skia_view->canvas().divuzBeginFreeTransform();
                             },
                             [](const auto&, QWidget* w) {
                               WexoDocManager* c = document_controller(w);
                               return c && c->main_skia_view && c->main_skia_view->canvas().divuzCanBeginFreeTransform();
                             }};
    t["x_toggle_lut_preview:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoColorProofRoad::toggle(); },
                                  always};
    const auto profiles_ready = [](const auto&, QWidget* w) {
      WexoDocManager* c = document_controller(w);
      return c && c->raster_command_roads().profileCommands().canRun();
    };
    t["x_assign_profile"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = document_controller(w))
                                 c->raster_command_roads().profileCommands().showAssignProfile();
                             },
                             profiles_ready};
    t["x_convert_to_profile"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                   if (WexoDocManager* c = document_controller(w))
                                     c->raster_command_roads().profileCommands().showConvertProfile();
                                 },
                                 profiles_ready};
    t["x_image_size"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().showImageSize();
                         },
                         has_controller};
    const auto optics_ready = [](const auto&, QWidget* w) {
      WexoDocManager* c = document_controller(w);
      return c && c->raster_command_roads().opticsCommands().canRun();
    };
    t["x_optics_straighten"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoDocManager* c = document_controller(w))
                                    c->raster_command_roads().opticsCommands().straighten();
                                },
                                [](const auto&, QWidget* w) {
                                  WexoDocManager* c = document_controller(w);
                                  return c && c->raster_command_roads().opticsCommands().canStraighten();
                                }};
    t["x_optics_auto_align"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoDocManager* c = document_controller(w))
                                    c->raster_command_roads().opticsCommands().showAutoAlign();
                                },
                                optics_ready};
    t["x_optics_focus_stack"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                   if (WexoDocManager* c = document_controller(w))
                                     c->raster_command_roads().opticsCommands().showFocusStack();
                                 },
                                 optics_ready};
    t["x_canvas_size"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().showCanvasSize();
                          },
                          has_controller};
    // Image ▸ Trap and Mode ▸ Split and Merge Channels; the rows' gates say
    // which documents they apply to.
    t["x_trap"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().channelCommands().showTrap();
                   },
                   [](const auto&, QWidget* w) {
                     WexoDocManager* c = document_controller(w);
                     return c && c->has_raster_document() && c->divuz_model->mode() == 4 &&
                            c->divuz_model->activePaintTarget() == 0 &&
                            c->divuz_model->activePixelLayerIdOrError(nullptr) != 0;
                   }};
    t["x_image_calculate:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                                 if (WexoDocManager* c = document_controller(w))
                                   c->raster_command_roads().channelCommands().showCalculations(item.row_id);
                               },
                               [](const auto&, QWidget* w) {
                                 WexoDocManager* c = document_controller(w);
                                 return c && c->has_raster_document() &&
                                        !c->raster_command_roads()
                                             .channelCommands()
                                             .collectCalculationSources(c->divuz_model->rows(), c->divuz_model->cols())
                                             .second.empty();
                               }};
    t["x_apply_image"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w))
                              c->raster_command_roads().channelCommands().showApplyImage();
                          },
                          [](const auto&, QWidget* w) {
                            WexoDocManager* c = document_controller(w);
                            if (!c || !c->has_raster_document()) return false;
                            skiabridge::WexoDivuzModel& m = *c->divuz_model;
                            return m.mode() != 0 && m.mode() != 2 &&
                                   (m.activePaintTarget() != 0 || m.activePixelLayerIdOrError(nullptr) != 0) &&
                                   !c->raster_command_roads().channelCommands().collectApplyImageSources(m.rows(), m.cols())
                                        .second.empty();
                          }};
    // Mode ▸ New and Delete Channel; the rows' gates say when they apply.
    t["x_channel_new"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w))
                              c->raster_command_roads().channelCommands().newChannel();
                          },
                          [](const auto&, QWidget* w) {
                            WexoDocManager* c = document_controller(w);
                            return c && c->has_raster_document() && c->divuz_model->mode() != 0 &&
                                   c->divuz_model->mode() != 2;
                          }};
    t["x_channel_delete"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = document_controller(w))
                                 c->raster_command_roads().channelCommands().deleteChannel();
                             },
                             [](const auto&, QWidget* w) {
                               WexoDocManager* c = document_controller(w);
                               return c && c->has_raster_document() &&
                                      c->divuz_model->channelsAndMasks().activeAlphaChannelIndex() >= 0;
                             }};
    t["x_channel_split"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w))
                                c->raster_command_roads().channelCommands().splitChannels();
                            },
                            [](const auto&, QWidget* w) {
                              WexoDocManager* c = document_controller(w);
                              return c && c->has_raster_document() &&
                                     c->divuz_model->channelsAndMasks().splitChannelCount() >= 2;
                            }};
    t["x_channel_merge"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w))
                                c->raster_command_roads().channelCommands().showMergeChannels();
                            },
                            [](const auto&, QWidget* w) {
                              WexoDocManager* c = document_controller(w);
                              return c && c->has_raster_document() &&
                                     c->raster_command_roads().channelCommands().mergeCandidates().size() >= 2;
                            }};
    t["x_divuz_crop"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().imageGeometry().cropToSelection();
                         },
                         has_controller};
    t["x_mode_set:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                          if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().modeCommands().setModeRow(item.row_id);
                        },
                        has_controller};
    t["x_color_table:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                             if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().modeCommands().applyColorTableRow(item.row_id);
                           },
                           [](const WexoMenuBarItem& item, QWidget* w) {
                             WexoDocManager* c = document_controller(w);
                             return c && c->has_raster_document() &&
                                    !WexoModeCommands::colorTableNameForRow(item.row_id).empty();
                           }};
    t["x_separation_setup"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().showSeparationSetup();
                               },
                               has_controller};
    // File ▸ Print of raster and vector windows; Page Setup of any document
    // window; the two press dialogs.
    t["printDocument:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             WexoDocManager* c = document_controller(w);
                             if (!c) return;
                             if (c->has_raster_document())
                               c->print_roads().printDocument();
                             else
                               c->export_roads().runPrintVector();
                           },
                           [](const auto&, QWidget* w) {
                             WexoDocManager* c = document_controller(w);
                             return c && (c->has_raster_document() || c->export_roads().canExportPdf());
                           }};
    // Locks or unlocks the guides of every open window at once.
    t["x_toggle_lock_guides:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoDocManager::toggle_lock_guides(); },
                                  always};
    t["x_export_pdf"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           if (WexoDocManager* c = document_controller(w)) c->export_roads().exportPdf();
                         },
                         [](const auto&, QWidget* w) {
                           WexoDocManager* c = document_controller(w);
                           return c && c->export_roads().canExportPdf();
                         }};
    // A raster window's copies, a vector window's artwork exports.
    struct ImageExport {
      const char* action;
      void (*raster)(WexoRasterExportRoads&);
      void (*artwork)(WexoArtworkExportRoads&);
    };
    static constexpr ImageExport kImageExports[] = {
        {"x_export_png", [](WexoRasterExportRoads& r) { r.exportImage(true); },
         [](WexoArtworkExportRoads& r) { r.exportRaster(true); }},
        {"x_export_tiff", [](WexoRasterExportRoads& r) { r.exportImage(false); },
         [](WexoArtworkExportRoads& r) { r.exportRaster(false); }},
        {"x_export_psd", [](WexoRasterExportRoads& r) { r.exportPsd(); },
         [](WexoArtworkExportRoads& r) { r.exportPsd(); }},
    };
    for (const ImageExport& row : kImageExports) {
      auto* raster = row.raster;
      auto* artwork = row.artwork;
      t[row.action] = {[raster, artwork](WexoMenuBuilder&, const auto&, QWidget* w) {
                         WexoDocManager* c = document_controller(w);
                         if (!c) return;
                         if (c->raster_export_roads().canExport())
                           raster(c->raster_export_roads());
                         else if (c->artwork_export_roads().canExport())
                           artwork(c->artwork_export_roads());
                       },
                       [](const auto&, QWidget* w) {
                         WexoDocManager* c = document_controller(w);
                         return c && (c->raster_export_roads().canExport() || c->artwork_export_roads().canExport());
                       }};
    }
    // Type ▸ Create Outlines: enabled while the selection holds text.
    t["x_create_outlines"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoDocManager* c = document_controller(w)) c->artwork_export_roads().createOutlines();
                              },
                              [](const auto&, QWidget* w) {
                                WexoDocManager* c = document_controller(w);
                                return c && c->artwork_export_roads().canExport() && c->selection_includes_text();
                              }};
    t["x_export_as"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          WexoDocManager* c = document_controller(w);
                          if (!c) return;
                          if (c->raster_export_roads().canExport())
                            c->raster_export_roads().exportAs();
                          else
                            c->export_roads().refuse("x_export_as");
                        },
                        [](const auto&, QWidget* w) {
                          WexoDocManager* c = document_controller(w);
                          return c && (c->raster_export_roads().canExport() ||
                                       c->export_roads().refusal("x_export_as").has_value());
                        }};
    t["x_quick_save"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           if (WexoDocManager* c = document_controller(w)) c->quick_save_road().quickSave();
                         },
                         [](const auto&, QWidget* w) {
                           WexoDocManager* c = document_controller(w);
                           return c && c->quick_save_road().canQuickSave();
                         }};
    // Icon and animation exports run in a raster window; a vector window
    // answers them with one sentence.
    t["x_export_historical"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoDocManager* c = document_controller(w)) c->raster_export_roads().exportHistorical();
                                },
                                [](const auto&, QWidget* w) {
                                  WexoDocManager* c = document_controller(w);
                                  return c && c->raster_export_roads().canExport();
                                }};
    t["x_export_icon"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            WexoDocManager* c = document_controller(w);
                            if (!c) return;
                            if (c->raster_export_roads().canExport()) {
                              c->raster_export_roads().exportIcon();
                            } else {
                              c->export_roads().refuse("x_export_icon");
                            }
                          },
                          [](const auto&, QWidget* w) {
                            WexoDocManager* c = document_controller(w);
                            return c && (c->raster_export_roads().canExport() ||
                                         c->export_roads().refusal("x_export_icon").has_value());
                          }};
    t["x_export_animation"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 WexoDocManager* c = document_controller(w);
                                 if (!c) return;
                                 if (c->raster_export_roads().canExport()) {
                                   c->raster_export_roads().exportAnimation();
                                 } else {
                                   c->export_roads().refuse("x_export_animation");
                                 }
                               },
                               [](const auto&, QWidget* w) {
                                 WexoDocManager* c = document_controller(w);
                                 return c && (c->raster_export_roads().canExport() ||
                                              c->export_roads().refusal("x_export_animation").has_value());
                               }};
    // HEIF sequences stay off in a raster window: libheif 1.15 writes no
    // image sequences. A vector window answers with one sentence.
    for (const char* action : {"x_export_heics"}) {
      // The table keeps views of its keys: the literal, not a copy.
      const std::string name = action;
      t[action] = {[name](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoDocManager* c = document_controller(w)) c->export_roads().refuse(name);
                 },
                 [name](const auto&, QWidget* w) {
                   WexoDocManager* c = document_controller(w);
                   return c && c->export_roads().refusal(name).has_value();
                 }};
    }
    t["runPageLayout:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             if (WexoDocManager* c = document_controller(w)) c->print_roads().pageLayout();
                           },
                           [](const auto&, QWidget* w) { return window_document(w) != nullptr && document_controller(w) != nullptr; }};
    t["x_halftone_screen"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoDocManager* c = document_controller(w)) c->print_roads().showHalftoneScreens();
                              },
                              has_controller};
    t["x_transfer_functions"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                   if (WexoDocManager* c = document_controller(w)) c->print_roads().showTransferFunctions();
                                 },
                                 has_controller};
    t["x_mode_depth:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->raster_command_roads().modeCommands().setDepthRow(item.row_id);
                          },
                          has_controller};
    t["x_filter_gallery:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoDocManager* c = document_controller(w)) c->filter_roads().filterGallery().openFilterGallery({});
                              },
                              [](const auto&, QWidget* w) { return document_controller(w) != nullptr; }};
    t["x_camera_raw_filter"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoDocManager* c = document_controller(w)) c->camera_raw_filter().run();
                                },
                                [](const auto&, QWidget* w) {
                                  WexoDocManager* c = document_controller(w);
                                  return c && c->camera_raw_filter().canRun();
                                }};
    t["x_ai_filter:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                           WexoDocManager* c = document_controller(w);
                           if (c && c->has_raster_document()) c->filter_roads().aiFilters().openAIFilter(item.row_id);
                         },
                         [](const auto&, QWidget* w) {
                           WexoDocManager* c = document_controller(w);
                           return c && c->has_raster_document() && WexoAIFilterRoads::available();
                         },
                         [](QWidget*) -> std::optional<std::string> {
                           if (WexoAIFilterRoads::available()) return std::nullopt;
                           return std::string(WexoAIFilterRoads::unavailableTip());
                         }};
    t["x_last_filter"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->filter_roads().applyLastFilter();
                          },
                          [](const auto&, QWidget* w) { return document_controller(w) != nullptr; }};
    // The Select menu and the raster clipboard of the Edit menu.
    const auto raster = [](QWidget* w) -> WexoDocManager* {
      WexoDocManager* c = document_controller(w);
      return c && c->has_raster_document() ? c : nullptr;
    };
    const auto select_command = [raster](void (WexoSelectCommands::*command)()) {
      return Handler{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                       if (WexoDocManager* c = raster(w)) (c->raster_command_roads().selectCommands().*command)();
                     },
                     [raster](const auto&, QWidget* w) { return raster(w) != nullptr; }};
    };
    t["x_select_all"] = select_command(&WexoSelectCommands::selectAll);
    t["x_select_none"] = select_command(&WexoSelectCommands::deselect);
    t["x_deselect_all"] = select_command(&WexoSelectCommands::deselect);
    t["x_select_reselect"] = select_command(&WexoSelectCommands::reselect);
    t["x_select_inverse"] = select_command(&WexoSelectCommands::inverse);
    t["x_select_all_layers"] = {select_command(&WexoSelectCommands::allLayers).perform,
                                [raster](const auto&, QWidget* w) {
                                  WexoDocManager* c = raster(w);
                                  return c && c->raster_command_roads().selectCommands().canSelectAllLayers();
                                }};
    t["x_select_grow"] = select_command(&WexoSelectCommands::grow);
    t["x_select_similar"] = select_command(&WexoSelectCommands::similar);
    t["x_select_fringe"] = select_command(&WexoSelectCommands::openFringe);
    t["x_select_feather"] = select_command(&WexoSelectCommands::openFeather);
    t["x_select_to_alpha"] = select_command(&WexoSelectCommands::saveSelection);
    t["x_select_from_alpha"] = select_command(&WexoSelectCommands::loadSelection);
    t["x_select_quick_mask"] = select_command(&WexoSelectCommands::toggleQuickMask);
    t["x_toggle_hide_edges"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                  if (WexoDocManager* c = raster(w))
                                    c->divuz_model->setSelectionHidden(!c->divuz_model->selectionHidden());
                                },
                                [raster](const auto&, QWidget* w) {
                                  WexoDocManager* c = raster(w);
                                  return c && c->divuz_model->hasSelection();
                                }};
    const auto with_selection = [raster](const auto&, QWidget* w) {
      WexoDocManager* c = raster(w);
      return c && c->divuz_model->hasSelection();
    };
    const auto can_paste = [raster](const auto&, QWidget* w) {
      return raster(w) != nullptr && (skiabridge::WexoDivuzModel::hasClipboardImage() ||
                                      WexoPlaceRoads::pasteboardTIFFFileURL().has_value());
    };
    // File ▸ Place and Place Linked: raster windows only (the vector Place
    // Image command is not built).
    const auto can_place = [raster](const auto&, QWidget* w) {
      WexoDocManager* c = raster(w);
      if (c == nullptr) return false;
      const int mode = c->divuz_model->mode();
      return mode != 0 && mode != 2 && c->divuz_model->smartObjects().pendingPlacedSmartObject() == 0;
    };
    // The Layer menu and Blending Options of raster windows: each row is
    // enabled when the engine would take its command.
    using LayerCan = std::function<bool(skiabridge::WexoDivuzModel&)>;
    const auto layer_row = [raster](void (WexoLayerMenuCommands::*command)(), LayerCan can) {
      return Handler{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                       if (WexoDocManager* c = raster(w)) (c->layer_roads().layerCommands().*command)();
                     },
                     [raster, can](const auto&, QWidget* w) {
                       WexoDocManager* c = raster(w);
                       return c && c->divuz_model->smartObjects().pendingPlacedSmartObject() == 0 &&
                              (!can || can(*c->divuz_model));
                     }};
    };
    const LayerCan layered_mode = [](skiabridge::WexoDivuzModel& m) {
      return m.mode() != 0 && m.mode() != 2 && m.mode() != 6;
    };
    const LayerCan active = [](skiabridge::WexoDivuzModel& m) { return m.activeLayerId() != 0; };
    const LayerCan active_layered = [layered_mode](skiabridge::WexoDivuzModel& m) {
      return m.activeLayerId() != 0 && layered_mode(m);
    };
    t["x_layer_new"] = layer_row(&WexoLayerMenuCommands::showNewLayerDialog, layered_mode);
    t["x_layer_group_new"] = layer_row(&WexoLayerMenuCommands::newGroup, layered_mode);
    t["x_layer_background_toggle"] = layer_row(&WexoLayerMenuCommands::toggleBackground, active_layered);
    t["x_layer_via_copy"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = raster(w)) c->layer_roads().layerCommands().layerViaCopy(false);
                             },
                             layer_row(nullptr, active_layered).validate};
    t["x_layer_via_cut"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoDocManager* c = raster(w)) c->layer_roads().layerCommands().layerViaCopy(true);
                            },
                            layer_row(nullptr, active_layered).validate};
    t["x_layer_duplicate"] = layer_row(&WexoLayerMenuCommands::duplicate, active_layered);
    t["x_layer_delete"] = layer_row(&WexoLayerMenuCommands::deleteLayers, [](skiabridge::WexoDivuzModel& m) {
      // The last root layer cannot go; a layer inside a group can.
      photodoc::DivuzDocument* d = m.divuzDocument();
      return m.activeLayerId() != 0 &&
             (d->layers.roots.size() > 1 || d->layers.parent_of(m.activeLayerId()) != nullptr);
    });
    t["x_layer_delete_hidden"] = layer_row(&WexoLayerMenuCommands::deleteHidden, [](skiabridge::WexoDivuzModel& m) {
      return m.layers().canDeleteHiddenLayers();
    });
    t["x_layer_properties"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoDocManager* c = raster(w))
                                   c->layer_roads().layerCommands().showLayerProperties(c->divuz_model->activeLayerId());
                               },
                               layer_row(nullptr, active).validate};
    t["x_paste_controls"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = raster(w))
                                 c->layer_roads().layerCommands().showBlendingOptions(c->divuz_model->activeLayerId());
                             },
                             layer_row(nullptr, active).validate};
    // Layer Style, its clipboard and the two mask submenus; the rows' gates
    // say when each applies.
    t["x_layer_style"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = raster(w))
                              c->layer_roads().layerStyleCommands().showLayerStyle(
                                  c->divuz_model->activeLayerId(), WexoLayerStyleDialogView::Section::dropShadow,
                                  false);
                          },
                          layer_row(nullptr, active).validate};
    for (const auto& [action, command] :
         {std::pair{"x_layer_style_copy", &WexoLayerStyleCommands::copyLayerStyle},
          {"x_layer_style_paste", &WexoLayerStyleCommands::pasteLayerStyle},
          {"x_layer_style_clear", &WexoLayerStyleCommands::clearLayerStyle}}) {
      const auto run = command;
      t[action] = {[raster, run](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (WexoDocManager* c = raster(w)) (c->layer_roads().layerStyleCommands().*run)();
                   },
                   layer_row(nullptr, active).validate};
    }
    t["x_layer_mask:"] = {[raster](WexoMenuBuilder&, const auto& item, QWidget* w) {
                            if (WexoDocManager* c = raster(w)) c->layer_roads().layerMaskCommands().layerMask(item.row_id);
                          },
                          layer_row(nullptr, active).validate};
    t["x_layer_vmask:"] = {[raster](WexoMenuBuilder&, const auto& item, QWidget* w) {
                             if (WexoDocManager* c = raster(w))
                               c->layer_roads().layerMaskCommands().vectorMask(item.row_id);
                           },
                           layer_row(nullptr, active).validate};
    t["x_layer_group"] = layer_row(&WexoLayerMenuCommands::group, active_layered);
    t["x_layer_ungroup"] = layer_row(&WexoLayerMenuCommands::ungroup, [](skiabridge::WexoDivuzModel& m) {
      return m.activeLayerKind() == photodoc::kGroupLayer + 1;
    });
    t["x_layer_clipping_mask"] = layer_row(&WexoLayerMenuCommands::toggleClippingMask, active_layered);
    t["x_layer_merge_down"] = layer_row(&WexoLayerMenuCommands::mergeDown, active_layered);
    t["x_layer_merge_visible"] = layer_row(&WexoLayerMenuCommands::mergeVisible, layered_mode);
    t["x_layer_flatten"] = layer_row(&WexoLayerMenuCommands::flatten, nullptr);
    for (const auto& [action, how] : {std::pair{"x_bring_to_front", 0}, {"x_bring_forward", 1},
                                      {"x_send_backward", 2}, {"x_send_to_back", 3}}) {
      const int order = how;
      t[action] = {[raster, order](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (WexoDocManager* c = raster(w)) c->layer_roads().layerCommands().arrange(order);
                   },
                   layer_row(nullptr, active_layered).validate};
    }
    const LayerCan smart_object = [](skiabridge::WexoDivuzModel& m) {
      return m.activeLayerKind() == photodoc::kSmartObjectLayer + 1;
    };
    t["x_smart_object_replace"] = layer_row(&WexoLayerMenuCommands::replaceContents, smart_object);
    t["x_smart_object_edit_contents"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                           if (WexoDocManager* c = raster(w))
                                             c->layer_roads().smartObjectEditor().beginEditing(c->divuz_model->activeLayerId());
                                         },
                                         layer_row(nullptr, smart_object).validate};
    t["x_smart_object_reveal"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                    if (WexoDocManager* c = raster(w))
                                      c->layer_roads().smartObjectEditor().reveal(c->divuz_model->activeLayerId());
                                  },
                                  layer_row(nullptr, [smart_object](skiabridge::WexoDivuzModel& m) {
                                    return smart_object(m) &&
                                           !m.smartObjects().smartObjectLinkedTempPath(m.activeLayerId()).empty();
                                  }).validate};
    t["x_smart_object_export"] = layer_row(&WexoLayerMenuCommands::exportContents, smart_object);
    // In a vector window the row turns the whole artwork into a new raster window.
    const Handler rasterize_smart_object =
        layer_row(&WexoLayerMenuCommands::rasterize, [](skiabridge::WexoDivuzModel& m) {
          return m.activeLayerKind() == photodoc::kSmartObjectLayer + 1 && (m.mode() == 1 || m.mode() == 3);
        });
    const auto vector_window = [](QWidget* w) -> WexoDocManager* {
      WexoDocManager* c = document_controller(w);
      return c && !c->has_raster_document() && c->has_vector_document() ? c : nullptr;
    };
    t["x_layer_rasterize"] = {[rasterize_smart_object, vector_window](WexoMenuBuilder& b, const auto& item, QWidget* w) {
                                if (WexoDocManager* c = vector_window(w))
                                  c->layer_roads().rasterizeVectorDocument();
                                else
                                  rasterize_smart_object.perform(b, item, w);
                              },
                              [rasterize_smart_object, vector_window](const auto& item, QWidget* w) {
                                return vector_window(w) != nullptr || rasterize_smart_object.validate(item, w);
                              }};
    for (const char* action : {"x_place", "x_place_linked_image"})
      t[action] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (WexoDocManager* c = raster(w)) c->place_roads().runRasterPlacePanel();
                   },
                   can_place};
    t["copy:"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                    if (WexoDocManager* c = raster(w)) c->raster_command_roads().copy(false);
                  },
                  with_selection};
    t["x_copy_merged"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = raster(w)) c->raster_command_roads().copy(true);
                          },
                          with_selection};
    // Fill, Stroke, Clear, Define Pattern and Defringe of raster windows.
    const auto fill_command = [raster](void (WexoFillCommands::*command)(), auto can) {
      return Handler{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                       if (WexoDocManager* c = raster(w)) (c->raster_command_roads().fillCommands().*command)();
                     },
                     [raster, can](const auto& item, QWidget* w) {
                       WexoDocManager* c = raster(w);
                       return c && can(item, *c->divuz_model);
                     }};
    };
    const auto any_raster = [](const auto&, skiabridge::WexoDivuzModel&) { return true; };
    const auto selected = [](const auto&, skiabridge::WexoDivuzModel& m) { return m.hasSelection(); };
    t["x_fill"] = fill_command(&WexoFillCommands::showFillDialog, any_raster);
    t["x_stroke"] = fill_command(&WexoFillCommands::showStrokeDialog, selected);
    t["x_clear"] = fill_command(&WexoFillCommands::clearToBackground, selected);
    t["x_select_defringe"] = fill_command(&WexoFillCommands::showDefringe, [](const auto&, skiabridge::WexoDivuzModel& m) {
      return m.fillStroke().canDefringe();
    });
    // Image ▸ Adjustments: the rows whose dialogs are built; the rows'
    // gates say in which documents each applies.
    t["x_image_adjust:"] = {[raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                              if (WexoDocManager* c = raster(w)) c->raster_command_roads().adjustCommands().dispatch(item.row_id);
                            },
                            [raster](const WexoMenuBarItem& item, QWidget* w) {
                              return raster(w) != nullptr && WexoAdjustCommands::opensDialog(item.row_id);
                            }};
    // Layer ▸ New Adjustment Layer: the kinds whose road is built and whose
    // layers draw in the document's mode.
    t["x_layer_new_adjustment:"] = {
        [raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
          if (WexoDocManager* c = raster(w)) c->raster_command_roads().adjustmentLayerCommands().newAdjustmentLayer(item.row_id);
        },
        [raster](const WexoMenuBarItem& item, QWidget* w) {
          WexoDocManager* c = raster(w);
          return c && WexoAdjustmentLayerCommands::offersKind(item.row_id, c->divuz_model->mode());
        }};
    t["x_layer_content_options:"] = {
        [raster](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
          if (WexoDocManager* c = raster(w))
            c->raster_command_roads().adjustmentLayerCommands().editAdjustmentLayer(c->divuz_model->activeLayerId());
        },
        [raster](const WexoMenuBarItem&, QWidget* w) {
          WexoDocManager* c = raster(w);
          return c && WexoAdjustmentLayerCommands::opensLayer(*c->divuz_model, c->divuz_model->activeLayerId());
        }};
    // Image ▸ Invert … Posterize: the rows whose dialogs are built.
    t["x_image_map:"] = t["x_image_adjust:"];
    t["x_define_pattern"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = raster(w)) c->raster_command_roads().fillCommands().definePattern();
                             },
                             [raster](const auto&, QWidget* w) {
                               WexoDocManager* c = raster(w);
                               return c && c->divuz_model->hasSelection();
                             }};
    t["x_layer_new_fill:"] = {[raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                                WexoDocManager* c = raster(w);
                                if (c && item.row_id == "fill-pattern")
                                  c->layer_roads().layerCommands().showNewPatternFillLayer();
                              },
                              [raster, layered_mode](const WexoMenuBarItem& item, QWidget* w) {
                                WexoDocManager* c = raster(w);
                                return c && item.row_id == "fill-pattern" && layered_mode(*c->divuz_model) &&
                                       c->divuz_model->fillStroke().patternFitsDocument();
                              }};
    t["cut:"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoDocManager* c = raster(w)) c->raster_command_roads().cut();
                 },
                 with_selection};
    for (const auto& [action, kind] : {std::pair{"paste:", 0}, {"x_paste_into", 1}, {"x_paste_behind", 2}}) {
      const int paste_kind = kind;
      t[action] = {[raster, paste_kind](WexoMenuBuilder&, const auto&, QWidget* w) {
                     if (WexoDocManager* c = raster(w)) c->raster_command_roads().paste(paste_kind);
                   },
                   can_paste};
    }
    t["undo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                    if (WexoDocManager* c = document_controller(w)) c->divuz_undo();
                  },
                  [](const auto&, QWidget* w) {
                    WexoDocManager* c = document_controller(w);
                    return c && c->history_can_step(false);
                  }};
    t["redo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                    if (WexoDocManager* c = document_controller(w)) c->divuz_redo();
                  },
                  [](const auto&, QWidget* w) {
                    WexoDocManager* c = document_controller(w);
                    return c && c->history_can_step(true);
                  }};
    t["showFromMenu:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                            if (b.on_show_about) b.on_show_about();
                          },
                          [](const auto&, QWidget*) {
                            return WexoMenuBuilder::current() && WexoMenuBuilder::current()->on_show_about != nullptr;
                          }};
    t["showAppSettings:"] = {[](WexoMenuBuilder& b, const auto&, QWidget*) {
                               if (b.on_show_settings) b.on_show_settings();
                             },
                             always};
    t["x_ofx_store"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoOFXStoreWindow::shared().show_store(); },
                        always};
    t["x_show_errors"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                            WexoErrorWindow::shared().show();
                            WexoErrorWindow::shared().raise();
                          },
                          always};
    // Shows the Feedback palette, never hides it; works with no document.
    t["x_show_feedback_palette:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                       WexoPaletteManager::shared().performMenuAction("x_show_feedback_palette:");
                                     },
                                     always};
    t["x_reset_palettes_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                    WexoPaletteManager::shared().performMenuAction("x_reset_palettes_menu");
                                  },
                                  always};
    t["x_actual_size_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoDocManager* c = document_controller(w)) c->set_zoom_percent(100);
                               },
                               has_canvas};
    t["x_zoom_200_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w)) c->set_zoom_percent(200);
                            },
                            has_canvas};
    t["x_zoom_fit_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoDocManager* c = document_controller(w)) c->zoom_to_fit();
                            },
                            has_canvas};
    t["x_zoom_in_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 2); }, has_canvas};
    t["x_zoom_out_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 0.5); }, has_canvas};
    t["x_minimize_all_windows_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) {
                                           for (QWidget* w : document_windows()) w->showMinimized();
                                         },
                                         [](const auto&, QWidget*) {
                                           for (QWidget* w : document_windows()) {
                                             if (!w->isMinimized()) return true;
                                           }
                                           return false;
                                         }};
    t["x_window_full_view_menu:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                       QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                                       if (w && screen) WexoMenuBuilder::apply_window_frame(w, true, screen->availableGeometry());
                                     },
                                     [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
    t["x_window_centered_view_menu:"] = {
        [](WexoMenuBuilder&, const auto&, QWidget* w) {
          QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
          if (!w || !screen) return;
          QRect visible = screen->availableGeometry();
          QSize size = w->frameGeometry().size();
          if (size.width() >= visible.width() - 1 && size.height() >= visible.height() - 1) {
            size = QSize(static_cast<int>(std::lround(0.7 * visible.width())),
                         static_cast<int>(std::lround(0.7 * visible.height())));
          }
          size = size.expandedTo(w->minimumSize()).boundedTo(visible.size());
          QRect frame(QPoint(visible.x() + (visible.width() - size.width()) / 2,
                             visible.y() + (visible.height() - size.height()) / 2),
                      size);
          WexoMenuBuilder::apply_window_frame(w, true, frame);
        },
        [](const auto&, QWidget* w) { return dynamic_cast<WexoDocWindowController*>(w) != nullptr; }};
    // A vector window's Edit and View rows go to its engine; other windows
    // keep the row's raster road, where it has one.
    const auto vector = [](QWidget* w) -> WexoVectorEditRoads* {
      WexoDocManager* c = document_controller(w);
      return c && c->vector_edit_roads().applies() ? &c->vector_edit_roads() : nullptr;
    };
    const auto or_vector = [&t, vector](const char* action, void (WexoVectorEditRoads::*run)(),
                                        bool (WexoVectorEditRoads::*can)() const) {
      const Handler other = t[action];
      t[action] = {[other, vector, run](WexoMenuBuilder& b, const WexoMenuBarItem& item, QWidget* w) {
                     if (WexoVectorEditRoads* roads = vector(w)) {
                       (roads->*run)();
                     } else if (other.perform) {
                       other.perform(b, item, w);
                     }
                   },
                   [other, vector, can](const WexoMenuBarItem& item, QWidget* w) {
                     if (WexoVectorEditRoads* roads = vector(w)) return (roads->*can)();
                     return other.validate ? other.validate(item, w) : false;
                   }};
    };
    or_vector("copy:", &WexoVectorEditRoads::copy, &WexoVectorEditRoads::hasSelection);
    or_vector("cut:", &WexoVectorEditRoads::cut, &WexoVectorEditRoads::hasSelection);
    or_vector("paste:", &WexoVectorEditRoads::paste, &WexoVectorEditRoads::canPaste);
    or_vector("x_paste_in_front", &WexoVectorEditRoads::pasteInFront, &WexoVectorEditRoads::canPaste);
    or_vector("x_paste_in_back", &WexoVectorEditRoads::pasteInBack, &WexoVectorEditRoads::canPaste);
    or_vector("x_select_all", &WexoVectorEditRoads::selectAll, &WexoVectorEditRoads::applies);
    or_vector("x_deselect_all", &WexoVectorEditRoads::deselectAll, &WexoVectorEditRoads::hasSelection);
    or_vector("x_make_guides", &WexoVectorEditRoads::makeGuides, &WexoVectorEditRoads::hasSelection);
    or_vector("x_clear_guides", &WexoVectorEditRoads::clearGuides, &WexoVectorEditRoads::applies);
    // Place takes images and SVG files, Place Image… images only.
    for (const auto& [action, run] : {std::pair{"x_place", &WexoVectorPlaceRoads::runPlacePanel},
                                      {"x_place_linked_image", &WexoVectorPlaceRoads::runPlaceLinkedPanel}}) {
      const Handler other = t[action];
      t[action] = {[other, run](WexoMenuBuilder& b, const WexoMenuBarItem& item, QWidget* w) {
                     WexoDocManager* c = document_controller(w);
                     if (c && c->vector_place_roads().applies()) {
                       (c->vector_place_roads().*run)();
                     } else if (other.perform) {
                       other.perform(b, item, w);
                     }
                   },
                   [other](const WexoMenuBarItem& item, QWidget* w) {
                     WexoDocManager* c = document_controller(w);
                     if (c && c->vector_place_roads().applies()) return true;
                     return other.validate ? other.validate(item, w) : false;
                   }};
    }
    // A vector window opens the chosen page as a new vector document, a
    // raster window each chosen page as a raster document.
    t["x_import_pdf"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                           if (WexoDocManager* c = document_controller(w)) WexoImportPDFRoad(*c).run();
                         },
                         [](const WexoMenuBarItem&, QWidget* w) { return document_controller(w) != nullptr; }};
    return t;
  }();
  return table;
}

bool is_palette_toggle(const WexoMenuBarItem& item) {
  if (item.palette.empty()) return false;
  const std::vector<std::string>& names = WexoPaletteManager::paletteNames();
  return std::find(names.begin(), names.end(), item.palette) != names.end();
}

const Handler* handler_for(const WexoMenuBarItem& item) {
  auto found = handlers().find(item.action);
  return found == handlers().end() ? nullptr : &found->second;
}

// The icon of a raster row's item, looked up once per symbol.
const QIcon& row_icon(const std::string& row_id) {
  static std::map<std::string, QIcon> cache;
  static const QIcon none;
  std::string_view symbol = menu_row_symbol(row_id);
  if (symbol.empty()) return none;
  auto found = cache.find(std::string(symbol));
  if (found == cache.end()) found = cache.emplace(std::string(symbol), system_symbol_icon(symbol)).first;
  return found->second;
}

void collect_without_icon(QMenu* menu, const QString& path, bool hidden, QStringList& out) {
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    QString title = action->text().replace("&&", "&");
    QString here = path.isEmpty() ? title : path + " > " + title;
    bool item_hidden = hidden || !action->isVisible();
    if (action->icon().isNull()) out << (item_hidden ? here + "  [hidden]" : here);
    if (action->menu()) collect_without_icon(action->menu(), here, item_hidden, out);
  }
}

// Fills File ▸ Open Recent from the recent documents list.
void fill_recent_menu(QMenu* menu, WexoMenuBuilder* builder) {
  menu->clear();
  std::vector<std::string> paths = WexoRecentDocuments::paths();
  std::vector<std::string> titles = recent_item_titles(paths);
  for (std::size_t k = 0; k < paths.size(); ++k) {
    QAction* row = menu->addAction(menu_text(titles[k]));
    row->setData(QString::fromStdString(paths[k]));
    std::string path = paths[k];
    QObject::connect(row, &QAction::triggered, row, [builder, path] {
      if (builder && builder->on_open_recent) builder->on_open_recent(path);
    });
  }
  if (!paths.empty()) menu->addSeparator();
  QAction* clear = menu->addAction("Clear Menu");
  clear->setEnabled(!paths.empty());
  QObject::connect(clear, &QAction::triggered, clear, [] { WexoRecentDocuments::clear(); });
  WexoRecentMenuThumbnails::shared().attach(menu);
}

// Fills Filter ▸ Plug-ins with one row per scanned plug-in; a row applies
// the plug-in at once, or opens the plug-in dialog locked to it when it has
// parameters a user can edit.
void fill_ofx_menu(QMenu* menu, QMainWindow* window) {
  menu->clear();
  const WexoOFXMenuPlugins& listed = WexoOFXMenuPlugins::shared();
  WexoDocManager* controller = document_controller(window);
  if (!listed.plugins() || listed.plugins()->empty()) {
    QAction* none = menu->addAction(listed.scanning() || !listed.plugins() ? "Scanning for Plug-ins…" : "No Plug-ins");
    none->setEnabled(false);
    return;
  }
  QPointer<QMainWindow> target(window);
  auto add_row = [&](QMenu* into, const OFXPluginMenuRow& plugin) {
    QAction* row = into->addAction(menu_text(plugin.title));
    row->setData(QString::fromStdString(plugin.identifier));
    row->setToolTip(QString::fromStdString(plugin.tooltip));
    row->setEnabled(controller && controller->filter_roads().ofxCommands().canRunPlugin(plugin.identifier));
    const std::string identifier = plugin.identifier;
    QObject::connect(row, &QAction::triggered, row, [target, identifier] {
      if (WexoDocManager* c = target ? document_controller(target) : nullptr) c->filter_roads().ofxCommands().runPlugin(identifier);
    });
  };
  const OFXPluginMenuLayout layout = ofx_plugin_menu_layout(*listed.plugins(), listed.editable());
  for (const OFXPluginMenuRow& plugin : layout.ungrouped) add_row(menu, plugin);
  for (const OFXPluginMenuGroup& group : layout.groups) {
    QMenu* sub = menu->addMenu(menu_text(group.name));
    sub->setToolTipsVisible(true);
    for (const OFXPluginMenuRow& plugin : group.rows) add_row(sub, plugin);
  }
}

// Fills Mode ▸ Channel with the front raster document's channels, the
// target checked; without a document it holds one disabled "Composite".
void fill_channel_menu(QMenu* menu, QMainWindow* window) {
  WexoDocManager* controller = document_controller(window);
  const auto add_placeholder = [menu] {
    QAction* composite = menu->addAction(menu_text(localized_menu_title("Composite")));
    composite->setProperty("wexo_english_title", QStringLiteral("Composite"));
    composite->setEnabled(false);
  };
  if (!controller || !controller->has_raster_document()) {
    const QList<QAction*> present = menu->actions();
    if (present.size() == 1 && present.front()->property("wexo_english_title").toString() == "Composite") return;
    menu->clear();
    add_placeholder();
    return;
  }
  menu->clear();
  QPointer<QMainWindow> target(window);
  const auto items = WexoModeCommands::channelMenuItems(controller->divuz_model->channels());
  for (const WexoModeCommands::ChannelMenuItem& channel : items) {
    if (channel.separatorBefore) menu->addSeparator();
    QAction* row = menu->addAction(menu_text(channel.title));
    row->setData(QVariant::fromValue<qlonglong>(channel.row));
    row->setCheckable(true);
    row->setChecked(channel.checked);
    const std::int64_t number = channel.row;
    QObject::connect(row, &QAction::triggered, row, [target, number] {
      if (WexoDocManager* c = target ? document_controller(target) : nullptr) c->raster_command_roads().modeCommands().selectChannel(number);
    });
  }
  if (items.empty()) add_placeholder();
}

// View ▸ Color Proof: the rows of what ships, checked by the published
// state; the row under the pointer previews on the active window.
void fill_color_proof_menu(QMenu* menu) {
  menu->clear();
  const utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
  const WexoLookFolders folders = WexoLookFolders::standard();
  const std::optional<WexoProofState>& published = WexoProofState::active();
  const WexoProofState state = published ? *published : WexoProofState::current(settings, folders);
  for (const WexoProofMenuRow& row : proof_menu_rows(state, settings, folders)) {
    switch (row.kind) {
      case WexoProofMenuRow::Kind::separator:
        menu->addSeparator();
        continue;
      case WexoProofMenuRow::Kind::header:
        menu->addSection(menu_text(localized_menu_title(row.title)));
        continue;
      case WexoProofMenuRow::Kind::off:
      case WexoProofMenuRow::Kind::preset:
        break;
    }
    const bool off = row.kind == WexoProofMenuRow::Kind::off;
    QAction* action = menu->addAction(menu_text(off ? localized_menu_title(row.title) : row.title));
    action->setCheckable(true);
    action->setChecked(row.checked);
    action->setEnabled(row.enabled);
    action->setProperty("wexo_proof_off", off);
    action->setProperty("wexo_proof_preset", static_cast<int>(row.preset));
    const WexoLUTPreset preset = row.preset;
    QObject::connect(action, &QAction::triggered, action, [off, preset] {
      if (off) {
        WexoColorProofRoad::proofOff();
      } else if (preset == WexoLUTPreset::custom && utilities::CRPrefUIObj::shared().settings().lut_preview_file().empty()) {
        WexoColorProofRoad::chooseCustomLook(WexoPaletteManager::shared().activeDoc());
      } else {
        WexoColorProofRoad::chooseProofPreset(preset);
      }
    });
  }
}

// The hover preview follows the highlighted row until the menu closes.
void watch_color_proof_hover(QMenu* menu) {
  QObject::connect(menu, &QMenu::hovered, menu, [](QAction* action) {
    if (!action || action->isSeparator() || !action->isEnabled() || !action->property("wexo_proof_preset").isValid())
      return;
    WexoLUTHover hover;
    hover.off = action->property("wexo_proof_off").toBool();
    hover.preset = static_cast<WexoLUTPreset>(action->property("wexo_proof_preset").toInt());
    WexoColorProofRoad::setHover(hover);
  });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [] { WexoColorProofRoad::setHover(std::nullopt); });
}

void refresh_check_marks(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end);

// Validates the items of rows [begin, end) of the window's menu bar.
void validate_rows(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  for (std::size_t k = begin; k < end && k < actions->rows.size(); ++k) {
    const WexoMenuBarItem& item = *actions->rows[k].second;
    actions->rows[k].first->setEnabled(WexoMenuBuilder::validate_item(item, window));
    if (const Handler* handler = handler_for(item); handler && handler->unavailableTip) {
      const std::optional<std::string> why = handler->unavailableTip(window);
      actions->rows[k].first->setToolTip(QString::fromStdString(why ? *why : item.tip));
    }
  }
  refresh_check_marks(window, actions, begin, end);
}

// A menu about to open validates its own items (rows [begin, end)) against
// one snapshot.
void watch_menu(QMenu* menu, QMainWindow* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  QPointer<QMainWindow> target(window);
  QPointer<MenuActions> rows(actions);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [target, rows, begin, end] {
    if (!target || !rows) return;
    WexoInputEvent::begin_next();
    validate_rows(target, rows, begin, end);
  });
}

void add_items(QMenu* menu, const std::vector<WexoMenuBarItem>& items, QMainWindow* window, WexoMenuBuilder* builder,
               MenuActions* actions) {
  for (const WexoMenuBarItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.submenu) {
      QMenu* sub = menu->addMenu(menu_text(localized_menu_title(item.title)));
      sub->setToolTipsVisible(true);
      action = sub->menuAction();
      if (item.action == "x_open_recent") {
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, builder] { fill_recent_menu(sub, builder); });
      } else if (item.action == "x_scripts_menu") {
        QPointer<QMainWindow> target(window);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] { fill_scripts_menu(sub, target); });
      } else if (item.action == "x_ofx_plugins_menu") {
        QPointer<QMainWindow> target(window);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] {
          if (target) fill_ofx_menu(sub, target);
        });
      } else if (item.action == "x_workspace_menu") {
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { fill_workspace_menu(sub); });
        fill_workspace_menu(sub);
      } else if (item.action == "x_color_proof_menu") {
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { fill_color_proof_menu(sub); });
        watch_color_proof_hover(sub);
      } else if (item.action == "x_channel_menu") {
        QPointer<QMainWindow> target(window);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] {
          if (target) fill_channel_menu(sub, target);
        });
      } else {
        const std::size_t begin = actions->rows.size();
        add_items(sub, item.children, window, builder, actions);
        watch_menu(sub, window, actions, begin, actions->rows.size());
      }
    } else {
      action = menu->addAction(menu_text(localized_menu_title(item.title)));
      QKeySequence shortcut = key_sequence(item);
      if (item.row_id == "quick-save") {
        WexoMenuBarItem chord = item;
        std::tie(chord.key, chord.modifiers) = quick_save_shortcut();
        shortcut = key_sequence(chord);
      }
      if (!shortcut.isEmpty() && !actions->chords.insert({shortcut[0].toCombined(), item.action}).second) {
        action->setText(action->text() + '\t' + shortcut.toString(QKeySequence::NativeText));
      } else if (WexoMenuBarItem alternate = item; !shortcut.isEmpty() && !item.alternate_key.empty()) {
        alternate.key = item.alternate_key;
        action->setShortcuts({shortcut, key_sequence(alternate)});
      } else {
        action->setShortcut(shortcut);
      }
      action->setCheckable(item.checkable);
      const WexoMenuBarItem* model = &item;
      QPointer<QMainWindow> target(window);
      QObject::connect(action, &QAction::triggered, window, [builder, model, target] {
        if (target && WexoMenuBuilder::validate_item(*model, target)) builder->perform_item(*model, target);
      });
    }
    if (!item.tip.empty()) action->setToolTip(QString::fromStdString(item.tip));
    if (!item.row_id.empty()) {
      const QIcon& icon = row_icon(item.row_id);
      if (!icon.isNull()) {
        action->setIcon(icon);
        action->setIconVisibleInMenu(true);
      }
    }
    if (!item.row_id.empty()) action->setData(QString::fromStdString(item.row_id));
    action->setProperty("wexo_english_title", QString::fromStdString(localized_menu_title(item.title, "WexoKeyOnly")));
    if (item.action == "undo:" || item.action == "redo:") {
      bool redo = item.action == "redo:";
      action->setText(menu_text(redo ? undo_titles().redo : undo_titles().undo));
      undo_titles().rows.emplace_back(action, redo);
    }
    actions->rows.emplace_back(action, &item);
  }
}

// Marks the Mode rows of the front raster document and the palettes shown.
// What row titles read beyond the snapshot.
WexoRowTitleFacts row_title_facts(WexoDocManager* controller) {
  WexoRowTitleFacts facts;
  facts.guides_locked = WexoDocManager::guides_locked_preference();
  if (!controller || !controller->has_raster_document()) return facts;
  skiabridge::WexoDivuzModel& model = *controller->divuz_model;
  facts.quick_mask_active = model.quickMaskActive();
  facts.selection_edges_hidden = model.divuzDocument()->selection.hidden;
  if (photodoc::Layer* layer = model.activeLayer(); layer && layer->mask) facts.layer_mask_enabled = layer->mask->enabled;
  return facts;
}

void refresh_check_marks(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  std::optional<WexoDocState> state;
  WexoDocManager* controller = document_controller(window);
  if (controller) state = controller->doc_state_memo().current();
  std::optional<WexoRowTitleFacts> facts;
  std::optional<std::string> table;
  for (std::size_t k = begin; k < end && k < actions->rows.size(); ++k) {
    const auto& [action, item] = actions->rows[k];
    if (!item->row_id.empty()) {
      if (!facts) facts = row_title_facts(controller);
      std::optional<std::string> title =
          row_title_for_state(item->row_id, state.value_or(WexoDocState::empty()), *facts);
      if (title) action->setText(menu_text(localized_menu_title(*title)));
    }
    if (!action->isCheckable()) continue;
    if (!item->palette.empty()) {
      action->setChecked(is_palette_toggle(*item) && WexoPaletteManager::shared().isPaletteVisible(item->palette));
    } else if (auto mode = mode_ids().find(item->row_id); mode != mode_ids().end()) {
      action->setChecked(state && state->isDivuz && static_cast<int>(state->mode) == mode->second);
    } else if (item->row_id == "depth-8" || item->row_id == "depth-16") {
      action->setChecked(state && state->isDivuz && state->bitDepth == (item->row_id == "depth-8" ? 8 : 16));
    } else if (std::string name = WexoModeCommands::colorTableNameForRow(item->row_id); !name.empty()) {
      if (!table)
        table = controller && controller->has_raster_document() ? controller->divuz_model->matchingPresetTableName()
                                                                : std::string();
      action->setChecked(!table->empty() && *table == name);
    }
  }
}

QWidget* editable_text_focus() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->isReadOnly() ? nullptr : line;
  if (auto* text = qobject_cast<QTextEdit*>(focus)) return text->isReadOnly() ? nullptr : text;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return plain->isReadOnly() ? nullptr : plain;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->isReadOnly() ? nullptr : spin;
  return nullptr;
}

unsigned model_modifiers(Qt::KeyboardModifiers modifiers) {
  unsigned mask = 0;
  if (modifiers & Qt::ControlModifier) mask |= kModifierCommand;
  if (modifiers & Qt::AltModifier) mask |= kModifierOption;
  if (modifiers & Qt::MetaModifier) mask |= kModifierControl;
  if (modifiers & Qt::ShiftModifier) mask |= kModifierShift;
  return mask;
}

// Before Qt looks a key up among the shortcuts: a key that types text goes
// to the focused editable field; otherwise the front window's items are
// validated so that only enabled ones can take the key.
class ShortcutGate : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride: {
        WexoInputEvent::begin_next();
        auto* key = static_cast<QKeyEvent*>(event);
        if (editable_text_focus() && is_typing_key(key->text().toStdString(), model_modifiers(key->modifiers()))) {
          event->accept();
          return true;
        }
        if (QWidget* window = QApplication::activeWindow()) {
          QWidget* top = window;
          if (!menu_actions(top) && top->parentWidget()) top = top->parentWidget()->window();
          WexoMenuBuilder::refresh_enabled_states(top);
        }
        break;
      }
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
        if (watched->isWidgetType()) WexoInputEvent::begin_next();
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

WexoMenuBuilder::WexoMenuBuilder() {
  if (!g_current) g_current = this;
  // Decided before the Filter rows are first built.
  set_camera_raw_available(WexoCameraRawWindowController::isAvailable());
}

WexoMenuBuilder::~WexoMenuBuilder() {
  if (g_current == this) g_current = nullptr;
}

WexoMenuBuilder* WexoMenuBuilder::current() { return g_current; }

void WexoMenuBuilder::build_main_menu() {
  main_menu_model();
  if (!built_ && QApplication::instance() && g_current == this) {
    static ShortcutGate* gate = nullptr;
    if (!gate) {
      gate = new ShortcutGate(QApplication::instance());
      QApplication::instance()->installEventFilter(gate);
    }
  }
  built_ = true;
}

void WexoMenuBuilder::install_menu_bar(QMainWindow* window) {
  if (!built_ || !window) return;
  QMenuBar* bar = window->menuBar();
  bar->clear();
  delete menu_actions(window);
  auto* actions = new MenuActions(window);
  for (const WexoMenuBarMenu& menu_model : main_menu_model()) {
    QMenu* menu = bar->addMenu(menu_text(menu_model.title));
    menu->setToolTipsVisible(true);
    const std::size_t begin = actions->rows.size();
    add_items(menu, menu_model.items, window, this, actions);
    watch_menu(menu, window, actions, begin, actions->rows.size());
  }
}

std::vector<std::string> WexoMenuBuilder::collect_items_without_icon(QMainWindow* window) {
  QStringList paths;
  if (window) {
    for (QAction* top : window->menuBar()->actions()) {
      if (!top->menu()) continue;
      QString title = top->text().isEmpty() ? QString("App") : top->text();
      collect_without_icon(top->menu(), title, !top->isVisible(), paths);
    }
  }
  std::vector<std::string> out;
  for (const QString& path : paths) out.push_back(path.toStdString());
  return out;
}

void WexoMenuBuilder::refresh_enabled_states(QWidget* window) {
  MenuActions* actions = menu_actions(window);
  if (!actions) return;
  validate_rows(window, actions, 0, actions->rows.size());
}

bool WexoMenuBuilder::has_handler(std::string_view action) { return handlers().count(action) > 0; }

bool WexoMenuBuilder::validate_item(const WexoMenuBarItem& item, QWidget* window) {
  const WexoMenuEntry* row = item.row ? item.row : row_for_menu_item(item.row_id, item.action);
  if (row) {
    if (row->tag != WexoMenuTag::wired) return false;
    WexoDocManager* controller = document_controller(window);
    WexoDocState state = controller ? controller->doc_state_memo().current() : WexoDocState::empty();
    if (!row->is_enabled(state)) return false;
    if (item.submenu) return true;
  } else if (item.submenu) {
    return true;
  }
  if (is_palette_toggle(item)) return true;
  const Handler* handler = handler_for(item);
  return handler && handler->validate(item, window);
}

void WexoMenuBuilder::perform_item(const WexoMenuBarItem& item, QWidget* window) {
  if (is_palette_toggle(item)) {
    WexoDocManager* controller = document_controller(window);
    if (controller && WexoDocManager::binds_palette(item.palette)) {
      controller->toggle_palette(item.palette);
    } else {
      WexoPaletteManager::shared().togglePalette(item.palette);
    }
    return;
  }
  if (const Handler* handler = handler_for(item)) handler->perform(*this, item, window);
}

namespace {
std::string_view command_action(WexoMenuCommand command) {
  switch (command) {
    case WexoMenuCommand::open_document: return "openDocument:";
    case WexoMenuCommand::close_window: return "performClose:";
    case WexoMenuCommand::quit: return "terminate:";
    case WexoMenuCommand::undo: return "undo:";
    case WexoMenuCommand::redo: return "redo:";
    case WexoMenuCommand::show_settings: return "showAppSettings:";
    case WexoMenuCommand::show_errors: return "x_show_errors";
    case WexoMenuCommand::reset_palettes: return "x_reset_palettes_menu";
  }
  return {};
}

WexoMenuBarItem command_item(WexoMenuCommand command) {
  WexoMenuBarItem item;
  item.action = std::string(command_action(command));
  return item;
}
}  // namespace

void WexoMenuBuilder::perform(WexoMenuCommand command, QWidget* window) { perform_item(command_item(command), window); }

bool WexoMenuBuilder::validate(WexoMenuCommand command, QWidget* window) {
  return validate_item(command_item(command), window);
}

void WexoMenuBuilder::set_undo_titles(const std::string& undo_title, const std::string& redo_title) {
  UndoTitles& titles = undo_titles();
  titles.undo = undo_title;
  titles.redo = redo_title;
  std::erase_if(titles.rows, [](const auto& row) { return row.first.isNull(); });
  for (const auto& [action, redo] : titles.rows) action->setText(menu_text(redo ? redo_title : undo_title));
}

const std::string& WexoMenuBuilder::undo_title() { return undo_titles().undo; }

const std::string& WexoMenuBuilder::redo_title() { return undo_titles().redo; }

void WexoMenuBuilder::apply_window_frame(QWidget* window, bool display, const QRect& frame) {
  if (!window) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  bool covers = false;
  if (screen) {
    QRect visible = screen->availableGeometry();
    covers = std::abs(frame.left() - visible.left()) <= 1 && std::abs(frame.top() - visible.top()) <= 1 &&
             std::abs(frame.right() - visible.right()) <= 1 && std::abs(frame.bottom() - visible.bottom()) <= 1;
  }
  // The window manager sizes a maximised window, decorations included; asking
  // it for the whole visible area again is refused without a reply, and Qt's
  // idea of the window's size is then left larger than the window.
  if (covers && window->isVisible() && window->isMaximized()) return;
  // `frame` is the outer frame; Qt places the client area inside the
  // decorations, which are known once the window is shown.
  QMargins decorations;
  if (window->isVisible()) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    decorations = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
  }
  window->setGeometry(frame.marginsRemoved(decorations));
  if (screen) {
    window->setWindowState(covers ? (window->windowState() | Qt::WindowMaximized)
                                  : (window->windowState() & ~Qt::WindowMaximized));
  }
  if (display && window->isVisible()) window->update();
}

}  // namespace brenlow

