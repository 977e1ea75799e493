/*
 * Carries a chain of filter effects, from the gallery dialog or from a tool call's JSON, to the
 * raster session's filters job. Opening checks document and layer, builds the two proxies and
 * hands the window a setup whose callbacks hold the command weakly. The dialog's two accepting
 * buttons end in applyChain, which runs through the raster command frame; the tool path checks its
 * JSON first and then calls the filters job directly. The session is fetched through the hooks on
 * each call and is not stored in the command.
 */
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"

#include <utility>

#include "Brenlow/models/window-controller/fire_once.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/WexoFilterGalleryProxy.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

constexpr const char* kToolName = "bq_filter_gallery";

// The returned callback shares ownership of the proxy, so the proxy lives as long as the renderer
// keeps the callback. A null proxy gives an empty function instead of one that would dereference
// null.
WexoFilterGalleryRenderer::RenderChain render_on(std::shared_ptr<skiabridge::WexoFilterGalleryProxy> proxy) {
  if (!proxy) return {};
  return [proxy](const nlohmann::json& chain, std::string* error) -> std::optional<WexoFilterGalleryPicture> {
    std::int32_t width = 0, height = 0;
    std::optional<std::vector<std::uint8_t>> rgba = proxy->renderChain(
        skiabridge::FiltersJob::parseFilterChain(chain), &width, &height, nullptr, nullptr, error);
    // `error` went straight to the proxy, so a failed render adds no text of its own here.
    if (!rgba) return std::nullopt;
    return WexoFilterGalleryPicture::makeImage(std::move(*rgba), width, height);
  };
}

nlohmann::json refusal(const std::string& text) { return {{"ok", false}, {"error", text}}; }

// The separator goes in only once `out` has text: {"a", "b"} with ", " gives "a, b", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// A number or a boolean as a truth value; none otherwise.
std::optional<bool> truth_of(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Compared as a double, so 0.5 counts as true. A string such as "true" falls through to none.
  if (value.is_number()) return value.get<double>() != 0;
  return std::nullopt;
}

}  // namespace

// The constructor is private, so make_shared cannot reach it. The object must be owned by a
// shared_ptr because openFilterGallery calls weak_from_this, which would otherwise give an empty
// pointer and turn every callback into a refusal.
std::shared_ptr<WexoFilterGalleryCommand> WexoFilterGalleryCommand::create(Hooks hooks) {
  return std::shared_ptr<WexoFilterGalleryCommand>(new WexoFilterGalleryCommand(std::move(hooks)));
}

WexoRasterCommand WexoFilterGalleryCommand::commandFrame() const {
  WexoRasterCommand::Hooks hooks;
  hooks.model = hooks_.model;
  hooks.previewEnded = hooks_.previewEnded;
  hooks.isRecording = hooks_.isRecording;
  hooks.isPlaying = hooks_.isPlaying;
  hooks.recordStep = hooks_.recordStep;
  hooks.reportError = hooks_.reportError;
  return WexoRasterCommand(std::move(hooks));
}

