/*
 * Takes a filter or retouch command from its id to a change in the raster session. runFilter sorts
 * ids between the retouch dialog, a filter's own dialog, the parameter dialog and a direct apply;
 * parameter dialogs preview over the visible part of the image, and applying goes through the
 * raster command frame. dialog_ holds the open parameter dialog and processing_ follows its
 * preview. Dialog callbacks hold the run weakly and keep the dialog alive while closing it,
 * because closing can free the callback that is running.
 */
#include "Brenlow/models/window-controller/WexoFilterRun.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/models/window-controller/fire_once.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/displacement_map_job.h"
#include "SkiaBridge/values/WexoFilterArgs.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterSpec;

// Matches "Depth" and "DEPTH" but not "depth map", since the length must be exactly five. The
// unsigned char parameter matters: tolower on a negative char value is undefined.
bool case_insensitive_depth(const std::string& name) {
  if (name.size() != 5) return false;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "depth";
}

// A dialog number as a whole number: truncated, `fallback` when missing or
// not finite.
std::int32_t whole_number(const std::map<std::string, double>& numbers, const char* key, std::int32_t fallback) {
  const auto it = numbers.find(key);
  if (it == numbers.end() || !std::isfinite(it->second)) return fallback;
  // Clamped before the cast because converting an out-of-range double to an integer is undefined.
  // 2.9 gives 2, -2.9 gives -2, and 3e9 gives 2147483647.
  return static_cast<std::int32_t>(std::clamp(it->second, -2147483648.0, 2147483647.0));
}

// Rounds to the nearest whole number, halves away from zero, so 511.5 reads "512"; to_string on
// the double itself would print six decimals.
std::string whole_text(double value) { return std::to_string(static_cast<long long>(std::llround(value))); }

}  // namespace

// The private constructor rules out make_shared. Shared ownership is required because the dialog
// and chooser callbacks are built from weak_from_this.
std::shared_ptr<WexoFilterRun> WexoFilterRun::create(Hooks hooks) {
  return std::shared_ptr<WexoFilterRun>(new WexoFilterRun(std::move(hooks)));
}

// The field is set before the hook runs, so a listener that asks the run sees the new state. The
// hook is called even when the value has not changed.
void WexoFilterRun::setProcessing(bool processing) {
  processing_ = processing;
  if (hooks_.processingChanged) hooks_.processingChanged(processing);
}

// Without colour hooks the background is white and the foreground black. The masks keep the low 24
// bits, so 0xFF336699 is passed on as 0x336699.
skiabridge::WexoFilterArgsDictionary WexoFilterRun::arguments(const WexoFilterParamValues& values) const {
  std::uint32_t background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  std::uint32_t foreground = hooks_.foregroundRGB ? hooks_.foregroundRGB() : 0;
  return values.filterArgsDictionary(background & 0xFFFFFF, foreground & 0xFFFFFF);
}

// Tells whether this window can run the id at all; runFilter tests document mode and layer kind
// separately. For the two filters with their own dialogs, a missing hasOwnDialog hook counts as
// yes as long as openOwnDialog is set.
bool WexoFilterRun::canRun(const std::string& id) const {
  if (id == "liquify" || id == "pin_warp")
    return static_cast<bool>(hooks_.openOwnDialog) && (!hooks_.hasOwnDialog || hooks_.hasOwnDialog(id));
  // Displace warps by a map picture that only the panel can give.
  if (id == "displace") return static_cast<bool>(hooks_.chooseMapFile) && photodoc::filters::has_kernel(id);
  // Seamless Clone needs a pixel layer below the active one to blend into.
  if (id == "seamless_clone") {
    // This must stay ahead of the general retouch lookup below, which returns true without looking
    // at the layers.
    auto model = hooks_.model ? hooks_.model() : nullptr;
    return model && model->hasDocument() && model->filters().canSeamlessClone();
  }
  if (skiabridge::WexoDivuzModel::retouchCommandSpec(id) != nullptr) return true;
  // Whatever is left needs a kernel in the engine; being listed in the registry is not enough.
  return photodoc::filters::has_kernel(id);
}

