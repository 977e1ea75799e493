#pragma once

// What the Swatch Options and Tint Swatch Options dialogs do to the document:
// a changed colour previews in every object painted with the swatch with no
// undo step, Cancel writes the old colour back the same way, and OK commits
// through the swatches model as one step. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace brenlow {

class WexoSwatchesVM;

void previewSwatchColor(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view hex);
void revertSwatchPreview(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view openingHex);
// Back to the colour the tint's stored percentage gives.
void revertTintPreview(WexoSwatchesVM& vm, const WexoSwatch& swatch);
void commitSwatchOptions(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view name, std::string_view hex,
                         bool asCMYK, const std::optional<WexoCMYKPercent>& cmyk);
void commitTintPercent(WexoSwatchesVM& vm, const WexoSwatch& swatch, double percent);

// The Tint Swatch Options dialog's live texts: the tint's name and colour at
// `percent`, from its base, or its own when the base is gone.
std::string tintOptionsName(const WexoSwatch& tint, const std::optional<WexoSwatch>& parent, double percent);
std::string tintOptionsHex(const WexoSwatch& tint, const std::optional<WexoSwatch>& parent, double percent);
// The colour Swatch Options' picker starts from: black for empty or "none".
std::string swatchOptionsStartHex(const WexoSwatch& swatch);

}  // namespace brenlow
