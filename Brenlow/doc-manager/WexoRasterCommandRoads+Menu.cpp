// The Image, Select, Edit and Mode menu rows of a window's raster command
// roads.

#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"

#include <QGuiApplication>

#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"
#include "Brenlow/models/window-controller/WexoProfileCommands.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

// Fills Mode ▸ Channel with the front raster document's channels, the
// target checked; without a document it holds one disabled "Composite".
void fill_channel_menu(QMenu* menu, QMainWindow* window) {
  // The session is looked up on each fill, so the rows reflect what the window holds at the moment
  // the menu opens.
  WexoWindowSession* controller = document_controller(window);
  // The English title is kept as a property because the visible text is localised; the check for
  // an existing placeholder below compares that property and so works in any language.
  const auto add_placeholder = [menu] {
    QAction* composite = menu->addAction(menu_text(localized_menu_title("Composite")));
    composite->setProperty("wexo_english_title", QStringLiteral("Composite"));
    composite->setEnabled(false);
  };
  if (!controller || !controller->has_raster_document()) {
    // If the placeholder is already the menu's one row, it is left in place and nothing is
    // rebuilt. Any other content, such as channel rows from a document since closed, is cleared
    // first.
    const QList<QAction*> present = menu->actions();
    if (present.size() == 1 && present.front()->property("wexo_english_title").toString() == "Composite") return;
    menu->clear();
    add_placeholder();
    return;
  }
  // The rows are rebuilt from scratch on every fill, so a renamed, added or removed channel, or a
  // new target, shows at the next opening. Clearing also drops the old rows' connections, since
  // each row is its own connection's context.
  menu->clear();
  // The rows outlive this call and may be triggered later, so they hold the window through a
  // QPointer, which turns null when the window is destroyed.
  QPointer<QMainWindow> target(window);
  const auto items =
      WexoModeCommands::channelMenuItems(controller->raster().divuz_model()->channelsAndMasks().channels());
  for (const WexoModeCommands::ChannelMenuItem& channel : items) {
    // The model decides where groups begin; a separator is put before the flagged channel, not
    // after the previous one.
    if (channel.separatorBefore) menu->addSeparator();
    QAction* row = menu->addAction(menu_text(channel.title));
    // The row carries the model's own channel number, not its position in the menu, which
    // separators would shift.
    row->setData(QVariant::fromValue<qlonglong>(channel.row));
    row->setCheckable(true);
    row->setChecked(channel.checked);
    // The number is copied out because the channel is a reference into a local list that is gone
    // when this function returns, while the click comes later.
    const std::int64_t number = channel.row;
    QObject::connect(row, &QAction::triggered, row, [target, number] {
      // The session is resolved again at the click, and a destroyed window or a missing session
      // makes the click do nothing.
      if (WexoWindowSession* c = target ? document_controller(target) : nullptr)
        c->roads().raster_command_roads().modeCommands().selectChannel(number);
    });
  }
  // A document that reports no channels still gets the disabled placeholder, so the submenu
  // doesn't open empty.
  if (items.empty()) add_placeholder();
}

}  // namespace

