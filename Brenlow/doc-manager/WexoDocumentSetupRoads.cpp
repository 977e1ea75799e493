/*
 * Runs the document and grid setup dialog of a vector window and fits its page to the selection.
 * open() fills the window's model from the page size, the settings and the stored grid values,
 * then gives the dialog its callbacks. A preview writes the grid values to the stored preferences
 * at once, OK stores and applies everything, and closing without OK writes back the values read at
 * opening. The callbacks hold the session weakly and do nothing once it is gone. Engine work is
 * posted to the main queue and looks up session and engine again when it runs.
 */
#include "Brenlow/doc-manager/WexoDocumentSetupRoads.h"

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoDocumentSetupWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/doc-manager/cups_print_queue.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/view_preferences.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The values go in by position, so their order must follow WexoGridPreferences. The model's
// gridSize is gridStep there, and its gridOriginMargin is originMargin.
WexoGridPreferences grid_of(const WexoDocumentSetupModel& m) {
  return {m.showGrid, m.snapToGrid, m.pageMargin, m.gridSize, m.snapStep, m.subdivX, m.subdivY, m.gridOriginMargin};
}

// The preferences are written first because the two apply calls are given no values of their own.
// Only this window is refreshed, although the preferences are shared.
void try_grid_on(WexoWindowSession& window, const WexoGridPreferences& values) {
  write_grid_preferences(platform::UserDefaults::shared(), values);
  window.view().apply_view_preferences();
  window.view().apply_snap_preferences();
}

// Null unless the window has a vector document and no raster one, the same condition as applies();
// callers skip their engine work on null.
WexoSkiaEngine* engine_of(WexoWindowSession& window) {
  return window.has_vector_document() && !window.has_raster_document() ? &window.vector().native_engine() : nullptr;
}

// The session is locked inside the posted step, so a window that closed meanwhile is skipped. The
// bottom panel's canvas size changes only when the engine's answer holds a usable size.
void fit_page_to_selection(const std::weak_ptr<WexoWindowSession>& weak) {
  platform::main_queue_post([weak] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    WexoSkiaEngine* engine = self ? engine_of(*self) : nullptr;
    if (!engine) return;
    const std::optional<std::string> answer = engine->js_page_to_selection_a();
    if (!answer) return;
    if (const auto size = WexoDocumentSetupRoads::pageSizeAnswer(*answer))
      self->palettes().svg_bottom_panel_sui_vm()->svg_canvas_size.set(WexoSize{size->first, size->second});
  });
}

// The page setup every window shares, and the default queue's paper.
WexoSetupPaper page_setup_paper() {
  const WexoPrintInfo info = WexoPrintRoads::sharedPrintInfo();
  return {info.paperWidth, info.paperHeight, info.landscape, info.printerName};
}

// No paper name means no paper to offer. Otherwise landscape is false, and the last field carries
// the paper's name where page_setup_paper puts the printer's.
std::optional<WexoSetupPaper> printer_paper() {
  const WexoPrinterPaper paper = printerPaper("");
  if (!paper.name) return std::nullopt;
  return WexoSetupPaper{paper.width, paper.height, false, *paper.name};
}

}  // namespace

bool WexoDocumentSetupRoads::applies() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

// Empty pieces and pieces that do not parse are dropped without counting: "612,792" and "612,,792"
// both give 612 by 792, while "612", "1,2,3" and "0,792" give nothing.
std::optional<std::pair<double, double>> WexoDocumentSetupRoads::pageSizeAnswer(std::string_view text) {
  std::vector<double> numbers;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    double value = 0;
    if (!piece.empty() && platform::parse_double(std::string(piece), &value)) numbers.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Testing for not above 0, rather than for 0 or less, refuses a NaN as well.
  if (numbers.size() != 2 || !(numbers[0] > 0) || !(numbers[1] > 0)) return std::nullopt;
  return std::pair{numbers[0], numbers[1]};
}

