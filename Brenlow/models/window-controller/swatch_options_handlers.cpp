/*
 * Connects the two swatch dialogs to the swatches model. Previews and reverts go through
 * previewRecolor with the swatch's id, while OK goes through editSwatch or setTintPercent. The
 * text helpers touch no model and work from the swatches handed in.
 */
#include "Brenlow/models/window-controller/swatch_options_handlers.h"

#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

namespace brenlow {

void previewSwatchColor(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view hex) {
  vm.previewRecolor(swatch.id, hex);
}

void revertSwatchPreview(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view openingHex) {
  vm.previewRecolor(swatch.id, openingHex);
}

void revertTintPreview(WexoSwatchesVM& vm, const WexoSwatch& swatch) {
  // Works on a copy, since the caller's swatch is const. When the base is not found, the tint's
  // own hex is sent back.
  WexoSwatch stored = swatch;
  if (swatch.isTint()) {
    if (std::optional<WexoSwatch> parent = vm.parentSwatch(swatch)) stored.swatchRowColor(*parent);
  }
  vm.previewRecolor(stored.id, stored.hex);
}

void commitSwatchOptions(WexoSwatchesVM& vm, const WexoSwatch& swatch, std::string_view name, std::string_view hex,
                         bool asCMYK, const std::optional<WexoCMYKPercent>& cmyk) {
  vm.editSwatch(swatch.id, name, hex, asCMYK, cmyk);
}

void commitTintPercent(WexoSwatchesVM& vm, const WexoSwatch& swatch, double percent) {
  vm.setTintPercent(swatch.id, percent);
}

std::string tintOptionsName(const WexoSwatch& tint, const std::optional<WexoSwatch>& parent, double percent) {
  return tintSwatchName(parent ? parent->name : tint.name, percent);
}

// Takes the percentage from the dialog, not the stored one, so the text follows the slider before
// anything is committed; without a base the percentage has no effect.
std::string tintOptionsHex(const WexoSwatch& tint, const std::optional<WexoSwatch>& parent, double percent) {
  return parent ? parent->tintedHex(percent) : tint.hex;
}

std::string swatchOptionsStartHex(const WexoSwatch& swatch) {
  return swatch.hex.empty() || swatch.hex == "none" ? std::string("#000000") : swatch.hex;
}

}  // namespace brenlow