// Builds a table from action name to row command. In an entry the first function performs the
// command and the second says whether it applies. No function captures this object: each finds the
// session, and through it the command objects, from the widget it is handed. Order matters at two
// places: the entry for x_image_map: copies the one for x_image_adjust:, and the text-edit
// wrapping at the end needs the finished clipboard and Select All entries.
WexoMenuRowCommands WexoRasterCommandRoads::menuCommands() {
  WexoMenuRowCommands t;
  // This gate asks only for a session, not for a raster document, so it is weaker than the gates
  // built on the raster lookup further down.
  const auto has_controller = [](const auto&, QWidget* w) { return document_controller(w) != nullptr; };
  // One entry serves a whole family of rows: the action name is shared, and the row id passed on
  // tells the geometry command which flip was chosen. The other entries that read item.row_id work
  // the same way.
  t["x_image_flip:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().raster_command_roads().imageGeometry().flipImage(item.row_id);
                        },
                        has_controller};
  t["x_image_rotate:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w))
                              c->roads().raster_command_roads().imageGeometry().rotateImage(item.row_id);
                          },
                          has_controller};
  t["x_image_effect:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w))
                              c->roads().raster_command_roads().imageGeometry().showImageEffect(item.row_id);
                          },
                          has_controller};
  t["x_layer_transform:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                               if (WexoWindowSession* c = document_controller(w))
                                 c->roads().raster_command_roads().imageGeometry().transformLayer(item.row_id);
                             },
                             has_controller};
  // The profile command itself decides whether it can run. The null test comes first, so a widget
  // without a session gives false instead of being dereferenced.
  const auto profiles_ready = [](const auto&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().raster_command_roads().profileCommands().canRun();
  };
  t["x_assign_profile"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             if (WexoWindowSession* c = document_controller(w))
                               c->roads().raster_command_roads().profileCommands().showAssignProfile();
                           },
                           profiles_ready};
  t["x_convert_to_profile"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoWindowSession* c = document_controller(w))
                                   c->roads().raster_command_roads().profileCommands().showConvertProfile();
                               },
                               profiles_ready};
  t["x_image_size"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                         if (WexoWindowSession* c = document_controller(w))
                           c->roads().raster_command_roads().imageGeometry().showImageSize();
                       },
                       has_controller};
  // Shared by Auto Align and Focus Stack; Straighten has a narrower question of its own and asks
  // canStraighten instead.
  const auto optics_ready = [](const auto&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().raster_command_roads().opticsCommands().canRun();
  };
  t["x_ai_depth_map"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            // The keys held now, not those of the menu's event.
                            const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
                            if (WexoWindowSession* c = document_controller(w))
                              c->roads().raster_command_roads().depthMapCommand().x_ai_depth_map(alt);
                          },
                          [](const auto&, QWidget* w) {
                            // Needs a raster document, not just a session, unlike the size and
                            // crop rows around it.
                            WexoWindowSession* c = document_controller(w);
                            return c && c->has_raster_document();
                          }};
  t["x_optics_straighten"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
    if (WexoWindowSession* c = document_controller(w)) c->roads().raster_command_roads().opticsCommands().straighten();
                              },
                              [](const auto&, QWidget* w) {
                                // Asked of the optics command each time the gate runs, so the
                                // answer follows the document's present state and isn't fixed when
                                // the table is built.
                                WexoWindowSession* c = document_controller(w);
                                return c && c->roads().raster_command_roads().opticsCommands().canStraighten();
                              }};
  t["x_optics_auto_align"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = document_controller(w))
                                  c->roads().raster_command_roads().opticsCommands().showAutoAlign();
                              },
                              optics_ready};
  t["x_optics_focus_stack"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoWindowSession* c = document_controller(w))
                                   c->roads().raster_command_roads().opticsCommands().showFocusStack();
                               },
                               optics_ready};
  t["x_canvas_size"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().raster_command_roads().imageGeometry().showCanvasSize();
                        },
                        has_controller};
  // Image ▸ Trap and Mode ▸ Split and Merge Channels; the rows' gates say
  // which documents they apply to.
  t["x_trap"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w))
                     c->roads().raster_command_roads().channelCommands().showTrap();
                 },
                 [](const auto&, QWidget* w) {
                   WexoWindowSession* c = document_controller(w);
                   // The order of the tests matters: the model is read only once
                   // has_raster_document has held. All three model conditions must then hold: mode
                   // 4, paint target 0 and a nonzero active pixel layer id. Mode 4 with paint
                   // target 1 is therefore refused even if a pixel layer is active.
                   return c && c->has_raster_document() && c->raster().divuz_model()->mode() == 4 &&
                          c->raster().divuz_model()->channelsAndMasks().activePaintTarget() == 0 &&
                          c->raster().divuz_model()->activePixelLayerIdOrError(nullptr) != 0;
                 }};
  t["x_image_calculate:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                               if (WexoWindowSession* c = document_controller(w))
                                 c->roads().raster_command_roads().channelCommands().showCalculations(item.row_id);
                             },
                             [](const auto&, QWidget* w) {
                               WexoWindowSession* c = document_controller(w);
                               // The row applies only if at least one calculation source is found
                               // for this document's rows and columns. The collecting call returns
                               // a pair and its second part is the list tested here; it runs anew
                               // whenever the gate is asked.
                               return c && c->has_raster_document() &&
                                      !c->roads()
                                           .raster_command_roads()
                                           .channelCommands()
                                           .collectCalculationSources(c->raster().divuz_model()->rows(),
                                                                      c->raster().divuz_model()->cols())
                                           .second.empty();
                             }};
  t["x_apply_image"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().raster_command_roads().channelCommands().showApplyImage();
                        },
                        [](const auto&, QWidget* w) {
                          WexoWindowSession* c = document_controller(w);
                          // Leaving here first is what allows the model to be bound as a reference
                          // on the next line.
                          if (!c || !c->has_raster_document()) return false;
                          skiabridge::RasterSession& m = *c->raster().divuz_model();
                          // Modes 0 and 2 are refused outright. In other modes a nonzero paint
                          // target is enough by itself, while target 0 also needs an active pixel
                          // layer: mode 3 with target 0 and layer id 0 gives false, mode 3 with
                          // target 1 passes on. The sources are collected last, so that work is
                          // skipped when a cheaper test has already failed.
                          return m.mode() != 0 && m.mode() != 2 &&
                                 (m.channelsAndMasks().activePaintTarget() != 0 ||
                                  m.activePixelLayerIdOrError(nullptr) != 0) &&
                                 !c->roads()
                                      .raster_command_roads()
                                      .channelCommands()
                                      .collectApplyImageSources(m.rows(), m.cols())
                                      .second.empty();
                        }};
  // Mode ▸ New and Delete Channel; the rows' gates say when they apply.
  t["x_channel_new"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
    if (WexoWindowSession* c = document_controller(w)) c->roads().raster_command_roads().channelCommands().newChannel();
                        },
                        [](const auto&, QWidget* w) {
                          WexoWindowSession* c = document_controller(w);
                          // Excludes the same two modes, 0 and 2, as Apply Image, but asks nothing
                          // about the layer or the paint target.
                          return c && c->has_raster_document() && c->raster().divuz_model()->mode() != 0 &&
                                 c->raster().divuz_model()->mode() != 2;
                        }};
  t["x_channel_delete"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             if (WexoWindowSession* c = document_controller(w))
                               c->roads().raster_command_roads().channelCommands().deleteChannel();
                           },
                           [](const auto&, QWidget* w) {
                             WexoWindowSession* c = document_controller(w);
                             // The value is an index, so 0 is a valid alpha channel and the test
                             // must be for at least 0, not for nonzero. With index 0 the row
                             // applies; with -1 it doesn't.
                             return c && c->has_raster_document() &&
                                    c->raster().divuz_model()->channelsAndMasks().activeAlphaChannelIndex() >= 0;
                           }};
  t["x_channel_split"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w))
                              c->roads().raster_command_roads().channelCommands().splitChannels();
                          },
                          [](const auto&, QWidget* w) {
                            WexoWindowSession* c = document_controller(w);
                            // Splitting needs at least two channels to separate: a count of 1
                            // turns the row off, a count of 2 turns it on.
                            return c && c->has_raster_document() &&
                                   c->raster().divuz_model()->channelsAndMasks().splitChannelCount() >= 2;
                          }};
  t["x_channel_merge"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoWindowSession* c = document_controller(w))
                              c->roads().raster_command_roads().channelCommands().showMergeChannels();
                          },
                          [](const auto&, QWidget* w) {
                            WexoWindowSession* c = document_controller(w);
                            // Merging depends on how many candidates the channel command finds,
                            // not on this document's own channel count. With a single candidate
                            // there is nothing to merge it with, so two is the minimum.
                            return c && c->has_raster_document() &&
                                   c->roads().raster_command_roads().channelCommands().mergeCandidates().size() >= 2;
                          }};
  t["x_divuz_crop"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                         // The perform function passes the crop on without looking at the
                         // selection, and the gate here doesn't ask for one either, so whatever
                         // happens without a selection is up to the geometry command.
                         if (WexoWindowSession* c = document_controller(w))
                           c->roads().raster_command_roads().imageGeometry().cropToSelection();
                       },
                       has_controller};
  t["x_mode_set:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                        if (WexoWindowSession* c = document_controller(w))
                          c->roads().raster_command_roads().modeCommands().setModeRow(item.row_id);
                      },
                      has_controller};
  t["x_color_table:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                           if (WexoWindowSession* c = document_controller(w))
                             c->roads().raster_command_roads().modeCommands().colorTableCommand(item.row_id);
                         },
                         [](const WexoMenuBarItem& item, QWidget* w) {
                           // The edit row passes by its id, since it stands for no named table.
                           // Any other row must map to a table name; an id that maps to none
                           // yields an empty string and the row is off.
                           WexoWindowSession* c = document_controller(w);
                           return c && c->has_raster_document() &&
                                  (item.row_id == "color-table-edit" ||
                                   !WexoModeCommands::colorTableNameForRow(item.row_id).empty());
                         }};
  t["x_separation_setup"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               // Separation setup is called on the roads object directly, not on
                               // one of its command objects as in the neighbouring entries.
                               if (WexoWindowSession* c = document_controller(w))
                                 c->roads().raster_command_roads().showSeparationSetup();
                             },
                             has_controller};
  t["x_mode_depth:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().raster_command_roads().modeCommands().setDepthRow(item.row_id);
                        },
                        has_controller};
  // The Select menu and the raster clipboard of the Edit menu.
  const auto raster = [](QWidget* w) -> WexoWindowSession* {
    // Folds two failures into one null: no session for the widget, or a session without a raster
    // document. A non-null result therefore means the model may be read, which the lambdas below
    // rely on. They capture this helper by value, because they outlive this function.
    WexoWindowSession* c = document_controller(w);
    return c && c->has_raster_document() ? c : nullptr;
  };
  // Makes an entry from a pointer to a WexoSelectCommands method that takes no arguments. The
  // method is called on the command object of the window found at the click, so one table entry
  // works for whichever window it is asked about. The perform side looks up the session again and
  // doesn't rely on an earlier gate answer.
  const auto select_command = [raster](void (WexoSelectCommands::*command)()) {
    return WexoMenuRowCommand{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = raster(w))
                                  (c->roads().raster_command_roads().selectCommands().*command)();
                              },
                              [raster](const auto&, QWidget* w) { return raster(w) != nullptr; }};
  };
  t["x_select_all"] = select_command(&WexoSelectCommands::selectAll);
  // Two action names lead to the same deselect method; a change to how deselecting is gated has to
  // be made for both entries.
  t["x_select_none"] = select_command(&WexoSelectCommands::deselect);
  t["x_deselect_all"] = select_command(&WexoSelectCommands::deselect);
  t["x_select_reselect"] = select_command(&WexoSelectCommands::reselect);
  t["x_select_inverse"] = select_command(&WexoSelectCommands::inverse);
  // Takes only the perform half of the ready-made entry and pairs it with a stricter gate, since a
  // raster document alone isn't enough here: the select command must also agree.
  t["x_select_all_layers"] = {select_command(&WexoSelectCommands::allLayers).perform,
                              [raster](const auto&, QWidget* w) {
                                WexoWindowSession* c = raster(w);
                                return c && c->roads().raster_command_roads().selectCommands().canSelectAllLayers();
                              }};
  // From here to Quick Mask the gate is just the presence of a raster document. None of these rows
  // is switched off here for lack of a selection, so the methods themselves meet that case.
  t["x_select_grow"] = select_command(&WexoSelectCommands::grow);
  t["x_select_similar"] = select_command(&WexoSelectCommands::similar);
  t["x_select_fringe"] = select_command(&WexoSelectCommands::openFringe);
  t["x_select_feather"] = select_command(&WexoSelectCommands::openFeather);
  t["x_select_to_alpha"] = select_command(&WexoSelectCommands::saveSelection);
  t["x_select_from_alpha"] = select_command(&WexoSelectCommands::loadSelection);
  t["x_select_quick_mask"] = select_command(&WexoSelectCommands::toggleQuickMask);
  t["x_toggle_hide_edges"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                // Toggles by writing back the opposite of the flag read from the
                                // document's selection. The state lives in the model, so this
                                // entry keeps none of its own and can't drift from it.
                                if (WexoWindowSession* c = raster(w))
                                  c->raster().divuz_model()->selection().setSelectionHidden(
                                      !c->raster().divuz_model()->selection().selectionHidden());
                              },
                              [raster](const auto&, QWidget* w) {
                                // Without a selection there are no edges to hide, so the row is
                                // off even though a raster document is open.
                                WexoWindowSession* c = raster(w);
                                return c && c->raster().divuz_model()->selection().hasSelection();
                              }};
  // Shared by Copy, Copy Merged and Cut, which all need selected pixels. The null test has to
  // precede the model access.
  const auto with_selection = [raster](const auto&, QWidget* w) {
    WexoWindowSession* c = raster(w);
    return c && c->raster().divuz_model()->selection().hasSelection();
  };
  const auto can_paste = [raster](const auto&, QWidget* w) {
    // Two sources will do: an image on the raster clipboard, or a TIFF file URL on the pasteboard.
    // The pasteboard is consulted only when the raster clipboard has no image. No selection is
    // needed in the target document.
    return raster(w) != nullptr && (skiabridge::SelectionJob::hasClipboardImage() ||
                                    WexoPlaceRoads::pasteboardTIFFFileURL().has_value());
  };
  t["copy:"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                  // Copy and Copy Merged share one method; false here and true in the next entry
                  // are the whole difference between them.
                  if (WexoWindowSession* c = raster(w)) c->roads().raster_command_roads().copy(false);
                },
                with_selection};
  t["x_copy_merged"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (WexoWindowSession* c = raster(w)) c->roads().raster_command_roads().copy(true);
                        },
                        with_selection};
  // Fill, Stroke, Clear, Define Pattern and Defringe of raster windows.
  const auto fill_command = [raster](void (WexoFillCommands::*command)(), auto can) {
    return WexoMenuRowCommand{[raster, command](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = raster(w))
                                  (c->roads().raster_command_roads().fillCommands().*command)();
                              },
                              [raster, can](const auto& item, QWidget* w) {
                                // The session is tested before the model is dereferenced, so a
                                // condition passed in never has to handle a missing document.
                                WexoWindowSession* c = raster(w);
                                return c && can(item, *c->raster().divuz_model());
                              }};
  };
  // Accepts whatever model it gets. The wrapper has already ruled out windows without a raster
  // document, so Fill needs nothing more, while Stroke and Clear use the selection test beside it.
  const auto any_raster = [](const auto&, skiabridge::RasterSession&) { return true; };
  const auto selected = [](const auto&, skiabridge::RasterSession& m) { return m.selection().hasSelection(); };
  t["x_fill"] = fill_command(&WexoFillCommands::showFillDialog, any_raster);
  t["x_stroke"] = fill_command(&WexoFillCommands::showStrokeDialog, selected);
  t["x_clear"] = fill_command(&WexoFillCommands::clearToBackground, selected);
  // Here the model's own fill and stroke part decides, so the rule for when defringing is possible
  // stays with the code that does it.
  t["x_select_defringe"] = fill_command(&WexoFillCommands::showDefringe, [](const auto&, skiabridge::RasterSession& m) {
    return m.fillStroke().canDefringe();
  });
  // Image ▸ Adjustments: the rows whose dialogs are built; the rows'
  // gates say in which documents each applies.
  t["x_image_adjust:"] = {[raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                            // Two row ids go to the palettes and everything else falls through to
                            // the dialog dispatcher. The ids accepted here and those in the gate
                            // must be kept in step: a new palette row added to only one of them
                            // would either stay off or be sent to the wrong place.
                            WexoWindowSession* c = raster(w);
                            if (!c) return;
                            // HSL Curves is a palette, not a dialog.
                            if (item.row_id == "hsl-curves")
                              c->palettes().toggle_palette("HSL Curves");
                            else if (item.row_id == "color-wheels")
                              c->palettes().show_color_wheels(false);
                            else
                              c->roads().raster_command_roads().adjustCommands().dispatch(item.row_id);
                          },
                          [raster](const WexoMenuBarItem& item, QWidget* w) {
                            // The two palette rows are named beside opensDialog because they are
                            // handled before the dialog dispatcher is reached. The entry for
                            // x_image_map: is a copy of this one, so a change here applies to it
                            // as well.
                            return raster(w) != nullptr &&
                                   (WexoAdjustCommands::opensDialog(item.row_id) || item.row_id == "hsl-curves" ||
                                    item.row_id == "color-wheels");
                          }};
  // Layer ▸ New Adjustment Layer: the kinds whose road is built and whose
  // layers draw in the document's mode.
  t["x_layer_new_adjustment:"] = {
      [raster](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
        // Follows the same split as the adjustment rows, but with ids that begin with adj-. The
        // Color Wheels palette is opened with true here and with false there, so the two routes
        // must not be merged without keeping that argument.
        WexoWindowSession* c = raster(w);
        if (!c) return;
        if (item.row_id == "adj-hsl-curves")
          c->palettes().new_hsl_curves_layer();
        else if (item.row_id == "adj-color-wheels")
          c->palettes().show_color_wheels(true);
        else
          c->roads().raster_command_roads().adjustmentLayerCommands().newAdjustmentLayer(item.row_id);
      },
      [raster](const WexoMenuBarItem& item, QWidget* w) {
        WexoWindowSession* c = raster(w);
        // The two palette kinds are offered in mode 3 only, and this early return keeps them from
        // reaching offersKind. With no session the condition is false, and control falls to the
        // last return, which gives false as well.
        if (c && (item.row_id == "adj-hsl-curves" || item.row_id == "adj-color-wheels"))
          return c->raster().divuz_model()->mode() == 3;
        // All other kinds are judged by row id and document mode together, so the same row can be
        // on in one document and off in another.
        return c && WexoAdjustmentLayerCommands::offersKind(item.row_id, c->raster().divuz_model()->mode());
      }};
  t["x_layer_content_options:"] = {
      [raster](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
        // The active layer's id is read at the click, so the command edits whichever layer is
        // active then, not the one active when the gate was last asked.
        if (WexoWindowSession* c = raster(w))
          c->roads().raster_command_roads().adjustmentLayerCommands().editAdjustmentLayer(
              c->raster().divuz_model()->layers().activeLayerId());
      },
      [raster](const WexoMenuBarItem&, QWidget* w) {
        WexoWindowSession* c = raster(w);
        // Tests the same active layer id that the perform function edits; both sides must go on
        // reading it from the same place.
        return c && WexoAdjustmentLayerCommands::opensLayer(*c->raster().divuz_model(),
                                                            c->raster().divuz_model()->layers().activeLayerId());
      }};
  // Image ▸ Invert … Arbitrary Map: the rows whose dialogs are built.
  t["x_image_map:"] = t["x_image_adjust:"];
  // Image ▸ Histogram… and the welcome window's card; the row's gate says
  // which documents it reads.
  t["x_histogram"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                        // Gated on the raster document alone, without asking for a selection or a
                        // particular mode.
                        if (WexoWindowSession* c = raster(w))
                          c->roads().raster_command_roads().adjustCommands().showHistogram();
                      },
                      [raster](const auto&, QWidget* w) { return raster(w) != nullptr; }};
  t["x_define_pattern"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
    if (WexoWindowSession* c = raster(w)) c->roads().raster_command_roads().fillCommands().showDefinePatternDialog();
                           },
                           [raster](const auto&, QWidget* w) {
                             // A pattern is defined from the selected area, so an open raster
                             // document without a selection leaves the row off.
                             WexoWindowSession* c = raster(w);
                             return c && c->raster().divuz_model()->selection().hasSelection();
                           }};
  // Edit ▸ Define Brush… names the tip first; the Brushes palette's
  // Define Brush sends the action without the dialog.
  const auto with_selection_raster = [raster](const auto&, QWidget* w) {
    // The same test as with_selection, kept under its own name for the two Define Brush entries; a
    // change to what counts as a selection must reach both.
    WexoWindowSession* c = raster(w);
    return c && c->raster().divuz_model()->selection().hasSelection();
  };
  t["x_define_brush_named"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoWindowSession* c = raster(w))
                                   c->roads().raster_command_roads().defineBrushCommand().showDefineBrushNameDialog();
                               },
                               with_selection_raster};
  // A vector window's Define Brush is the vector brushes store's.
  t["x_define_brush"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                           // The last function of this entry asks only for a raster window, while
                           // the gate also asks for a selection. In a raster window with nothing
                           // selected the gate is false and the last function still true; in a
                           // vector window both are false.
                           if (WexoWindowSession* c = raster(w))
                             c->roads().raster_command_roads().defineBrushCommand().defineBrush();
                         },
                         with_selection_raster, nullptr, [raster](QWidget* w) { return raster(w) != nullptr; }};
  t["cut:"] = {[raster](WexoMenuBuilder&, const auto&, QWidget* w) {
                 // Cut shares Copy's gate, and it too is wrapped for text editing at the end of
                 // this function.
                 if (WexoWindowSession* c = raster(w)) c->roads().raster_command_roads().cut();
               },
               with_selection};
  // Only the first element spells out std::pair; that fixes the list's type and lets the others be
  // written as bare braces. The number selects the kind of paste: 0 for paste:, 1 for x_paste_into
  // and 2 for x_paste_behind.
  for (const auto& [action, kind] : {std::pair{"paste:", 0}, {"x_paste_into", 1}, {"x_paste_behind", 2}}) {
    // A lambda can't capture a structured binding before C++20, so the kind is first copied to a
    // plain variable.
    const int paste_kind = kind;
    // All three kinds share one gate, so Paste Into is not switched off here when the document has
    // no selection.
    t[action] = {[raster, paste_kind](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = raster(w)) c->roads().raster_command_roads().paste(paste_kind);
                 },
                 can_paste};
  }
  // This row only opens a submenu, so it has no perform function and its gate is always true. Its
  // last function receives the new submenu and prepares it.
  t["x_channel_menu"] = {nullptr, menu_row_always, nullptr, nullptr,
                         [](WexoMenuBuilder&, QMenu* sub, QMainWindow* window) {
                           // The submenu's handler runs long after this call, so the window is
                           // held through a QPointer here too.
                           QPointer<QMainWindow> target(window);
                           // Filling is tied to aboutToShow, so the channels are read just before
                           // each opening and nothing has to be updated while the menu is closed.
                           // The submenu is the connection's context, which ends the connection
                           // with it.
                           QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] {
                             if (target) fill_channel_menu(sub, target);
                           });
                         }};
  // Text typed on the image takes the clipboard rows and Select All.
  for (const auto& [action, command] : {std::pair{"copy:", "copy"}, {"cut:", "cut"}, {"paste:", "paste"},
                                        {"x_select_all", "selectall"}}) {
    // Wraps the finished entry and stores it under the same name, with the raster command moved
    // inside. This has to stay after those four entries are assigned: run earlier, it would wrap
    // an empty entry, and the later assignment would then replace the wrapper.
    t[action] = text_edit_first(command, std::move(t[action]));
  }
  return t;
}

}  // namespace brenlow