// Each early return reports false through `fire`, so a caller waiting on onDone gets an answer
// even when no dialog appears. A missing document is refused without a message; an unsuitable
// layer or a missing proxy is also reported to the user.
void WexoFilterGalleryCommand::openFilterGallery(std::vector<WexoFilterGalleryEffect> chain, Completion onDone) {
  Completion fire = fireOnce(std::move(onDone));
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) {
    fire(false);
    return;
  }
  WexoFilterRun::DocState state = hooks_.docState ? hooks_.docState() : WexoFilterRun::DocState{};
  if (!state.isDivuz || state.layerKind != 1 || state.mode == photodoc::Mode::Bitmap || state.mode == photodoc::Mode::Indexed) {
    if (hooks_.reportError)
      hooks_.reportError(
          "Filter Gallery: select a pixel layer of a Grayscale, RGB, CMYK, Lab or Multichannel document first.");
    fire(false);
    return;
  }
  std::shared_ptr<skiabridge::WexoFilterGalleryProxy> proxy = model->filters().filterGalleryProxyWithMaxDim(kPreviewMaxDim);
  if (!proxy) {
    if (hooks_.reportError)
      hooks_.reportError(
          "Filter Gallery: the active layer cannot be previewed (target the layer, not its mask or channel).");
    fire(false);
    return;
  }
  // Scaled down from the preview proxy, not taken from the layer a second time.
  std::shared_ptr<skiabridge::WexoFilterGalleryProxy> thumbProxy = proxy->proxyScaledToMaxDim(kThumbnailMaxDim);

  std::weak_ptr<WexoFilterGalleryCommand> weak = weak_from_this();
  WexoFilterGallerySetup setup;
  setup.catalog = skiabridge::FiltersJob::filterGalleryRegistry();
  setup.hasAlpha = proxy->hasAlpha();
  setup.renderer = WexoFilterGalleryRenderer::create(render_on(proxy), render_on(thumbProxy));
  setup.chain = std::move(chain);
  // One factory serves both accepting buttons; only `smart` differs. The callbacks capture the
  // command weakly, so the dialog does not keep it alive.
  const auto confirm = [weak, fire](bool smart) {
    return [weak, fire, smart](const std::vector<WexoFilterGalleryEffect>& effects) {
      // The callback may be freed by the close below: work on copies.
      const std::vector<WexoFilterGalleryEffect> chain = effects;
      const Completion report = fire;
      // The strong reference keeps the command alive until the callback returns, whatever closing
      // the dialog releases.
      auto self = weak.lock();
      if (!self) {
        report(false);
        return;
      }
      const bool applied = self->applyChain(chain, smart);
      // The report must come before the close: closing runs the `closed` callback, which fires
      // false, and only the first report counts. The gallery closes even when the chain failed.
      report(applied);
      self->closeGallery();
    };
  };
  setup.onOK = confirm(false);
  setup.onSmart = confirm(true);
  setup.onCancel = [weak, fire] {
    // Copied for the same reason as in the accepting callbacks: closeGallery may destroy this
    // function together with its captures.
    const Completion report = fire;
    report(false);
    auto self = weak.lock();
    if (!self) return;
    if (auto m = self->hooks_.model ? self->hooks_.model() : nullptr) m->tonal().clearPreview();
    if (self->hooks_.previewEnded) self->hooks_.previewEnded();
    self->closeGallery();
  };
  // An open floating dialog is brought forward instead; the gallery then
  // reports that it did not open.
  if (!hooks_.presentGallery || !hooks_.presentGallery(std::move(setup), [fire] { fire(false); })) fire(false);
}

