#pragma once

// What the text palettes reach of the application through the palette
// manager: the active document window's paint model (else the manager's
// placeholder), its native engine, whether its selection holds text, the
// character apply path, and for a raster window the type text its palettes
// edit instead. Main thread only.

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoCharacterPaletteVM.h"

namespace brenlow {

class WexoPaletteManager;

// The one entry through which palettes change character attributes of the
// active document's text: the options reach the native engine's character
// command on a later main-queue turn. Without an active document or engine
// the change is dropped, as is an error of the command.
void applyCharacterAttributes(const nlohmann::json& options);

WexoTextPaletteEnvironment textPaletteEnvironment(WexoPaletteManager& manager);

}  // namespace brenlow