// Retouch ids are sorted out first because they have their own spec table and a stricter target
// test. An unknown id, an unsuitable document or a filter that cannot run ends in a logged
// warning, not a message to the user.
void WexoFilterRun::runFilter(const std::string& id) {
  if (id.empty()) return;
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  if (skiabridge::WexoDivuzModel::retouchCommandSpec(id) != nullptr) {
    showRetouchDialog(id);
    return;
  }
  const FilterSpec* spec = skiabridge::FiltersJob::filterSpec(id);
  if (!spec) {
    utilities::QiroLogger::shared().log("x_filter_run " + id + ": not in the registry", utilities::qirolog_level::Warn);
    return;
  }
  DocState state = hooks_.docState ? hooks_.docState() : DocState{};
  // Filters also accept a channel as target, which showRetouchDialog does not.
  bool target = state.layerKind == 1 || state.isChannelTarget;
  if (!state.isDivuz || !target || state.mode == photodoc::Mode::Bitmap || state.mode == photodoc::Mode::Indexed) {
    utilities::QiroLogger::shared().log(
        "Filter " + spec->label + ": not available for this document (" + model->modeName() + ")",
        utilities::qirolog_level::Warn);
    return;
  }
  if (!canRun(id)) {
    utilities::QiroLogger::shared().log("Filter " + spec->label + ": not built yet", utilities::qirolog_level::Warn);
    return;
  }
  if (id == "liquify" || id == "pin_warp") {
    // Called without testing the hook, because canRun has already required it for these two ids.
    hooks_.openOwnDialog(id);
    return;
  }
  if (!spec->params.empty()) {
    showFilterDialog(*spec, std::nullopt);
    return;
  }
  // With no parameters there is nothing to ask, so the filter is applied at once; false because no
  // dialog was opened that would need closing.
  commitFilter(*spec, WexoFilterParamValues{}, false);
}

// Channels named "depth" in any case come first and the order within each group is kept: "Mask",
// "Depth", "", "depth" gives "Depth", "depth", "Mask". Empty names are dropped.
std::vector<std::string> WexoFilterRun::depthChannelChoices() const {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return {};
  std::vector<std::string> depth, others;
  for (const std::string& name : model->alphaChannelNames()) {
    if (name.empty()) continue;
    (case_insensitive_depth(name) ? depth : others).push_back(name);
  }
  depth.insert(depth.end(), others.begin(), others.end());
  return depth;
}

// Shows the dialog with `values`, or with the stored ones when none are given. Displace first asks
// for its map and continues from the chooser's answer, so this method may return before any dialog
// exists.
void WexoFilterRun::showFilterDialog(const FilterSpec& catalogueSpec, std::optional<WexoFilterParamValues> values,
                                     PlaybackGuard guard) {
  PlaybackGuard fire = fireOnce(std::move(guard));
  if (catalogueSpec.id != "displace") {
    presentFilterDialog(catalogueSpec, std::move(values), std::move(fire));
    return;
  }
  // The map comes first, so that every preview shows what OK applies.
  std::weak_ptr<WexoFilterRun> weak = weak_from_this();
  // The spec and values are captured as copies because the chooser may answer after the caller's
  // references are gone. A declined chooser, an unreadable map or a vanished run each report false
  // and show no dialog.
  chooseDisplacementMap([weak, catalogueSpec, values, fire](bool loaded) {
    auto self = weak.lock();
    if (!loaded || !self) {
      fire(false);
      return;
    }
    self->presentFilterDialog(catalogueSpec, values, fire);
  });
}