void WexoFilterGalleryCommand::closeGallery() {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

bool WexoFilterGalleryCommand::applyFilterGalleryResult(const std::vector<WexoFilterGalleryEffect>& effects,
                                                        bool smart) {
  // Closing comes after the last use of `effects`, a reference that may point into the open
  // dialog.
  const bool applied = applyChain(effects, smart);
  closeGallery();
  return applied;
}

// Shared by the dialog buttons and applyFilterGalleryResult. The lambdas capture the parameters
// and `entries` by reference, which holds because the command runs before this method returns; do
// not keep `command` for later.
bool WexoFilterGalleryCommand::applyChain(const std::vector<WexoFilterGalleryEffect>& effects, bool smart) {
  const nlohmann::json entries = filterGalleryChainDictionaries(effects);
  WexoRasterCommand::Command command;
  command.name = "Filter Gallery";
  command.logName = smart ? "Filter Gallery (smart filters)" : "Filter Gallery";
  command.recordLabel = smart ? "Filter Gallery (Smart)" : "Filter Gallery";
  command.area = "filter";
  command.endsPreview = true;
  command.operation = [&](skiabridge::RasterSession& model, std::string* error) {
    return smart ? model.filters().addSmartFilterChain(entries, error) : model.filters().applyFilterChain(entries, "", error);
  };
  // Names only the enabled effects: enabled "a" and "b" with a disabled "c" on layer "Sky" in mode
  // "RGB" give "a › b — Sky (RGB)".
  command.describe = [&](skiabridge::RasterSession& model) {
    std::vector<std::string> ids;
    for (const WexoFilterGalleryEffect& effect : effects)
      if (effect.enabled) ids.push_back(effect.filterId);
    return joined(ids, " \u203A ") + " \u2014 " + model.activeLayerName() + " (" + model.modeName() + ")";
  };
  command.tool = kToolName;
  command.args = [&] { return recordedArguments(effects, smart); };
  command.dialogCapable = true;
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the chain could not be applied";
  // Any outcome other than applied returns before the refresh hooks, so menus and panels are
  // updated only after a real change.
  if (commandFrame().run(command) != WexoRasterCommand::Outcome::applied) return false;
  if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  if (smart && hooks_.documentDidChange) hooks_.documentDidChange();
  return true;
}

// Uses the same two keys that runFilterGalleryTool reads, and applyChain records them under that
// tool's name. Change the keys in both places together.
nlohmann::json WexoFilterGalleryCommand::recordedArguments(const std::vector<WexoFilterGalleryEffect>& effects,
                                                           bool smart) {
  return {{"chain", filterGalleryChainDictionaries(effects)}, {"smart", smart}};
}

// Checks run from the shape of `chain` to the filter names to the document, and the preview and
// pixels are left alone until all have passed.
nlohmann::json WexoFilterGalleryCommand::runFilterGalleryTool(const nlohmann::json& args) {
  const std::string prefix = std::string(kToolName) + ": ";
  const nlohmann::json* chain = args.is_object() && args.contains("chain") ? &args["chain"] : nullptr;
  bool wellFormed = chain && chain->is_array() && !chain->empty();
  // One entry that is not an object refuses the whole call. The guard also keeps the loop from
  // dereferencing a null `chain`.
  if (wellFormed)
    for (const nlohmann::json& entry : *chain) wellFormed = wellFormed && entry.is_object();
  if (!wellFormed) return refusal(prefix + "`chain` (a non-empty array of {id, enabled, args}) is required.");

  nlohmann::json accepted = nlohmann::json::array();
  std::vector<std::string> ids, rejected;
  for (const nlohmann::json& entry : *chain) {
    auto id = entry.find("id");
    // An entry without a string id is skipped silently, whereas an unknown id is collected and
    // refuses the call after the loop, so the message can list all unknown names at once.
    if (id == entry.end() || !id->is_string()) continue;
    const std::string filterId = id->get<std::string>();
    if (!skiabridge::FiltersJob::filterSpec(filterId)) {
      rejected.push_back(filterId);
      continue;
    }
    // The entry is rebuilt from `id`, `enabled` and `args`, and other keys are dropped. An
    // `enabled` that is neither boolean nor number is left out.
    nlohmann::json normalised = {{"id", filterId}};
    auto enabled = entry.find("enabled");
    if (enabled != entry.end())
      if (std::optional<bool> on = truth_of(*enabled)) normalised["enabled"] = *on;
    auto given = entry.find("args");
    if (given != entry.end() && given->is_object()) {
      nlohmann::json numbers = nlohmann::json::object();
      // Keeps numeric arguments only: {"radius": 4, "note": "x"} becomes {"radius": 4}. Booleans
      // are dropped too, since JSON booleans are not numbers.
      for (const auto& [key, value] : given->items())
        if (value.is_number()) numbers[key] = value;
      normalised["args"] = std::move(numbers);
    }
    accepted.push_back(std::move(normalised));
    ids.push_back(filterId);
  }
  if (!rejected.empty()) {
    std::vector<std::string> available;
    for (const photodoc::filters::FilterSpec& spec : skiabridge::FiltersJob::filterRegistry())
      available.push_back(spec.id);
    return refusal(prefix + "unknown filter(s) " + joined(rejected, ", ") + ". Available: " +
                   joined(available, ", "));
  }
  if (accepted.empty()) return refusal(prefix + "no entry of `chain` names a filter.");
  // A missing `smart`, or one that is a string or null, means pixels; true and 1 mean smart
  // filters.
  const bool smart = args.contains("smart") ? truth_of(args["smart"]).value_or(false) : false;

  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return refusal(prefix + "this window holds no raster document.");
  // This path bypasses the command frame, so it must end the preview itself. It also calls no
  // recordStep.
  model->tonal().clearPreview();
  if (hooks_.previewEnded) hooks_.previewEnded();
  std::string reason;
  const bool ok =
      smart ? model->filters().addSmartFilterChain(accepted, &reason) : model->filters().applyFilterChain(accepted, "", &reason);
  if (!ok) return refusal("Filter Gallery: " + (reason.empty() ? std::string("the chain was refused") : reason));
  if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  if (smart && hooks_.documentDidChange) hooks_.documentDidChange();
  utilities::WexoDebugLog::log("mcp",
                               std::string(kToolName) + (smart ? " (smart)" : "") + " \u2014 " + model->summary());
  // `filters` lists the accepted ids in chain order, with duplicates and disabled entries
  // included.
  return {{"ok", true},          {"step", "Filter Gallery"},        {"smart", smart},
          {"filters", ids},      {"undo_label", model->undoLabel()}, {"can_undo", model->canUndo()}};
}

}  // namespace brenlow
