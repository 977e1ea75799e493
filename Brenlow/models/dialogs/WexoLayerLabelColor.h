#pragma once

// The label colours a layer row can carry, in menu order, "None" (no swatch)
// first. A label is known by its name; the layer keeps the colour itself
// (0xRRGGBB), so the name is looked up again from the colour.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoLayerLabelColor {
  std::string name;
  std::string hex;  // "#RRGGBB"; empty for "None"

  // The table, built once.
  static const std::vector<WexoLayerLabelColor>& all();
  // The entry of that exact name (case-sensitive); "None" for any other.
  static const WexoLayerLabelColor& color(const std::string& named);
  // The entry whose colour is `rgb`; "None" without a colour or for one the
  // table does not hold.
  static const WexoLayerLabelColor& forRGB(std::optional<std::uint32_t> rgb);
  // The colour as the layer keeps it; none for "None".
  std::optional<std::uint32_t> rgb() const;
};

}  // namespace brenlow