void WexoFilterRun::presentFilterDialog(const FilterSpec& catalogueSpec, std::optional<WexoFilterParamValues> values,
                                        PlaybackGuard fire) {
  FilterSpec spec = catalogueSpec;
  if (auto model = hooks_.model ? hooks_.model() : nullptr) {
    // The session may have its own version of the spec for this document. It replaces the
    // catalogue's before the stored values are read, so dialog, preview and apply all work from
    // the same spec.
    if (auto documentSpec = model->filters().documentFilterSpec(spec.id)) spec = *documentSpec;
  }
  platform::UserDefaults& defaults = hooks_.defaults();
  if (!values) values = WexoFilterParamDialog::storedValues(spec, defaults);
  std::weak_ptr<WexoFilterRun> weak = weak_from_this();
  WexoFilterParamDialog::Config config;
  config.spec = spec;
  // `spec` is captured by value since the callbacks outlive this call.
  config.onPreview = [weak, spec](const WexoFilterParamValues& v) {
    if (auto self = weak.lock()) self->previewFilter(spec, v);
  };
  // Drops the preview but leaves the dialog open, unlike onCancel.
  config.onResetPreview = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto model = self->hooks_.model ? self->hooks_.model() : nullptr) model->tonal().clearPreview();
    self->setProcessing(false);
  };
  config.onApply = [weak, spec, fire](const WexoFilterParamValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // Closing the dialog frees this callback: keep the dialog and the
    // values alive until the callback returns.
    std::shared_ptr<WexoFilterParamDialog> keep = self->dialog_;
    WexoFilterParamValues values = v;
    PlaybackGuard report = fire;
    // The player hears the outcome only once the step exists (or failed).
    bool applied = self->commitFilter(spec, values, true);
    report(applied);
  };
  config.onCancel = [weak, fire] {
    PlaybackGuard report = fire;
    report(false);
    auto self = weak.lock();
    if (!self) return;
    // cancelPreviewDialog resets dialog_ and has the window close it; this extra reference keeps
    // the dialog and this callback alive until that returns.
    std::shared_ptr<WexoFilterParamDialog> keep = self->dialog_;
    self->cancelPreviewDialog();
  };
  config.depthChannels = depthChannelChoices();
  config.showsDepthMap = true;
  auto dialog = std::make_shared<WexoFilterParamDialog>(std::move(config), defaults, values);
  if (!hooks_.presentDialog || !hooks_.presentDialog(dialog, spec.label, [weak, fire] {
        fire(false);
        if (auto self = weak.lock()) self->dialog_.reset();
      })) {
    fire(false);
    return;
  }
  // Stored only after the window accepted the dialog, so a refused one does not replace the
  // pointer to a dialog that is already open.
  dialog_ = dialog;
}

// Previews only the visible part of the image. Without a usable visible rectangle, or when it lies
// wholly outside the image, the whole image is used.
void WexoFilterRun::previewFilter(const FilterSpec& spec, const WexoFilterParamValues& values) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  double cols = static_cast<double>(model->cols()), rows = static_cast<double>(model->rows());
  std::array<double, 4> rect{0, 0, cols, rows};
  std::optional<std::array<double, 4>> visible = hooks_.visibleImageRect ? hooks_.visibleImageRect() : std::nullopt;
  if (visible && (*visible)[2] > 0 && (*visible)[3] > 0) {
    // Edges round outwards, so partly visible pixels are included, and are then held to the image.
    // In a 105 × 200 image, a visible rect of x 10.4, y -3, width 100.2, height 50 becomes left
    // 10, top 0, right 105, bottom 47, which is passed as {10, 0, 95, 47}.
    double left = std::max(0.0, std::floor((*visible)[0])), top = std::max(0.0, std::floor((*visible)[1]));
    double right = std::min(cols, std::ceil((*visible)[0] + (*visible)[2]));
    double bottom = std::min(rows, std::ceil((*visible)[1] + (*visible)[3]));
    if (right > left && bottom > top) rect = {left, top, right - left, bottom - top};
  }
  bool shown = model->filters().previewFilter(spec.id, arguments(values), rect[0], rect[1], rect[2], rect[3]);
  // Both must hold: the filters job accepted the preview and the session has one armed. Otherwise
  // the processing state is switched off.
  setProcessing(shown && model->tonal().previewArmed());
}

