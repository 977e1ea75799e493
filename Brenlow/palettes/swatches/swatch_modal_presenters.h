#pragma once

// The swatch dialogs as the Swatches palette opens them: New Swatch, which
// answers the swatch to make, and the options of one swatch (Tint Swatch
// Options for a tint), which preview and commit through the swatches model
// themselves. Both run in the swatch modal host and return once closed.
// Main thread only.

#include <optional>

#include "Brenlow/models/window-controller/WexoNewSwatchDialogModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoSpotLibraryStore;
class WexoSwatchesVM;

// None after Cancel, or when another swatch dialog was open and was brought
// forward instead.
std::optional<WexoNewSwatchResult> presentNewSwatchDialog(WexoSwatchesVM& vm, WexoSpotLibraryStore& store,
                                                          platform::UserDefaults& defaults,
                                                          const WexoNewSwatchSeed& seed);
void presentSwatchOptions(const WexoSwatch& swatch, WexoSwatchesVM& vm);

}  // namespace brenlow
