/*
 * Flattens one value set into the key and value dictionary that the raster model takes as filter
 * arguments, leaving out whatever isn't set.
 */
#include "Brenlow/models/dialogs/WexoFilterParamValues.h"

namespace brenlow {

skiabridge::WexoFilterArgsDictionary WexoFilterParamValues::filterArgsDictionary(
    std::optional<std::uint32_t> backgroundRGB, std::optional<std::uint32_t> foregroundRGB) const {
  skiabridge::WexoFilterArgsDictionary dictionary;
  for (const auto& [key, value] : numbers) dictionary[key] = value;
  if (kernel.size() == 25) dictionary["kernel"] = std::vector<double>(kernel.begin(), kernel.end());
  // A double holds every 32-bit integer exactly, so the colour survives the cast: 0xFF8000 becomes
  // 16744448.
  if (backgroundRGB) dictionary["backgroundRGB"] = static_cast<double>(*backgroundRGB);
  if (foregroundRGB) dictionary["foregroundRGB"] = static_cast<double>(*foregroundRGB);
  if (!depthChannel.empty()) {
    dictionary["__depth_channel"] = depthChannel;
    if (depthInverse) dictionary["__depth_inverse"] = 1.0;
  }
  return dictionary;
}

}  // namespace brenlow