bool WexoFilterRun::commitFilter(const FilterSpec& spec, const WexoFilterParamValues& values, bool closeDialog) {
  return applyFilter(spec, values, closeDialog);
}

// Retouch commands share the parameter dialog but have no live preview, and their result goes to
// applyRetouch instead of applyFilter.
void WexoFilterRun::showRetouchDialog(const std::string& id) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return;
  const FilterSpec* spec = skiabridge::WexoDivuzModel::retouchCommandSpec(id);
  if (!spec) return;
  // A channel or mask as paint target does not make a retouch available.
  const DocState state = hooks_.docState ? hooks_.docState() : DocState{};
  if (!state.isDivuz || state.layerKind != 1 || state.mode == photodoc::Mode::Bitmap ||
      state.mode == photodoc::Mode::Indexed) {
    utilities::QiroLogger::shared().log("Retouch " + id + ": not available for this document",
                                        utilities::qirolog_level::Warn);
    return;
  }
  platform::UserDefaults& defaults = hooks_.defaults();
  std::weak_ptr<WexoFilterRun> weak = weak_from_this();
  WexoFilterParamDialog::Config config;
  config.spec = *spec;
  // Empty functions, so edits in the dialog leave the image untouched until it is applied.
  config.onPreview = [](const WexoFilterParamValues&) {};
  config.onResetPreview = [] {};
  // `spec` is captured as a pointer, so the entry from retouchCommandSpec must stay valid for as
  // long as the dialog is open.
  config.onApply = [weak, id, spec](const WexoFilterParamValues& v) {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<WexoFilterParamDialog> keep = self->dialog_;
    const std::map<std::string, double> numbers = v.numbers;
    self->applyRetouch(id, *spec, numbers);
    // Runs whatever applyRetouch returned, so the dialog closes after a failed command too.
    self->endDialog(true);
  };
  config.onCancel = [weak] {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<WexoFilterParamDialog> keep = self->dialog_;
    self->endDialog(true);
  };
  auto dialog =
      std::make_shared<WexoFilterParamDialog>(std::move(config), defaults, WexoFilterParamDialog::storedValues(*spec, defaults));
  if (!hooks_.presentDialog || !hooks_.presentDialog(dialog, spec->label, [weak] {
        if (auto self = weak.lock()) self->dialog_.reset();
      }))
    return;
  dialog_ = dialog;
}

// Clears any preview itself, because the command below does not set endsPreview. The lambdas refer
// to the parameters and must not outlive this call.
bool WexoFilterRun::applyRetouch(const std::string& id, const FilterSpec& spec,
                                 const std::map<std::string, double>& numbers) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return false;
  model->tonal().clearPreview();
  setProcessing(false);
  WexoRasterCommand::Command command;
  command.name = spec.label;
  command.area = "filter";
  command.operation = [&](skiabridge::RasterSession& m, std::string* error) {
    if (id == "frequency_separation") {
      const auto radius = numbers.find("radius");
      // A missing radius becomes 8 and a missing method 0. The call returns a number, of which
      // zero means failure.
      return m.filters().frequencySeparation(radius != numbers.end() ? radius->second : 8, whole_number(numbers, "method", 0),
                                   error) != 0;
    }
    if (id == "seamless_clone") return m.filters().seamlessClone(whole_number(numbers, "mode", 0), error);
    // An id without a branch above fails without setting `error`, so a new retouch command needs a
    // branch here as well as its spec.
    return false;
  };
  command.describe = [](skiabridge::RasterSession& m) { return m.activeLayerName() + " (" + m.modeName() + ")"; };
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the command could not be applied";
  const bool applied = commandFrame().runAndLog(command);
  if (applied && hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  return applied;
}

