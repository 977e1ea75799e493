#pragma once

// A played step whose dialog switch is on opens its command's dialog with
// the recorded values: Brightness/Contrast, Color Balance, Hue/Saturation,
// Threshold and Posterize, a catalogue filter's parameter dialog, or the
// Filter Gallery with the recorded chain. The dialog's completion fires the
// player's guard once (OK true; Cancel or a closed window false). Steps
// without such a dialog are the player's to run directly. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/actions/WexoActionsOnce.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"
#include "Brenlow/models/dialogs/WexoFilterParamValues.h"

namespace photodoc::filters {
struct FilterSpec;
}

namespace brenlow {

class WexoAdjustCommands;
class WexoFilterRun;
class WexoFilterGalleryCommand;

struct WexoActionStepDialogTargets {
  WexoAdjustCommands* adjust = nullptr;
  WexoFilterRun* filters = nullptr;
  WexoFilterGalleryCommand* gallery = nullptr;
};

// False when the step has no dialog here; `once` is then untouched.
bool openActionStepDialog(const WexoActionsStepInfo& step, const WexoActionStepDialogTargets& targets,
                          const std::shared_ptr<WexoActionsOnce>& once);

// The dialogs' initial values read from a step's arguments.
WexoBrightnessContrastValues brightnessContrastFromStep(const nlohmann::json& args);
WexoColorBalanceValues colorBalanceFromStep(const nlohmann::json& args);
WexoHueSaturationValues hueSaturationFromStep(const nlohmann::json& args);
// None when the filter has no parameters to show.
std::optional<WexoFilterParamValues> filterValuesFromStep(const photodoc::filters::FilterSpec& spec,
                                                          const nlohmann::json& args);
std::vector<WexoFilterGalleryEffect> galleryChainFromStep(const nlohmann::json& args);

}  // namespace brenlow
