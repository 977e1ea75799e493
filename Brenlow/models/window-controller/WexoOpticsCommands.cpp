/*
 * Carries out a window's optics commands on its raster model. Straighten runs at once, while
 * Auto-Align and Focus Stacking first present a dialog whose apply callback returns here with the
 * chosen values. Both work on the same layer list, taken from the palette selection, or left empty
 * so that the model picks the layers itself. Failures of all three go through one report that
 * writes the log and tells the window.
 */
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"

#include <algorithm>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/optics_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/numbers.h"

namespace brenlow {

bool WexoOpticsCommands::canRun() const {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  return model && model->hasDocument();
}

// The document test must come before hasStructure, which reads the model's document.
bool WexoOpticsCommands::canStraighten() const {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  return model && model->hasDocument() && skiabridge::OpticsJob::hasStructure(model->divuzDocument());
}

// The hook lists layers from the top and the model is given them from the bottom, hence the
// reversal: a selection of 9, 4, 2 becomes 2, 4, 9. A single layer, such as 9 alone, gives an
// empty list, as does an active layer id of 0.
std::vector<std::uint64_t> WexoOpticsCommands::opticsLayerIds() const {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument() || model->layers().activeLayerId() == 0 || !hooks_.selectedLayerIds) return {};
  std::vector<std::uint64_t> ids = hooks_.selectedLayerIds(model->layers().activeLayerId());
  if (ids.size() < 2) return {};
  std::reverse(ids.begin(), ids.end());
  return ids;
}

// Matches what an apply would work on: three selected layers give 3, while one selected layer
// gives the size of the model's default list.
std::int64_t WexoOpticsCommands::frameCount(const skiabridge::RasterSession& model) const {
  const std::vector<std::uint64_t> ids = opticsLayerIds();
  if (ids.size() > 1) return static_cast<std::int64_t>(ids.size());
  return static_cast<std::int64_t>(skiabridge::OpticsJob::defaultLayerIds(model.divuzDocument()).size());
}

// With no message the log shows "?", while the user gets a full sentence.
void WexoOpticsCommands::reportOpticsFailure(const std::string& title, const std::optional<std::string>& message) const {
  const std::string text = message ? *message : std::string("the operation could not be completed");
  utilities::QiroLogger::shared().log(title + " failed: " + (message ? *message : std::string("?")),
                                      utilities::qirolog_level::Err);
  if (hooks_.reportError) hooks_.reportError(composeFailureMessage(title, text));
}

void WexoOpticsCommands::straighten() {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  double angle = 0;
  std::string error;
  // An empty error string becomes no message at all, so the report falls back to its own wording.
  if (!model->optics().straighten(0, 0, &angle, &error)) {
    reportOpticsFailure("Straighten", error.empty() ? std::nullopt : std::optional<std::string>(error));
    return;
  }
  // The size is read after the model has straightened the picture, so the log shows the result,
  // and the canvas is synced to it next.
  utilities::WexoDebugLog::log("optics", "Straighten — tilt " + platform::format_fixed(angle, 3) + "°, " +
                                  std::to_string(model->cols()) + " px × " + std::to_string(model->rows()) + " px");
  if (hooks_.syncCanvasSize) hooks_.syncCanvasSize();
}

void WexoOpticsCommands::showAutoAlign() {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument() || !hooks_.presentAutoAlign) return;
  // Counted once, when the dialog opens, for the dialog and the later log line. The layers
  // themselves are read again at apply time.
  const std::int64_t count = frameCount(*model);
  std::weak_ptr<WexoOpticsCommands> weak = weak_from_this();
  auto dialog = std::make_shared<WexoAutoAlignDialog>(
      count,
      [weak, count](const WexoAutoAlignValues& values) {
        if (auto self = weak.lock()) self->applyAutoAlign(values, count);
      },
      [weak] {
        if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  hooks_.presentAutoAlign(std::move(dialog));
}

void WexoOpticsCommands::showFocusStack() {
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument() || !hooks_.presentFocusStack) return;
  const std::int64_t count = frameCount(*model);
  std::weak_ptr<WexoOpticsCommands> weak = weak_from_this();
  // The callbacks hold the commands weakly, so a dialog that outlives them does nothing on apply
  // or cancel.
  auto dialog = std::make_shared<WexoFocusStackDialog>(
      count,
      [weak, count](const WexoFocusStackValues& values) {
        if (auto self = weak.lock()) self->applyFocusStack(values, count);
      },
      [weak] {
        if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  hooks_.presentFocusStack(std::move(dialog));
}

// The dialog closes first, even if the model has gone, so a failure report does not appear behind
// it.
void WexoOpticsCommands::applyAutoAlign(const WexoAutoAlignValues& values, std::int64_t count) {
  if (hooks_.closeDialog) hooks_.closeDialog();
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model) return;
  std::string error;
  const std::int64_t moved =
      model->optics().autoAlign(opticsLayerIds(), static_cast<double>(values.maxShiftPercent), 0, &error);
  // Only a negative number means failure; 0 is a success in which no layer had to move.
  if (moved < 0) {
    reportOpticsFailure("Auto-Align Layers", error.empty() ? std::nullopt : std::optional<std::string>(error));
    return;
  }
  utilities::WexoDebugLog::log("optics", "Auto-Align Layers — " + std::to_string(moved) + " of " + std::to_string(count) +
                                  " layer(s) moved");
}

void WexoOpticsCommands::applyFocusStack(const WexoFocusStackValues& values, std::int64_t count) {
  if (hooks_.closeDialog) hooks_.closeDialog();
  const auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model) return;
  std::string error;
  const std::uint64_t id =
      model->optics().focusStack(opticsLayerIds(), values.align, values.radius, values.contrast, &error);
  // Layer id 0 stands for failure. On success the log names the active layer as the result, which
  // relies on focusStack leaving the fused layer active.
  if (id == 0) {
    reportOpticsFailure("Focus Stacking", error.empty() ? std::nullopt : std::optional<std::string>(error));
    return;
  }
  utilities::WexoDebugLog::log("optics", "Focus Stacking — " + std::to_string(count) + " frame(s) fused into " +
                                  model->activeLayerName());
}

}  // namespace brenlow