// `then` receives false at once when the window offers no chooser, otherwise the result once the
// chooser answers.
void WexoFilterRun::chooseDisplacementMap(std::function<void(bool loaded)> then) {
  if (!hooks_.chooseMapFile) {
    then(false);
    return;
  }
  std::weak_ptr<WexoFilterRun> weak = weak_from_this();
  hooks_.chooseMapFile(
      utilities::localized("Choose a displacement map — its first channel displaces horizontally, its second "
                           "vertically (128 = no displacement)"),
      utilities::localized("Choose"), [weak, then](int response, const std::string& path) {
        auto self = weak.lock();
        // If the run is gone, the short circuit passes false and the file is not loaded.
        then(self && self->loadChosenDisplacementMap(response, path));
      });
}

// Any response other than 1, or an empty path, counts as declined and returns false without a
// message; only a map that cannot be read is reported.
bool WexoFilterRun::loadChosenDisplacementMap(int response, const std::string& path) {
  if (response != 1 || path.empty()) return false;
  std::string error;
  if (!skiabridge::DisplacementMapJob::loadDisplacementMap(path, &error)) {
    if (hooks_.reportError)
      hooks_.reportError(error.empty() ? utilities::localized("Displace: the displacement map could not be read.")
                                       : error);
    return false;
  }
  // The size is read back from DisplacementMapJob through a static call; the run keeps no copy of
  // the map.
  const auto [width, height] = skiabridge::DisplacementMapJob::displacementMapSize();
  const std::size_t slash = path.find_last_of('/');
  // The log shows only the last path component: "/maps/wave.psd" gives "wave.psd", and a path
  // without a slash is used whole.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  utilities::WexoDebugLog::log("filter", "Displace map — " + name + " (" + whole_text(width) + " × " +
                                             whole_text(height) + " px)");
  return true;
}

// dialog_ is emptied before the window is told to close, so a nested call during closing finds
// nothing to do. Callers running inside a dialog callback must hold their own reference first.
void WexoFilterRun::endDialog(bool closeDialog) {
  if (closeDialog && dialog_) {
    dialog_.reset();
    if (hooks_.closeDialog) hooks_.closeDialog();
  }
}

WexoRasterCommand WexoFilterRun::commandFrame() {
  std::weak_ptr<WexoFilterRun> weak = weak_from_this();
  WexoRasterCommand::Hooks hooks;
  hooks.model = hooks_.model;
  // Unlike the other hooks, which are passed through, this one leads back to the run and switches
  // processing off when the frame ends a preview.
  hooks.previewEnded = [weak] {
    if (auto self = weak.lock()) self->setProcessing(false);
  };
  hooks.isRecording = hooks_.isRecording;
  hooks.isPlaying = hooks_.isPlaying;
  hooks.recordStep = hooks_.recordStep;
  hooks.reportError = hooks_.reportError;
  return WexoRasterCommand(std::move(hooks));
}

bool WexoFilterRun::applyFilter(const FilterSpec& spec, const WexoFilterParamValues& values, bool closeDialog) {
  WexoRasterCommand::Command command;
  command.name = spec.label;
  command.area = "filter";
  command.endsPreview = true;
  command.operation = [&](skiabridge::RasterSession& model, std::string* error) {
    // arguments() is evaluated when the operation runs, so the tool colours are those of that
    // moment.
    return model.filters().applyFilter(spec.id, arguments(values), error);
  };
  command.describe = [](skiabridge::RasterSession& model) {
    return model.activeLayerName() + " (" + model.modeName() + ")";
  };
  command.tool = "bq_filter";
  // The recorded step holds the dialog's values only; the tool colours that arguments() adds are
  // not written into it.
  command.args = [&] { return recordedArguments(spec.id, values); };
  command.dialogCapable = !spec.params.empty();
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the filter could not be applied";
  const bool applied = commandFrame().runAndLog(command);
  if (applied) {
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
    if (hooks_.noteRecent) hooks_.noteRecent(spec.id);
  }
  // The dialog closes on failure as well. This stays after the last use of `values`, which may
  // belong to it.
  endDialog(closeDialog);
  return applied;
}

