/*
 * Carries a raster window's font matching from the menu row to the applied family. The row's
 * action wraps the window's session in a temporary job and calls run(), which takes a crop of the
 * document, builds a view model from it and shows the auxiliary dialog. The job is gone by the
 * time the user answers, so the dialog's callbacks hold weak references to session and model, and
 * a choice is applied through a fresh job.
 */
#include "Brenlow/doc-manager/WexoMatchFontRoad.h"

#include <memory>
#include <string>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoMatchFontDialogView.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "Brenlow/models/text/WexoMatchFontVM.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

// The order of the tests matters: the raster side is reached only once a raster document exists,
// and hasDocument() only on a non-null model. run() repeats this check because it dereferences
// that model.
bool WexoMatchFontRoad::canRun() const {
  return manager_.has_raster_document() && manager_.raster().divuz_model() &&
         manager_.raster().divuz_model()->hasDocument();
}

WexoMatchFontDialogView* WexoMatchFontRoad::run() {
  if (!canRun()) return nullptr;
  std::optional<WexoMatchFontGray> crop = WexoMatchFontMatcher::crop(*manager_.raster().divuz_model());
  if (!crop) {
    utilities::QiroLogger::shared().warning("Match Font: the document composite could not be read");
    return nullptr;
  }
  const std::string title = "Match Font";
  // While an earlier auxiliary dialog is still open, no second view is made: the call passes null
  // and the crop just taken is dropped.
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    manager_.dialogs().present_aux_dialog(nullptr, title);
    return nullptr;
  }
  std::shared_ptr<WexoMatchFontVM> vm = WexoMatchFontVM::make(std::move(*crop));
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The callbacks get the model weakly, so a callback that outlives the dialog does not keep the
  // model alive.
  std::weak_ptr<WexoMatchFontVM> weakVM = vm;
  auto close = [weak] {
    if (auto held = weak.lock()) held->dialogs().close_aux_dialog();
  };
  auto* view = new WexoMatchFontDialogView(
      vm,
      [weakVM, close] {
        if (auto model = weakVM.lock()) model->cancel();
        close();
      },
      [weak, weakVM, close](const WexoMatchFontCandidate& chosen) {
        // The search is cancelled first, then the family is applied, and the dialog closes last.
        // If the session has gone, the choice is dropped.
        if (auto model = weakVM.lock()) model->cancel();
        if (auto held = weak.lock()) WexoMatchFontRoad(*held).applyMatchedFontFamily(chosen.family);
        close();
      });
  manager_.dialogs().present_aux_dialog(view, title, [weakVM] {
    if (auto model = weakVM.lock()) model->cancel();
  });
  return view;
}

void WexoMatchFontRoad::applyMatchedFontFamily(std::string_view family) {
  if (family.empty()) return;
  WexoFontRecents::shared().note(family);
  manager_.vector().native_engine().js_set_font_family_a(family);
  utilities::QiroLogger::shared().debug("Match Font: the Type tool's font is now " + std::string(family));
}

WexoMenuRowCommands WexoMatchFontRoad::menuCommands() {
  WexoMenuRowCommands t;
  t["x_match_font"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                         if (WexoWindowSession* c = raster_controller(w)) WexoMatchFontRoad(*c).run();
                       },
                       [](const WexoMenuBarItem&, QWidget* w) {
                         WexoWindowSession* c = raster_controller(w);
                         return c && WexoMatchFontRoad(*c).canRun();
                       },
                       [](QWidget* w) -> std::optional<std::string> {
                         // A raster window keeps the row's own tip, even when canRun() turns the
                         // row off; other windows get the sentence below.
                         if (raster_controller(w)) return std::nullopt;
                         return std::string("Match Font reads the lettering of a raster picture.");
                       },
                       nullptr};
  return t;
}

}  // namespace brenlow
