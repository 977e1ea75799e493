/*
 * Converts the image filter's values from the selection's JSON dictionary into plain fields and
 * back under the same keys.
 */
#include "Brenlow/models/dialogs/WexoImageEffectsModel.h"

#include <cmath>

namespace brenlow {

WexoImageEffectsModel WexoImageEffectsModel::from_settings(const nlohmann::json& settings) {
  WexoImageEffectsModel m;
  if (!settings.is_object()) return m;
  auto flag = [&settings](const char* key, bool& field) {
    const auto it = settings.find(key);
    if (it == settings.end()) return;
    // Switches may also arrive as numbers: 0 reads as false, 1 or 0.5 as true.
    if (it->is_boolean()) {
      field = it->get<bool>();
    } else if (it->is_number()) {
      field = it->get<double>() != 0;
    }
  };
  auto amount = [&settings](const char* key, double& field) {
    const auto it = settings.find(key);
    // Infinite and NaN amounts are ignored like missing keys, so the field keeps its default.
    if (it != settings.end() && it->is_number() && std::isfinite(it->get<double>())) field = it->get<double>();
  };
  flag("grayscale", m.grayscale);
  flag("sepia", m.sepia);
  flag("invert", m.invert);
  amount("brightness", m.brightness);
  amount("contrast", m.contrast);
  amount("saturation", m.saturation);
  amount("blur", m.blur);
  return m;
}

// Writes every value along with "remove", even when removing; from_settings does not read that
// key.
nlohmann::json WexoImageEffectsModel::settings(bool remove) const {
  return {{"grayscale", grayscale}, {"sepia", sepia},           {"invert", invert}, {"brightness", brightness},
          {"contrast", contrast},   {"saturation", saturation}, {"blur", blur},     {"remove", remove}};
}

}  // namespace brenlow