// The preview is cleared before the dialog goes, so the image is back to its unfiltered state by
// the time the window closes it.
void WexoFilterRun::cancelPreviewDialog() {
  if (auto model = hooks_.model ? hooks_.model() : nullptr) model->tonal().clearPreview();
  setProcessing(false);
  endDialog(true);
}

// Does nothing when the session has no last filter or its id is not in the registry. With Alt
// held, a filter that has parameters opens its dialog instead of repeating.
void WexoFilterRun::applyLastFilter() {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument() || model->filters().lastFilterId().empty()) return;
  const FilterSpec* spec = skiabridge::FiltersJob::filterSpec(model->filters().lastFilterId());
  if (!spec) return;
  if (hooks_.altHeld && hooks_.altHeld() && !spec->params.empty()) {
    showFilterDialog(*spec, std::nullopt);
    return;
  }
  WexoRasterCommand::Command command;
  command.name = spec->label;
  command.area = "filter";
  command.endsPreview = true;
  // Only `error` is passed, so the session supplies both the filter and its arguments; dialog
  // values play no part.
  command.operation = [](skiabridge::RasterSession& m, std::string* error) { return m.filters().applyLastFilter(error); };
  command.describe = [](skiabridge::RasterSession& m) { return m.activeLayerName(); };
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the filter could not be applied";
  if (commandFrame().runAndLog(command)) {
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
    if (hooks_.noteRecent) hooks_.noteRecent(spec->id);
  }
}

// The apply step for filters with their own dialog: the caller supplies the operation, and dialog_
// is left alone. An unknown id returns false without writing to `error`.
bool WexoFilterRun::commitOwnDialog(const OwnDialogCommit& commit, std::string* error) {
  const FilterSpec* spec = skiabridge::FiltersJob::filterSpec(commit.id);
  if (!spec) return false;
  WexoRasterCommand::Command command;
  command.name = spec->label;
  command.area = "filter";
  command.endsPreview = true;
  command.operation = commit.operation;
  command.describe = commit.describe ? commit.describe : [](skiabridge::RasterSession& model) {
    return model.activeLayerName() + " (" + model.modeName() + ")";
  };
  // Without recordedArgs the command gets no tool or arguments, and further down the filter is not
  // added to the recent ones either. An empty recordedArgs still records the id alone.
  if (commit.recordedArgs) {
    command.tool = "bq_filter";
    command.args = [&] {
      nlohmann::json out = {{"id", commit.id}};
      if (!commit.recordedArgs->empty()) out["args"] = *commit.recordedArgs;
      return out;
    };
  }
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the filter could not be applied";
  const bool applied = commandFrame().run(command, error) == WexoRasterCommand::Outcome::applied;
  if (applied) {
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
    if (hooks_.noteRecent && commit.recordedArgs) hooks_.noteRecent(commit.id);
  }
  return applied;
}

// Builds the step's JSON: id "blur" with radius 4, depth channel "Depth" and the inverse flag
// gives args with radius 4, "__depth_channel" "Depth" and "__depth_inverse" 1. The inverse flag is
// written only together with a channel, and empty args are left out.
nlohmann::json WexoFilterRun::recordedArguments(const std::string& id, const WexoFilterParamValues& values) {
  nlohmann::json out = {{"id", id}};
  nlohmann::json args = nlohmann::json::object();
  for (const auto& [key, value] : values.numbers) args[key] = value;
  if (!values.depthChannel.empty()) {
    args["__depth_channel"] = values.depthChannel;
    if (values.depthInverse) args["__depth_inverse"] = 1;
  }
  if (!args.empty()) out["args"] = std::move(args);
  // A kernel is recorded only with exactly 25 entries; any other size is left out.
  if (values.kernel.size() == 25) out["kernel"] = values.kernel;
  return out;
}

}  // namespace brenlow
