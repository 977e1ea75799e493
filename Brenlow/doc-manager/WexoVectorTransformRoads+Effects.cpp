// The vector effects' number dialogs: Offset Path, Add Arrowheads, Adjust
// Colors with its saturate-only form, Image Effects and Drop Shadow.

#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"

#include <utility>

#include "Brenlow/dialogs/vector/WexoDropShadowDialogView.h"
#include "Brenlow/dialogs/vector/WexoImageEffectsDialogView.h"
#include "Brenlow/dialogs/vector/WexoVectorEffectDialogViews.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoVectorEffectRoads.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/dialogs/WexoDropShadowModel.h"
#include "Brenlow/models/dialogs/WexoImageEffectsModel.h"
#include "Brenlow/models/dialogs/WexoVectorEffectDialogs.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas_recolor_preview.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "Brenlow/doc-manager/WexoWindowView.h"

namespace brenlow {

namespace {

// The window's canvas recolours the selection as it draws; the document
// changes only at OK.
void preview_recolor(WexoWindowSession& manager, double hue, double saturation, double brightness) {
  // Without a canvas view there is nothing to preview on. The wrapper is a temporary, so the
  // preview must live with the canvas, where a later wrapper can clear it.
  if (!manager.document().main_skia_view()) return;
  skiabridge::WexoCanvasRecolorPreview(manager.document().main_skia_view()->canvas())
      .setRecolorPreviewHue(hue, saturation, brightness);
}

// Turns the dialog's model into the record used both for applying the shadow and for remembering
// it, so the two cannot drift apart.
WexoLastFilter::DropShadow shadow_of(const WexoDropShadowModel& model) {
  using Field = WexoDropShadowModel::Field;
  // The braces fill the record by position: x offset, y offset, blur, colour, opacity. Reordering
  // the numbers would still compile and swap their meaning.
  return {model.value(Field::dx), model.value(Field::dy), model.value(Field::blur), model.colorHex(),
          model.value(Field::opacity)};
}

// Harmless when no preview is showing a view, so closing paths can call it without asking first.
void clear_recolor(WexoWindowSession& manager) {
  if (manager.document().main_skia_view())
    skiabridge::WexoCanvasRecolorPreview(manager.document().main_skia_view()->canvas()).clearRecolorPreview();
}

}  // namespace

// The pattern the dialogs here share: a model with callbacks is handed to a view in the auxiliary
// slot, and the callbacks hold the session weakly.
void WexoVectorTransformRoads::openOffsetPath() {
  if (!applies()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  const auto close = [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
  auto model = std::make_shared<WexoOffsetPathDialog>(
      close,
      [weak, close](double points, const std::string& join) {
        // The dialog closes before the work is handed on. The distance and join are copied into
        // the step, so it does not depend on the dialog.
        close();
        if (auto m = weak.lock())
          WexoVectorTransformRoads(*m).later(
              [points, join](WexoWindowSession&, WexoSkiaEngine& e) { e.js_offset_path_a(points, join); });
      },
      utilities::unitIndex(manager_.view().settings().units));
  manager_.dialogs().present_aux_dialog(new WexoOffsetPathDialogView(model), utilities::localized("Offset Path"));
}

// Sets the start and end markers in one deferred step and remembers them only if the document
// changed.
void WexoVectorTransformRoads::openArrowheads() {
  if (!applies()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  const auto close = [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
  auto model = std::make_shared<WexoArrowheadsDialog>(close, [weak, close](const std::string& start,
                                                                          const std::string& end) {
    close();
    if (auto m = weak.lock())
      WexoVectorTransformRoads(*m).later([start, end](WexoWindowSession&, WexoSkiaEngine& e) {
        // Only markers that changed something are worth repeating.
        const auto steps = e.native_model->undoCursor();
        // If the undo cursor stands at 12 before and after both calls, nothing is remembered. A
        // change to just one end is enough to record the pair.
        e.js_set_marker_a("start", start);
        e.js_set_marker_a("end", end);
        if (e.native_model->undoCursor() != steps) record_last_filter(WexoLastFilter::Arrowheads{start, end});
      });
  });
  manager_.dialogs().present_aux_dialog(new WexoArrowheadsDialogView(model), utilities::localized("Add Arrowheads"));
}

// One dialog serves both forms; `saturateOnly` selects the model's form and the title, and is
// stored with the remembered values.
void WexoVectorTransformRoads::openAdjustColors(bool saturateOnly) {
  if (!applies()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // Serves both as the cancel action and as the first part of OK. The preview is cleared before
  // the real change runs, so the canvas does not show the adjustment twice.
  const auto clear_and_close = [weak] {
    if (auto m = weak.lock()) {
      clear_recolor(*m);
      m->dialogs().close_aux_dialog();
    }
  };
  auto model = std::make_shared<WexoAdjustColorsDialog>(
      saturateOnly, clear_and_close,
      [weak, clear_and_close, saturateOnly](double h, double s, double b) {
        clear_and_close();
        if (auto m = weak.lock())
          WexoVectorTransformRoads(*m).later([saturateOnly, h, s, b](WexoWindowSession&, WexoSkiaEngine& e) {
            // The engine's return value decides whether the adjustment is remembered, so a refused
            // one does not replace the last filter.
            if (e.js_adjust_colors_a(h, s, b)) record_last_filter(WexoLastFilter::AdjustColors{saturateOnly, h, s, b});
          });
      },
      [weak](double h, double s, double b) {
        // Checks the engine again for each preview, because the document may have changed while
        // the dialog stayed open.
        if (auto m = weak.lock())
          if (WexoVectorTransformRoads::vectorEngine(*m)) preview_recolor(*m, h, s, b);
      });
  // The close button leaves no preview behind either.
  manager_.dialogs().present_aux_dialog(new WexoAdjustColorsDialogView(model),
                                        utilities::localized(saturateOnly ? "Saturate" : "Adjust Colors"), [weak] {
                                          // This hook only clears the preview and does not close
                                          // anything, since the dialog is already on its way out.
                                          if (auto m = weak.lock()) clear_recolor(*m);
                                        });
}

void WexoVectorTransformRoads::openImageEffects() {
  // The engine itself is needed here, not just the test, because the dialog starts from the filter
  // settings it reports now.
  WexoSkiaEngine* e = engine();
  if (!e) return;
  auto model = std::make_shared<WexoImageEffectsModel>(WexoImageEffectsModel::from_settings(e->js_get_image_filter_a()));
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  const auto close = [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
  // The model is captured by shared pointer, so it can still be read after the dialog has closed.
  const auto apply = [weak, close, model](bool remove) {
    close();
    // The settings are computed while this step is being created, so later edits to the model
    // cannot reach it. Drop Shadow differs: it reads its model when the step runs.
    if (auto m = weak.lock())
      WexoVectorTransformRoads(*m).later([settings = model->settings(remove)](WexoWindowSession&, WexoSkiaEngine& engine) {
        engine.js_set_image_filter_a(settings);
      });
  };
  // The two buttons share `apply`; the first passes true for removal and the second false for
  // setting the filter.
  manager_.dialogs().present_aux_dialog(new WexoImageEffectsDialogView(
                                            model, close, [apply] { apply(true); }, [apply] { apply(false); }),
                                        utilities::localized("Image Effects"));
}

void WexoVectorTransformRoads::openDropShadow() {
  if (!applies()) return;
  // Starts from the model's own initial values; the selection's present shadow is not read.
  auto model = std::make_shared<WexoDropShadowModel>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  const auto close = [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
  const auto apply = [weak, close, model](bool remove) {
    // The step keeps the model alive through its shared pointer, so it can run after the dialog is
    // gone.
    if (auto m = weak.lock())
      WexoVectorTransformRoads(*m).later([model, remove](WexoWindowSession&, WexoSkiaEngine& e) {
        // The values as the model holds them when the step runs.
        WexoVectorEffectRoads::applyDropShadow(e, shadow_of(*model), remove);
      });
    // Confirmed values are remembered at once; a removal never is.
    if (!remove) record_last_filter(shadow_of(*model));
    // Closing comes last and happens even if the session could not be locked, in which case it
    // does nothing.
    close();
  };
  const auto pick = [weak, model] {
    std::shared_ptr<WexoWindowSession> m = weak.lock();
    if (!m) return;
    // Kept so that a cancelled pick can restore the colour, since the picker writes its choices
    // straight into the model.
    const std::string before = model->colorHex();
    WexoColorPickRequest request;
    request.initial = before;
    request.title = utilities::localized("Shadow Color");
    // Both callbacks own the model, so the picker can still report safely after the shadow dialog
    // has been closed.
    request.apply = [model](const std::string& hex) { model->setColorHex(hex); };
    request.done = [model, before](bool ok) {
      if (!ok) model->setColorHex(before);
    };
    m->tools().color_picker().present(std::move(request));
  };
  manager_.dialogs().present_aux_dialog(new WexoDropShadowDialogView(
                                            model, pick, close, [apply] { apply(true); }, [apply] { apply(false); }),
                                        utilities::localized("Drop Shadow"));
}

}  // namespace brenlow
