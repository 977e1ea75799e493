/*
 * Turns a recorded action step back into an open dialog. openActionStepDialog() picks a command by
 * the step's tool name, has one of the FromStep readers convert the JSON arguments where needed,
 * and hands over the values with a completion that fires the shared guard. The readers tolerate
 * missing or malformed arguments by falling back to defaults. A false return comes before any
 * dialog is asked for, so the caller still owns the guard and can run the step itself.
 */
#include "Brenlow/models/window-controller/WexoActionStepDialogs.h"

#include <string>

#include "Brenlow/models/actions/action_step_args.h"
#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "SkiaBridge/raster-facade/filters_job.h"

namespace brenlow {

namespace {

std::int64_t int_or(const nlohmann::json& args, const char* key, std::int64_t fallback) {
  return actionIntArg(args, key).value_or(fallback);
}

}  // namespace

WexoBrightnessContrastValues brightnessContrastFromStep(const nlohmann::json& args) {
  WexoBrightnessContrastValues values;
  values.brightness = int_or(args, "brightness", 0);
  values.contrast = int_or(args, "contrast", 0);
  values.mean = -1;
  values.channel = int_or(args, "channel", -1);
  return values;
}

WexoColorBalanceValues colorBalanceFromStep(const nlohmann::json& args) {
  WexoColorBalanceValues values;
  // The 3 x 3 table is sized first, so it stays all zero unless exactly nine values were recorded.
  // They are stored band by band: entry 5 goes to band 1, position 2.
  values.levels.assign(3, std::vector<std::int64_t>(3, 0));
  if (std::optional<std::vector<std::int64_t>> levels = actionIntListArg(args, "levels"); levels && levels->size() == 9) {
    for (std::size_t band = 0; band < 3; ++band)
      for (std::size_t i = 0; i < 3; ++i) values.levels[band][i] = (*levels)[3 * band + i];
  }
  values.preserveLuminosity = actionFlagArg(args, "preserve_luminosity");
  return values;
}

WexoHueSaturationValues hueSaturationFromStep(const nlohmann::json& args) {
  WexoHueSaturationValues values;
  values.hue = int_or(args, "hue", 0);
  values.saturation = int_or(args, "saturation", 0);
  values.lightness = int_or(args, "lightness", 0);
  values.colorize = actionFlagArg(args, "colorize");
  const std::vector<std::int64_t> none;
  const std::vector<std::int64_t> hues = actionIntListArg(args, "range_hue").value_or(none);
  const std::vector<std::int64_t> sats = actionIntListArg(args, "range_saturation").value_or(none);
  const std::vector<std::int64_t> lights = actionIntListArg(args, "range_lightness").value_or(none);
  // The three lists may differ in length; a missing entry counts as 0, so six complete ranges are
  // always built.
  const auto entry = [](const std::vector<std::int64_t>& list, std::size_t k) { return k < list.size() ? list[k] : 0; };
  std::vector<std::vector<std::int64_t>> ranges;
  for (std::size_t k = 0; k < 6; ++k) ranges.push_back({entry(hues, k), entry(sats, k), entry(lights, k)});
  values.rangeValues = normalizedHueSaturationRanges(ranges);
  return values;
}

std::optional<WexoFilterParamValues> filterValuesFromStep(const photodoc::filters::FilterSpec& spec,
                                                          const nlohmann::json& args) {
  // Ends here even when the step carries a kernel, and openActionStepDialog() then returns false.
  if (spec.params.empty()) return std::nullopt;
  WexoFilterParamValues values = WexoFilterParamDialog::defaultValues(spec);
  auto inner = args.is_object() ? args.find("args") : args.end();
  if (args.is_object() && inner != args.end() && inner->is_object()) {
    for (auto it = inner->begin(); it != inner->end(); ++it) {
      if (!it->is_number()) continue;
      auto known = values.numbers.find(it.key());
      // Only names already among the filter's defaults are overwritten. Unknown keys and
      // non-numeric values are skipped, so a step cannot add a parameter to the dialog.
      if (known != values.numbers.end()) known->second = it->get<double>();
    }
    // The inverse flag is read only together with a channel name; without one both keep their
    // defaults.
    if (std::optional<std::string> channel = actionTextArg(*inner, "__depth_channel")) {
      values.depthChannel = *channel;
      values.depthInverse = actionFlagArg(*inner, "__depth_inverse");
    }
  }
  // The kernel sits beside "args" in the step, not inside it, and is taken only with exactly 25
  // entries.
  if (std::optional<std::vector<std::int64_t>> kernel = actionIntListArg(args, "kernel"); kernel && kernel->size() == 25) {
    values.kernel.assign(kernel->begin(), kernel->end());
  }
  return values;
}

std::vector<WexoFilterGalleryEffect> galleryChainFromStep(const nlohmann::json& args) {
  std::vector<WexoFilterGalleryEffect> chain;
  if (!args.is_object()) return chain;
  auto entries = args.find("chain");
  if (entries == args.end() || !entries->is_array()) return chain;
  for (const nlohmann::json& entry : *entries) {
    // Entries that cannot be read are left out and the rest keep their order. If none remain, the
    // empty chain makes the caller return false.
    if (std::optional<WexoFilterGalleryEffect> effect = WexoFilterGalleryEffect::fromDictionary(entry))
      chain.push_back(std::move(*effect));
  }
  return chain;
}

bool openActionStepDialog(const WexoActionsStepInfo& step, const WexoActionStepDialogTargets& targets,
                          const std::shared_ptr<WexoActionsOnce>& once) {
  const nlohmann::json& args = step.args;
  // Captures the shared pointer by value, so the guard stays alive for as long as a dialog holds
  // this completion.
  const auto done = [once](bool applied) { once->fire(applied); };
  // A null target skips its branch and ends at the final return false, just like an unknown tool.
  if (step.tool == "bq_adjust" && targets.adjust) {
    const std::string op = actionTextArg(args, "op").value_or(std::string());
    WexoAdjustCommands& adjust = *targets.adjust;
    if (op == "brightness_contrast") {
      adjust.showBrightnessContrast(brightnessContrastFromStep(args), done);
    } else if (op == "color_balance") {
      adjust.showColorBalance(colorBalanceFromStep(args), done);
    } else if (op == "hue_saturation") {
      adjust.showHueSaturation(hueSaturationFromStep(args), done);
    } else if (op == "threshold") {
      // Passes the optional on as it is, so a missing level reaches the command as none and not as
      // an invented number. Posterize does the same.
      adjust.showThreshold(actionIntArg(args, "level"), done);
    } else if (op == "posterize") {
      adjust.showPosterize(actionIntArg(args, "posterize_levels"), done);
    } else {
      // An op without a branch ends here, such as the "arbitrary_map" that showArbitraryMap()
      // passes to applyAdjustment().
      return false;
    }
    return true;
  }
  if (step.tool == "bq_filter" && targets.filters) {
    const std::optional<std::string> id = actionTextArg(args, "id");
    const photodoc::filters::FilterSpec* spec = id ? skiabridge::FiltersJob::filterSpec(*id) : nullptr;
    // Covers both a step without an id and an id the catalogue does not know.
    if (spec == nullptr) return false;
    std::optional<WexoFilterParamValues> values = filterValuesFromStep(*spec, args);
    if (!values) return false;
    targets.filters->showFilterDialog(*spec, std::move(values), done);
    return true;
  }
  if (step.tool == "bq_filter_gallery" && targets.gallery) {
    std::vector<WexoFilterGalleryEffect> chain = galleryChainFromStep(args);
    if (chain.empty()) return false;
    targets.gallery->openFilterGallery(std::move(chain), done);
    return true;
  }
  return false;
}

}  // namespace brenlow
