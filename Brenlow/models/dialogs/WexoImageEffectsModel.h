#pragma once

// The Image Effects dialog's values: three switches and four amounts of
// the selection's non-destructive image filter. Filled from the effect
// dictionary the selection carries (a missing key, or a value of the wrong
// kind, keeps the default) and handed back under the same keys. A typed
// amount may lie outside its slider's range and is kept as typed.

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoImageEffectsModel {
  bool grayscale = false;
  bool sepia = false;
  bool invert = false;
  // Percent, sliders over -100 … 100.
  double brightness = 0;
  double contrast = 0;
  double saturation = 0;
  // Points, slider over 0 … 50.
  double blur = 0;

  static WexoImageEffectsModel from_settings(const nlohmann::json& settings);
  // The engine's request; `remove` takes the effect off instead.
  nlohmann::json settings(bool remove = false) const;
};

}  // namespace brenlow
