/*
 * Creates and edits adjustment layers, taking either a menu row's kind or an existing layer's id.
 * A layer id of 0 runs through the code as the sign for a new layer: it picks the dialog title,
 * leaves the stored settings out and turns the commit into a creation. Most kinds open a dialog
 * whose closures send each change to the live preview and the final values to one command run by
 * the raster frame. Invert goes straight to that command, and Color Lookup asks for a file first.
 * The model is looked up afresh at each entry point, so a closure that fires late finds the
 * current document or none.
 */
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// One supported kind, keyed by its bare name without the "adj-" prefix. Empty strings mark texts
// that the kind does not have: invert shows no dialog and is never updated, and color-lookup has a
// label for updates only.
struct KindRow {
  std::string_view kind;
  // Dialog title while the layer is still to be created; `title` serves an existing one.
  std::string_view newTitle;
  std::string_view title;
  // Names the update command and is also handed to the facade's update call.
  std::string_view label;
};

// The kinds whose road is built here; the others' rows stay disabled.
constexpr std::array<KindRow, 8> kKinds = {{
    {"levels", "New Levels Layer", "Levels", "Levels Layer"},
    {"curves", "New Curves Layer", "Curves", "Curves Layer"},
    {"hue-saturation", "New Hue/Saturation Layer", "Hue/Saturation", "Hue/Saturation Layer"},
    {"brightness-contrast", "New Brightness/Contrast Layer", "Brightness/Contrast", "Brightness/Contrast Layer"},
    {"color-balance", "New Color Balance Layer", "Color Balance", "Color Balance Layer"},
    {"selective-color", "New Selective Color Layer", "Selective Color", "Selective Color Layer"},
    {"invert", "", "", ""},
    {"color-lookup", "", "", "Color Lookup Layer"},
}};

// Returns a pointer into the static table, so it stays valid for the life of the program. An
// unknown kind gives null, which callers use as the test for support.
const KindRow* row_of(std::string_view kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Searching backwards from position 0 can match only at the very start, so "adj-levels" becomes
// "levels", while "levels" or a name with "adj-" further in comes back unchanged.
std::string without_prefix(const std::string& kind) {
  return kind.rfind("adj-", 0) == 0 ? kind.substr(4) : kind;
}

// RGB and CMYK lead their bands with a composite.
bool has_composite(int mode) {
  // The answer shifts the channel numbers in composite_histograms and goes into the curve
  // parameters, so it has to agree with whether the mode's channel titles start with a composite
  // row.
  return mode == static_cast<int>(photodoc::Mode::RGB) || mode == static_cast<int>(photodoc::Mode::CMYK);
}

// An adjustment layer has no pixels of its own: its dialog shows what the
// layers under it make, the flattened document, one histogram per band.
WexoAdjHistogramSet composite_histograms(const skiabridge::RasterSession& m, std::size_t count, bool composite) {
  // A selection of the whole image counts as no selection.
  const bool selectionOnly = m.selection().hasSelection() && !m.selection().isWholeImageSelection();
  WexoAdjHistogramSet set;
  for (std::size_t i = 0; i < count; ++i) {
    // The facade numbers the composite -1 and the real channels from 0. With a composite and four
    // bands, i = 0, 1, 2, 3 asks for channels -1, 0, 1, 2; without one, band and channel numbers
    // are equal.
    const std::int64_t channel = composite ? static_cast<std::int64_t>(i) - 1 : static_cast<std::int64_t>(i);
    // Starts at zeros so that a channel without a histogram still yields a full 256-bin band.
    std::vector<std::uint32_t> bins(256, 0);
    if (auto histogram = m.tonal().compositeHistogramForChannel(channel, selectionOnly))
      bins.assign(histogram->bins, histogram->bins + 256);
    // Pushed for a missing histogram too; skipping it would move the later bands onto the wrong
    // titles.
    set.bands.push_back(std::move(bins));
  }
  return set;
}

}  // namespace

// `frame_` is built from the member `hooks_`, since the parameter has been moved from by then.
// Members initialise in declaration order, so `hooks_` must stay declared before `frame_`.
WexoAdjustmentLayerCommands::WexoAdjustmentLayerCommands(Hooks hooks, ChooseLUTFile chooseLUTFile)
    : hooks_(std::move(hooks)), chooseLUTFile_(std::move(chooseLUTFile)), frame_(hooks_.frame) {}

