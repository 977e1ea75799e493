/*
 * Decides which text commands a vector window can run and runs them from the menu. The menu table
 * asks canRun to enable a row and again just before run. Both route an action by its name: wrap
 * and thread rows go through a table to AreaTextThreads, frame rows go to AreaTextFits, and the
 * rest go to the engine or open a dialog. The dialogs share one pattern, in which a sheet box is
 * made first, captured by the buttons so they can close it, and then presented with the view.
 * Canvas roles and the engine are fetched when needed, because a window may lack either.
 */
#include "Brenlow/doc-manager/WexoVectorTypeRoads.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "Brenlow/dialogs/vector/WexoAreaTypeOptionsDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/dialogs/vector/WexoTextValueDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoTypeOnPathOptionsDialogWidget.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/models/dialogs/WexoTextValuePreview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoTextValueCommands.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoMenuAvailability.h"
#include "SkiaBridge/canvas-tools/area_text_fits.h"
#include "SkiaBridge/canvas-tools/area_text_threads.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "Brenlow/doc-manager/WexoWindowView.h"

namespace brenlow {

namespace {

// The actions this job answers.
constexpr std::string_view kTypeActions[] = {"x_text_align:",          "x_change_case:",      "x_text_tracking",
                                             "x_text_leading",         "x_text_word_spacing", "x_type_on_path_options",
                                             "x_area_type_options",    "x_type_fit_headline", "x_fit_rect_to_text",
                                             "x_type_wrap_make",       "x_type_wrap_release", "x_text_thread_create",
                                             "x_text_thread_release",  "x_text_thread_remove"};

// The wrap and thread rows: each enabled by its bit of the selection's caps.
struct FlowRow {
  std::string_view action;
  // Chooses which capability set canRun reads; anything other than "wrap" is looked up among the
  // thread capabilities.
  const char* caps;  // "wrap" or "thread"
  const char* key;
  // A pointer to the member function, so each row ties its enable test to the call it makes and
  // run needs no branch per action.
  bool (skiabridge::AreaTextThreads::*run)();
};
constexpr FlowRow kFlowRows[] = {
    {"x_type_wrap_make", "wrap", "make", &skiabridge::AreaTextThreads::textWrapMake},
    {"x_type_wrap_release", "wrap", "release", &skiabridge::AreaTextThreads::textWrapRelease},
    {"x_text_thread_create", "thread", "create", &skiabridge::AreaTextThreads::textThreadCreate},
    {"x_text_thread_release", "thread", "release", &skiabridge::AreaTextThreads::textThreadRelease},
    {"x_text_thread_remove", "thread", "remove", &skiabridge::AreaTextThreads::textThreadRemove},
};

// The pointer refers to the constant table and stays valid. Null means the action is not a wrap or
// thread row, and callers use that to route on.
const FlowRow* flow_row(std::string_view action) {
  for (const FlowRow& row : kFlowRows) {
    if (row.action == action) return &row;
  }
  return nullptr;
}

// canRun and run each test two of these names and treat the third as the options dialog, so a name
// added here needs its own branch in both.
bool is_frame_action(std::string_view action) {
  return action == "x_area_type_options" || action == "x_type_fit_headline" || action == "x_fit_rect_to_text";
}

}  // namespace

WexoSkiaEngine* WexoVectorTypeRoads::engine() const {
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

bool WexoVectorTypeRoads::editingText() const {
  WexoSkiaEngine* e = engine();
  // The hook is optional and may give no id or an empty one; all of these count as not editing
  // text.
  if (!e || !e->textEditTargetNid) return false;
  const std::optional<std::string> nid = e->textEditTargetNid();
  return nid && !nid->empty();
}

bool WexoVectorTypeRoads::selectionHasText() const {
  WexoSkiaEngine* e = engine();
  return e && e->selectionIsText();
}

// Tests the special groups first and returns from each, so only alignment, case and the value
// dialogs reach the text tests at the end. The variant plays no part in the answer.
bool WexoVectorTypeRoads::canRun(std::string_view action, std::string_view) const {
  if (!engine()) return false;
  if (const FlowRow* flow = flow_row(action)) {
    const std::optional<skiabridge::ToolRoles> canvas = manager_.canvas_roles();
    if (!canvas) return false;
    const skiabridge::AreaTextThreads threads(*canvas);
    const nlohmann::json caps = std::string_view(flow->caps) == "wrap" ? threads.textWrapCaps() : threads.textThreadCaps();
    // A missing key reads as 0 and disables the row. For the make row, a capability of 1 under
    // "make" enables it.
    return caps.value(flow->key, 0) == 1;
  }
  if (is_frame_action(action)) {
    const std::optional<skiabridge::ToolRoles> canvas = manager_.canvas_roles();
    if (!canvas) return false;
    const skiabridge::AreaTextFits fits(*canvas);
    if (action == "x_type_fit_headline") return fits.canFitHeadline();
    if (action == "x_fit_rect_to_text") return fits.canFitAreaTextToContent();
    // Reached only for the area type options, the one frame action left after the two tests above.
    return fits.soleFittableAreaText() != 0;
  }
  if (action == "x_type_on_path_options") {
    return manager_.tools().selection_refresh().availability().type_on_path_options_available;
  }
  // Text being edited in place is enough for the remaining actions, whatever the selection holds.
  if (editingText()) return true;
  // Change case reads the info panel's snapshot of the selection, while the other text actions ask
  // the engine.
  if (action == "x_change_case:") {
    const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
    return panel && panel->has_selection && panel->tagName == "text";
  }
  return selectionHasText();
}

// Does not check canRun itself, so callers should ask first. An action that matches no branch does
// nothing.
void WexoVectorTypeRoads::run(std::string_view action, std::string_view variant) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  if (action == "x_text_align:") {
    // The variant is the menu row's id and carries the alignment; a row without one changes
    // nothing.
    if (!variant.empty()) e->js_set_text_align_a(variant);
  } else if (action == "x_change_case:") {
    if (!variant.empty()) changeCase(variant);
  } else if (textValueCommand(action)) {
    openTextValueDialog(action);
  } else if (action == "x_type_on_path_options") {
    openTypeOnPathOptions();
  } else if (const FlowRow* flow = flow_row(action); flow && manager_.canvas()) {
    // Reached only with a canvas. Without one a wrap or thread action falls through to the frame
    // test, which does not know its name, and nothing happens.
    skiabridge::AreaTextThreads threads(*manager_.canvas_roles());
    (threads.*(flow->run))();
  } else if (const std::optional<skiabridge::ToolRoles> canvas = manager_.canvas_roles();
             canvas && is_frame_action(action)) {
    skiabridge::AreaTextFits fits(*canvas);
    if (action == "x_type_fit_headline") {
      fits.fitHeadline();
    } else if (action == "x_fit_rect_to_text") {
      fits.fitAreaTextToContent();
    } else if (const nlohmann::json snapshot = fits.areaTypeOptions(); snapshot.is_object()) {
      std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
      presentAreaTypeOptions(false, snapshot, [weak](const nlohmann::json& options) {
        std::shared_ptr<WexoWindowSession> manager = weak.lock();
        // The canvas roles are fetched again when the user confirms, because the window or its
        // canvas may have gone while the dialog was open; the options are then dropped.
        if (const std::optional<skiabridge::ToolRoles> canvas = manager ? manager->canvas_roles() : std::nullopt)
          skiabridge::AreaTextFits(*canvas).setAreaTypeOptions(options);
      });
    }
  }
}

void WexoVectorTypeRoads::changeCase(std::string_view mode) {
  WexoSkiaEngine* e = engine();
  if (!manager_.canvas()) {
    // Without a canvas there is no in-place editing to route the command to.
    const std::string routed = "case_" + std::string(mode);
    // The missing canvas is only reported and logged; the command still goes to the engine
    // afterwards. The reported name is the mode with "case_" in front.
    utilities::reportDeadPath("skia:edit_command_smart", std::nullopt, routed);
    utilities::QiroLogger::shared().log(
        "edit_command_smart('" + routed +
            "'): no native twin webview-free — the invoking control must be claimed natively or greyed (GAP-TEXT-12)",
        3);
  }
  // The engine hands the mode to the text edited in place first.
  e->js_set_text_case_a(mode);
}

// Gives back the box and a weak reference to the preview, so a caller can watch the preview
// without prolonging its life. An unknown action or a missing engine gives an empty result and no
// dialog.
WexoVectorTypeRoads::OpenTextValue WexoVectorTypeRoads::openTextValueDialog(std::string_view action) {
  const WexoTextValueCommand* command = textValueCommand(action);
  WexoSkiaEngine* e = engine();
  if (!command || !e) return {};
  // The same value fills the dialog's field and tells the preview where it began.
  const double start = textValueStart(*e, *command);
  WexoTextValuePreview::Operations operations = textValuePreviewOperations(manager_.vector().skia_engine(), *command);
  auto preview = std::make_shared<WexoTextValuePreview>(std::move(operations), start);
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoTextValuePreview> weak_preview = preview;
  auto* view = new WexoTextValueDialogWidget(
      command->title, "px",
      [weak_preview](double v) {
        if (auto p = weak_preview.lock()) p->update(v);
      },
      [box] { box->closeDialog(); },
      [weak_preview, box](double v) {
        // The commit has to come before the close: closing runs the revert, which would otherwise
        // undo the previewed value before it was kept.
        if (auto p = weak_preview.lock()) p->commit(v);
        box->closeDialog();
      },
      start);
  // The close handler holds the preview until the window has closed, however
  // it closes; after OK its revert finds the preview finished.
  presentVectorDialog(box, view, utilities::localized(command->title), [preview] { preview->revert(); });
  return {box, weak_preview};
}

std::shared_ptr<WexoSheetBox> WexoVectorTypeRoads::openTypeOnPathOptions() {
  WexoSkiaEngine* e = engine();
  if (!e) return nullptr;
  const std::optional<nlohmann::json> snapshot = e->js_text_on_path_options_a();
  // No snapshot means there are no options to show, so no dialog opens and the caller gets null.
  if (!snapshot) return nullptr;
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak_manager = manager_.weak_session();
  auto* view = new WexoTypeOnPathOptionsDialogWidget(
      [box] { box->closeDialog(); },
      [weak_manager, box](const WexoTypeOnPathOptionsValues& v) {
        box->closeDialog();
        std::shared_ptr<WexoWindowSession> manager = weak_manager.lock();
        // The engine is looked up on confirming, not captured on opening. If the window or the
        // engine has gone, the dialog has still closed and the values are dropped.
        if (manager && manager->vector().skia_engine()) {
          manager->vector().skia_engine()->js_set_text_on_path_options_a(typeOnPathOptionsDictionary(v));
        }
      },
      WexoTypeOnPathOptionsValues::fromSnapshot(*snapshot));
  presentVectorDialog(box, view, utilities::localized("Type on a Path Options"));
  return box;
}

// One dialog serves two uses: compact picks the title and is also passed to the widget and to the
// dictionary built on OK. The caller supplies where the options go, so this method needs no
// canvas.
std::shared_ptr<WexoSheetBox> WexoVectorTypeRoads::presentAreaTypeOptions(
    bool compact, const nlohmann::json& snapshot, std::function<void(const nlohmann::json&)> setOptions) {
  auto box = std::make_shared<WexoSheetBox>();
  const utilities::WexoSetupUnits unit = utilities::unitIndex(manager_.view().settings().units);
  auto* view = new WexoAreaTypeOptionsDialogWidget(
      compact, [box] { box->closeDialog(); },
      [compact, box, setOptions = std::move(setOptions)](const WexoAreaTypeOptionsValues& v, bool changed) {
        // An empty setOptions is allowed; OK then only closes the dialog. The changed flag from
        // the widget is passed on to the dictionary.
        if (setOptions) setOptions(areaTypeOptionsDictionary(v, compact, changed));
        box->closeDialog();
      },
      WexoAreaTypeOptionsValues::fromSnapshot(snapshot), unit);
  presentVectorDialog(box, view, utilities::localized(compact ? "Text Frame Options" : "Area Type Options"));
  return box;
}

WexoMenuRowCommands WexoVectorTypeRoads::menuCommands() {
  WexoMenuRowCommands t;
  for (std::string_view action : kTypeActions) {
    // The captured action is a view into a string literal of the constant list, so it stays valid
    // for as long as the table is used.
    t[action] = {[action](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w)) {
                     WexoVectorTypeRoads roads(*c);
                     // Asked again at the moment of the click, since the selection may have
                     // changed after the row was enabled.
                     if (roads.canRun(action, item.row_id)) roads.run(action, item.row_id);
                   }
                 },
                 [action](const WexoMenuBarItem& item, QWidget* w) {
                   WexoWindowSession* c = document_controller(w);
                   return c && WexoVectorTypeRoads(*c).canRun(action, item.row_id);
                 },
                 nullptr, [](QWidget* w) {
                   // Asks only whether the commands apply to this window, not whether the action
                   // can run now.
                   WexoWindowSession* c = document_controller(w);
                   return c && WexoVectorTypeRoads(*c).applies();
                 }};
  }
  return t;
}

}  // namespace brenlow