void WexoDocumentSetupRoads::open() {
  if (!applies()) return;
  // The slot can hold a dialog that has already closed, so didClose() is asked too; only a dialog
  // still open is raised, and a closed one is replaced below.
  if (const std::shared_ptr<WexoFloatingDialog>& open = manager_.dialogs().document_setup_dialog();
      open && !open->didClose()) {
    if (QWidget* window = open->window()) {
      window->raise();
      window->activateWindow();
    }
    return;
  }
  const std::shared_ptr<WexoDocumentSetupModel> model = manager_.dialogs().document_setup_model();
  model->pageSetupSource = page_setup_paper;
  model->printerSource = printer_paper;
  const WexoSize page = manager_.palettes().svg_bottom_panel_sui_vm()->svg_canvas_size();
  model->seed(page.width, page.height, manager_.view().settings().units);
  model->colorMode = manager_.document().document_color_mode();
  model->hasSelection = manager_.roads().vector_object_roads().hasSelection();
  // Read before any preview can overwrite the preferences: these values fill the model and are
  // also what on_closed puts back.
  const WexoGridPreferences stored = read_grid_preferences(platform::UserDefaults::shared());
  model->pageMargin = stored.pageMargin;
  model->showGrid = stored.showGrid;
  model->snapToGrid = stored.snapToGrid;
  model->gridSize = stored.gridStep;
  model->snapStep = stored.snapStep;
  model->subdivX = stored.subdivX;
  model->subdivY = stored.subdivY;
  model->gridOriginMargin = stored.originMargin;

  const std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // One flag shared by on_ok and on_closed. OK sets it before calling close(), so that on_closed
  // does not undo the values just taken.
  auto committed = std::make_shared<bool>(false);
  auto close = [weak] {
    if (auto self = weak.lock(); self && self->dialogs().document_setup_dialog())
      self->dialogs().document_setup_dialog()->close();
  };
  auto on_preview = [weak, model] {
    if (auto self = weak.lock()) try_grid_on(*self, grid_of(*model));
  };
  auto on_ok = [weak, model, committed, close] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    *committed = true;
    utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
    // A copy of the settings is changed and set back whole, so the other settings keep their
    // values.
    utilities::CRSettings settings = prefs.settings();
    settings.units = std::string(utilities::wexo_setup_unit(model->units).abbreviation);
    prefs.set_settings(std::move(settings));
    prefs.save_pref();
    // An unchanged mode posts nothing to the engine. On a change the document and the window
    // titles follow at once, the engine on a later turn.
    if (model->colorMode != self->document().document_color_mode()) {
      self->document().set_document_color_mode(model->colorMode);
      self->view().sync_window_titles();
      const bool cmyk = model->colorMode == WexoColorMode::cmyk;
      platform::main_queue_post([weak, cmyk] {
        const std::shared_ptr<WexoWindowSession> window = weak.lock();
        if (WexoSkiaEngine* engine = window ? engine_of(*window) : nullptr) engine->js_set_color_mode_a(cmyk ? "cmyk" : "rgb");
      });
    }
    // Fitting to the selection takes precedence: the width and height in the model are then not
    // sent.
    if (model->pageToSelection) {
      fit_page_to_selection(weak);
    } else {
      // Copied out now because the model is shared and could change before the posted step runs.
      const double width = model->width, height = model->height;
      platform::main_queue_post([weak, width, height] {
        const std::shared_ptr<WexoWindowSession> window = weak.lock();
        if (WexoSkiaEngine* engine = window ? engine_of(*window) : nullptr) engine->setDocumentSize(width, height);
      });
    }
    write_grid_preferences(platform::UserDefaults::shared(), grid_of(*model));
    // Read back after writing, so the canvases get what the preferences hold rather than what the
    // model asked for.
    const WexoGridPreferences taken = read_grid_preferences(platform::UserDefaults::shared());
    // The snap origin is the page margin only when the grid starts there: a margin of 36 gives 36
    // with originMargin on and 0 with it off.
    const double origin = taken.originMargin ? taken.pageMargin : 0;
    auto apply_to = [&](WexoWindowSession& window) {
      window.view().apply_view_preferences();
      if (skiabridge::WexoSkiaView* canvas = window.canvas())
        canvas->options().setSnapConfigEnabled(taken.snapToGrid, taken.snapStep, origin);
    };
    // This window comes first and is skipped in the loop, so it is updated even when there is no
    // shared controller.
    apply_to(*self);
    if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
      for (Document* document : documents->documents()) {
        const std::shared_ptr<WexoWindowSession> other = document ? document->session() : nullptr;
        if (other && other != self) apply_to(*other);
      }
    }
    close();
  };
  auto on_closed = [weak, committed, stored] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    self->dialogs().set_document_setup_dialog({});
    // Closed without OK: the preview goes.
    if (!*committed) try_grid_on(*self, stored);
  };
  auto* view = new WexoDocumentSetupWidget(model, close, on_ok, on_preview);
  WexoFloatingDialog::Options options;
  options.title = utilities::localized("Document Setup");
  options.onClose = on_closed;
  manager_.dialogs().set_document_setup_dialog(WexoFloatingDialog::make(view, std::move(options)));
  manager_.dialogs().document_setup_dialog()->show();
}

void WexoDocumentSetupRoads::setPageToSelection() {
  // Tested here too, so a call that did not come through the menu row's own test posts nothing
  // without a selection.
  if (!applies() || !manager_.roads().vector_object_roads().hasSelection()) return;
  fit_page_to_selection(manager_.weak_session());
}

WexoMenuRowCommands WexoDocumentSetupRoads::menuCommands() {
  WexoMenuRowCommands t;
  // Gives the session only when applies() holds, and null for a window without one. Both setup
  // rows open the same dialog. The selection row's second function also asks for a selection,
  // while claims does not, so that row still claims a vector window with nothing selected.
  const auto vector = [](QWidget* w) -> WexoWindowSession* {
    WexoWindowSession* c = document_controller(w);
    return c && WexoDocumentSetupRoads(*c).applies() ? c : nullptr;
  };
  const auto claims = [vector](QWidget* w) { return vector(w) != nullptr; };
  for (const std::string_view action : {std::string_view("x_document_setup"), std::string_view("x_grid_setup")}) {
    t[action] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoWindowSession* c = vector(w)) WexoDocumentSetupRoads(*c).open();
                 },
                 [vector](const WexoMenuBarItem&, QWidget* w) { return vector(w) != nullptr; }, nullptr, claims};
  }
  t["x_set_page_to_selection"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                    if (WexoWindowSession* c = vector(w)) WexoDocumentSetupRoads(*c).setPageToSelection();
                                  },
                                  [vector](const WexoMenuBarItem&, QWidget* w) {
                                    WexoWindowSession* c = vector(w);
                                    return c && c->roads().vector_object_roads().hasSelection();
                                  },
                                  nullptr, claims};
  return t;
}

}  // namespace brenlow