// Folds three cases into one null: no hook set, no session, and a session without a document.
// Callers therefore need a single test.
std::shared_ptr<skiabridge::RasterSession> WexoAdjustmentLayerCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

// Accepts the kind with or without its prefix. It needs a row in the table as well as the facade's
// agreement for the mode.
bool WexoAdjustmentLayerCommands::offersKind(const std::string& kind, int mode) {
  const std::string bare = without_prefix(kind);
  // The range test comes before the cast, so a number outside 0…6 never reaches the facade as an
  // enum value.
  return row_of(bare) != nullptr && mode >= 0 && mode <= 6 &&
         skiabridge::adjustment_kind_works_in_mode(bare, static_cast<photodoc::Mode>(mode));
}

// The layer's kind is looked up as the facade gives it, with no prefix removed. An empty kind
// means there is nothing to open.
bool WexoAdjustmentLayerCommands::opensLayer(const skiabridge::RasterSession& model, std::uint64_t layerId) {
  if (!model.hasDocument()) return false;
  const std::string kind = model.adjustments().adjustmentLayerKind(layerId);
  return !kind.empty() && row_of(kind) != nullptr;
}

// Expects the bare kind. An unknown one gives an empty title, as do the rows whose titles are
// blank.
std::string WexoAdjustmentLayerCommands::dialogTitle(const std::string& kind, bool newLayer) {
  const KindRow* row = row_of(kind);
  return row ? std::string(newLayer ? row->newTitle : row->title) : std::string();
}

// Empty for an unknown kind and for invert.
std::string WexoAdjustmentLayerCommands::updateLabel(const std::string& kind) {
  const KindRow* row = row_of(kind);
  return row ? std::string(row->label) : std::string();
}

// Entry point for the menu rows. A refusal is only logged, and no dialog opens.
void WexoAdjustmentLayerCommands::newAdjustmentLayer(const std::string& rowKind) {
  auto m = model();
  const std::string kind = without_prefix(rowKind);
  // The Levels configuration serves as a test of the document's mode: it is none for Bitmap and
  // Indexed, so those documents are turned away for every kind, not just for Levels.
  if (!m || !WexoAdjustCommands::levelsConfiguration(m->mode(), m->channelCount())) {
    utilities::QiroLogger::shared().warning("New Adjustment Layer: not available for this document");
    return;
  }
  if (!offersKind(kind, m->mode())) {
    utilities::QiroLogger::shared().warning("New Adjustment Layer: unknown kind " + kind);
    return;
  }
  // The branches repeat the names in kKinds. A kind added to the table without a branch here would
  // pass the checks above and then do nothing.
  if (kind == "levels") showLevels(0);
  else if (kind == "curves") showCurves(0);
  else if (kind == "hue-saturation") showHueSaturation(0);
  else if (kind == "brightness-contrast") showBrightnessContrast(0);
  else if (kind == "color-balance") showColorBalance(0);
  else if (kind == "selective-color") showSelectiveColor(0);
  else if (kind == "invert") newInvertLayer();
  else if (kind == "color-lookup") chooseColorLookupFile(0);
}

// Returns false without touching the document when there is none, or when the layer has no
// supported kind.
bool WexoAdjustmentLayerCommands::editAdjustmentLayer(std::uint64_t layerId) {
  auto m = model();
  if (!m) return false;
  const std::string kind = m->adjustments().adjustmentLayerKind(layerId);
  if (kind.empty() || !row_of(kind)) return false;
  // The edited layer becomes the active one before its dialog opens; the call is skipped when it
  // is active already.
  if (m->layers().activeLayerId() != layerId) m->layers().setActiveLayer(layerId);
  if (kind == "levels") showLevels(layerId);
  else if (kind == "curves") showCurves(layerId);
  else if (kind == "hue-saturation") showHueSaturation(layerId);
  else if (kind == "brightness-contrast") showBrightnessContrast(layerId);
  else if (kind == "color-balance") showColorBalance(layerId);
  else if (kind == "selective-color") showSelectiveColor(layerId);
  else if (kind == "color-lookup") chooseColorLookupFile(layerId);
  // True means that the layer's kind is known, not that a dialog is showing. Invert has no branch
  // above, so its layer is only made active, and a show method can still return early.
  return true;
}

// The shared OK step of the dialogs. It updates the layer for a nonzero id and creates one of
// `kind` for 0, and the result says whether the command succeeded.
bool WexoAdjustmentLayerCommands::commitAdjustmentLayer(std::uint64_t layerId, const std::string& kind,
                                                        const std::string& label,
                                                        const std::vector<std::uint8_t>& params) {
  // With the document gone there is nothing to change, but the dialog must still go away.
  if (!model()) {
    close();
    return false;
  }
  WexoRasterCommand::Command command;
  command.area = "layer";
  // A dialog may have left a preview armed, so the command is asked to end it. The commands for
  // invert and Color Lookup show no preview and leave this unset.
  command.endsPreview = true;
  command.form = WexoRasterCommand::FailureForm::inline_;
  if (layerId != 0) {
    command.name = label;
    // Captured by value, so the operation does not depend on the caller's references.
    command.operation = [layerId, params, label](skiabridge::RasterSession& m, std::string* e) {
      return m.adjustments().updateAdjustmentLayer(layerId, params, label, e);
    };
    command.describe = [](skiabridge::RasterSession&) { return std::string("updated"); };
    command.missingReason = "The adjustment layer could not be updated.";
  } else {
    command.name = "New Adjustment Layer";
    command.operation = [kind, params](skiabridge::RasterSession& m, std::string* e) {
      // The facade returns the new layer's id, where 0 means failure; the comparison turns that
      // into the command's yes or no.
      return m.adjustments().newAdjustmentLayer(kind, params, "", e) != 0;
    };
    command.describe = [kind](skiabridge::RasterSession&) { return kind; };
    command.missingReason = "The adjustment layer could not be created.";
  }
  const bool done = frame_.runAndLog(command);
  // Closes after the command has run, whatever its result, so a refused change does not leave the
  // dialog open.
  close();
  return done;
}

// Gives a null value for a new layer, a missing document or a layer without parameters. Callers
// either test is_object() or hand the null to a configuration helper, which therefore has to
// accept it.
nlohmann::json WexoAdjustmentLayerCommands::storedParams(std::uint64_t layerId) const {
  auto m = model();
  if (!m || layerId == 0) return nullptr;
  const auto bytes = m->adjustments().adjustmentLayerParams(layerId);
  return bytes ? adjustmentParamsObject(*bytes) : nlohmann::json();
}

// Sends the dialog's current values to the facade without recording a command. The parameters must
// be in the same form that commitAdjustmentLayer takes.
void WexoAdjustmentLayerCommands::preview(const std::string& kind, const std::vector<std::uint8_t>& params,
                                          std::uint64_t layerId) const {
  auto m = model();
  if (!m) return;
  const bool shown = m->adjustments().previewAdjustment(kind, params, layerId);
  // The window hears true only if the call succeeded and a preview is armed afterwards. Any other
  // outcome sends false, which also takes back a true from an earlier change.
  if (hooks_.previewShown) hooks_.previewShown(shown && m->tonal().previewArmed());
}

// The closure holds a weak pointer because the dialog keeps it; a strong one would let an open
// dialog extend the life of this object. The object must be owned by a shared_ptr, or the weak
// pointer is empty and the closure does nothing.
std::function<void()> WexoAdjustmentLayerCommands::resetClosure() {
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  return [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto m = self->model()) m->tonal().clearPreview();
    // Sent even when the document is gone, so the window's preview flag cannot stay raised.
    if (self->hooks_.previewShown) self->hooks_.previewShown(false);
  };
}

// Built on resetClosure: the preview is cleared first and the dialog closed after it, so Cancel
// leaves no previewed pixels behind.
std::function<void()> WexoAdjustmentLayerCommands::cancelClosure() {
  std::function<void()> reset = resetClosure();
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  return [weak, reset] {
    reset();
    if (auto self = weak.lock()) self->close();
  };
}

void WexoAdjustmentLayerCommands::close() const {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

// ---- The roads ----

void WexoAdjustmentLayerCommands::showLevels(std::uint64_t layerId) {
  // Used without a null test, here and in the other show methods that open a dialog. Callers must
  // have found a model first, as newAdjustmentLayer and editAdjustmentLayer do.
  auto m = model();
  const int mode = m->mode();
  std::optional<WexoLevelsConfiguration> configuration = WexoAdjustCommands::levelsConfiguration(mode, m->channelCount());
  if (!configuration) return;
  // The number of titles sets the number of bands throughout: those read from the stored settings,
  // the histograms, and the rows written for preview and commit.
  const std::size_t count = configuration->channelTitles.size();
  const nlohmann::json stored = storedParams(layerId);
  // Without stored settings the mode's default bands stay in place.
  if (stored.is_object()) configuration->bands = levelsBandValues(stored, count);
  // Band 0 is selected at opening; -1 means that there is no band to select.
  configuration->selectedBand = count == 0 ? -1 : 0;
  configuration->title = dialogTitle("levels", layerId == 0);
  // Taken before the dialog can arm a preview, so the bars show the document as it was at opening.
  WexoAdjHistogramSet histograms = composite_histograms(*m, count, has_composite(mode));
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoLevelsDialog::Closures closures;
  // Mode and count are copied in, so the rows keep the shape the dialog opened with.
  closures.onPreview = [weak, mode, count, layerId](const WexoLevelsValues& v) {
    if (auto self = weak.lock()) self->preview("levels", levelsBandRows(v, mode, count), layerId);
  };
  closures.onResetPreview = resetClosure();
  // Uses the same conversion as the preview, so the layer stores just what was last shown for
  // those values.
  closures.onApply = [weak, mode, count, layerId](const WexoLevelsValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "levels", updateLabel("levels"), levelsBandRows(v, mode, count));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoLevelsDialog>(*configuration, std::move(histograms), std::move(closures),
                                                   WexoAdjustCommands::levelsCanvasPicker(m, hooks_.beep));
  // `closed` is handed over together with the dialog, so it keeps only a weak pointer; a strong
  // one could hold the dialog alive after it has closed.
  std::weak_ptr<WexoLevelsDialog> weakDialog = dialog;
  const auto closed = [weakDialog] {
    if (auto d = weakDialog.lock()) d->disappear();
  };
  // A missing hook or a refusal, as when another dialog is open, drops this one before appear()
  // runs, and no preview has been started by then.
  if (!hooks_.presentLevels || !hooks_.presentLevels(dialog, closed)) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

void WexoAdjustmentLayerCommands::showCurves(std::uint64_t layerId) {
  auto m = model();
  const int mode = m->mode();
  std::optional<WexoCurvesConfiguration> configuration = WexoAdjustCommands::curvesConfiguration(mode, m->channelCount());
  if (!configuration) return;
  const bool composite = has_composite(mode);
  const std::size_t count = configuration->channelTitles.size();
  const nlohmann::json stored = storedParams(layerId);
  // The composite flag tells the reader how the stored curves map to bands, and curvesParamsJSON
  // gets the same flag when writing them back.
  if (stored.is_object()) configuration->bands = curveBands(stored, composite, count);
  configuration->title = dialogTitle("curves", layerId == 0);
  // Unlike Levels, which takes its histograms as a separate argument, this dialog gets them inside
  // its configuration.
  configuration->histograms = composite_histograms(*m, count, composite);
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoCurvesDialog::Closures closures;
  closures.onPreview = [weak, mode, composite, layerId](const WexoCurvesValues& v) {
    if (auto self = weak.lock()) self->preview("curves", curvesParamsJSON(v, composite, mode), layerId);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, mode, composite, layerId](const WexoCurvesValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "curves", updateLabel("curves"), curvesParamsJSON(v, composite, mode));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoCurvesDialog>(*configuration, std::move(closures));
  // Nothing has to be done when this dialog closes, hence the empty closure. Levels differs
  // because it must be told to disappear.
  if (!hooks_.presentCurves || !hooks_.presentCurves(dialog, [] {})) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

void WexoAdjustmentLayerCommands::showHueSaturation(std::uint64_t layerId) {
  auto m = model();
  const int mode = m->mode();
  // For a new layer the stored settings are null, and the helper supplies the opening values.
  WexoHueSaturationConfiguration configuration = hueSaturationConfiguration(storedParams(layerId));
  configuration.title = dialogTitle("hue-saturation", layerId == 0);
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoHueSaturationDialog::Closures closures;
  closures.onPreview = [weak, mode, layerId](const WexoHueSaturationValues& v) {
    if (auto self = weak.lock()) self->preview("hue-saturation", hueSaturationParamsJSON(v, mode), layerId);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, mode, layerId](const WexoHueSaturationValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "hue-saturation", updateLabel("hue-saturation"),
                                  hueSaturationParamsJSON(v, mode));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoHueSaturationDialog>(configuration, std::move(closures));
  if (!hooks_.presentHueSaturation || !hooks_.presentHueSaturation(dialog, [] {})) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

void WexoAdjustmentLayerCommands::showBrightnessContrast(std::uint64_t layerId) {
  auto m = model();
  const int mode = m->mode();
  // Measured once at opening, over the selection only when it covers part of the image. The mean
  // belongs to the parameters, and both preview and commit write the one carried in the dialog's
  // values.
  const std::int64_t mean =
      m->adjustments().brightnessMeanSelectionOnly(m->selection().hasSelection() && !m->selection().isWholeImageSelection());
  WexoBrightnessContrastConfiguration configuration = brightnessContrastConfiguration(storedParams(layerId), mean);
  configuration.title = dialogTitle("brightness-contrast", layerId == 0);
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoBrightnessContrastDialog::Closures closures;
  closures.onPreview = [weak, mode, layerId](const WexoBrightnessContrastValues& v) {
    if (auto self = weak.lock())
      self->preview("brightness-contrast", brightnessContrastParamsJSON(v.brightness, v.contrast, v.mean, mode),
                    layerId);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, mode, layerId](const WexoBrightnessContrastValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "brightness-contrast", updateLabel("brightness-contrast"),
                                  brightnessContrastParamsJSON(v.brightness, v.contrast, v.mean, mode));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoBrightnessContrastDialog>(configuration, std::move(closures));
  if (!hooks_.presentBrightnessContrast || !hooks_.presentBrightnessContrast(dialog, [] {})) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

void WexoAdjustmentLayerCommands::showColorBalance(std::uint64_t layerId) {
  auto m = model();
  const int mode = m->mode();
  // Seeds levels and Preserve Luminosity together from the stored settings, or from null for a new
  // layer.
  WexoColorBalanceConfiguration configuration = colorBalanceConfiguration(storedParams(layerId));
  configuration.title = dialogTitle("color-balance", layerId == 0);
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoColorBalanceDialog::Closures closures;
  closures.onPreview = [weak, mode, layerId](const WexoColorBalanceValues& v) {
    if (auto self = weak.lock())
      self->preview("color-balance", colorBalanceParamsJSON(v.levels, v.preserveLuminosity, mode), layerId);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, mode, layerId](const WexoColorBalanceValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "color-balance", updateLabel("color-balance"),
                                  colorBalanceParamsJSON(v.levels, v.preserveLuminosity, mode));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoColorBalanceDialog>(configuration, std::move(closures));
  if (!hooks_.presentColorBalance || !hooks_.presentColorBalance(dialog, [] {})) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

void WexoAdjustmentLayerCommands::showSelectiveColor(std::uint64_t layerId) {
  auto m = model();
  const int mode = m->mode();
  // Tested here so that it holds for a new layer and for editing alike; either way the refusal is
  // logged and no dialog is built.
  if (mode != static_cast<int>(photodoc::Mode::RGB)) {
    utilities::QiroLogger::shared().warning("New Adjustment Layer: Selective Color needs an RGB document");
    return;
  }
  const nlohmann::json stored = storedParams(layerId);
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  WexoSelectiveColorDialog::Closures closures;
  closures.onPreview = [weak, mode, layerId](const WexoSelectiveColorValues& v) {
    if (auto self = weak.lock())
      self->preview("selective-color", selectiveColorParamsJSON(v.adjust, v.relative, mode), layerId);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, mode, layerId](const WexoSelectiveColorValues& v) {
    if (auto self = weak.lock())
      self->commitAdjustmentLayer(layerId, "selective-color", updateLabel("selective-color"),
                                  selectiveColorParamsJSON(v.adjust, v.relative, mode));
  };
  closures.onCancel = cancelClosure();
  auto dialog = std::make_shared<WexoSelectiveColorDialog>(std::move(closures),
                                                          dialogTitle("selective-color", layerId == 0));
  // This dialog takes no configuration object, so it is seeded through setters, and that has to
  // happen before it is presented. A new layer starts from the default adjustments.
  dialog->seedAdjust(stored.is_object() ? selectiveColorAdjust(stored) : WexoSelectiveColorValues{}.adjust);
  // Relative is on unless the stored settings say otherwise.
  dialog->seedRelative(stored.is_object() ? selectiveColorRelative(stored) : true);
  if (!hooks_.presentSelectiveColor || !hooks_.presentSelectiveColor(dialog, [] {})) return;
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// Invert has nothing to set, so the layer is created at once, without a dialog or a preview to
// end.
void WexoAdjustmentLayerCommands::newInvertLayer() {
  auto m = model();
  if (!m) return;
  WexoRasterCommand::Command command;
  command.area = "layer";
  command.name = "New Adjustment Layer";
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "The adjustment layer could not be created.";
  // An empty object stands for no settings; only the kind and the mode shape the parameters.
  const std::vector<std::uint8_t> params = adjustmentArgsJSON("invert", m->mode(), nlohmann::json::object());
  command.operation = [params](skiabridge::RasterSession& model, std::string* e) {
    return model.adjustments().newAdjustmentLayer("invert", params, "", e) != 0;
  };
  command.describe = [](skiabridge::RasterSession&) { return std::string("invert"); };
  frame_.runAndLog(command);
}

// Serves both a new layer and the replacement of an existing layer's table; the id travels with
// the file closure to tell them apart later.
void WexoAdjustmentLayerCommands::chooseColorLookupFile(std::uint64_t layerId) {
  auto m = model();
  if (!m) return;
  if (m->mode() != static_cast<int>(photodoc::Mode::RGB)) {
    utilities::QiroLogger::shared().warning("New Adjustment Layer: Color Lookup needs an RGB document");
    return;
  }
  if (!chooseLUTFile_) return;
  std::weak_ptr<WexoAdjustmentLayerCommands> weak = weak_from_this();
  chooseLUTFile_("Choose a 3D LUT file (.cube or .3dl) for the Color Lookup layer",
                 [weak, layerId](std::optional<std::filesystem::path> file) {
                   // The chooser may answer after this call has returned, so the object is locked
                   // again here and colorLookupFileChosen looks the model up anew.
                   if (auto self = weak.lock()) self->colorLookupFileChosen(file, layerId);
                 });
}

void WexoAdjustmentLayerCommands::colorLookupFileChosen(const std::optional<std::filesystem::path>& file,
                                                        std::uint64_t layerId) {
  // No file means that the choice was cancelled, and it ends quietly, as does a document closed in
  // the meantime.
  if (!file || !model()) return;
  const auto report = [this](const std::string& text) {
    if (hooks_.frame.reportError) hooks_.frame.reportError(text);
  };
  // Binary mode hands the bytes to the parser unchanged, without newline translation.
  std::ifstream in(*file, std::ios::binary);
  std::vector<std::uint8_t> data;
  if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that fails to open sets the fail state without end-of-file and is reported here. An
  // empty file opens normally and reaches the parser with no bytes.
  if (!in && !in.eof()) {
    report("Could not read the LUT file.");
    return;
  }
  std::string title, error;
  // The file name goes along with the bytes, and the parser can fill in a title and an error text.
  // Nothing in the document has changed yet, so a bad file costs no history step.
  const std::optional<std::vector<std::uint8_t>> params =
      skiabridge::AdjustmentsJob::colorLookupParamsFromLUTData(data, file->filename().string(), &title, &error);
  if (!params) {
    report(error.empty() ? "The LUT file could not be read." : error);
    return;
  }
  WexoRasterCommand::Command command;
  command.area = "layer";
  command.form = WexoRasterCommand::FailureForm::inline_;
  // The same split as in commitAdjustmentLayer, but no dialog is open here, so there is none to
  // close and no preview to end.
  if (layerId != 0) {
    const std::string label = updateLabel("color-lookup");
    command.name = label;
    // `params` is captured as the optional itself; the check above guarantees that it holds a
    // value when the operation dereferences it.
    command.operation = [layerId, params, label](skiabridge::RasterSession& m, std::string* e) {
      return m.adjustments().updateAdjustmentLayer(layerId, *params, label, e);
    };
    command.describe = [](skiabridge::RasterSession&) { return std::string("updated"); };
    command.missingReason = "The adjustment layer could not be updated.";
  } else {
    command.name = "New Adjustment Layer";
    // The title from the parser is passed on only at creation, where the other kinds pass an empty
    // string. An update sends the fixed label instead.
    command.operation = [params, title](skiabridge::RasterSession& m, std::string* e) {
      return m.adjustments().newAdjustmentLayer("color-lookup", *params, title, e) != 0;
    };
    command.describe = [](skiabridge::RasterSession&) { return std::string("color-lookup"); };
    command.missingReason = "The adjustment layer could not be created.";
  }
  frame_.runAndLog(command);
}

}  // namespace brenlow
