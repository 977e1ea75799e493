#pragma once

// What the Layer Options dialog edits and checks: the ten named layer
// colours, the name of a colour text, the dialog's result, and the names a
// layer may take.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/palettes/WexoLayer.h"

namespace brenlow {

struct WexoLayerColorOption {
  std::string name;
  std::string hex;  // "#" and six upper-case digits
  // The built-in list, in menu order; never extended.
  static const std::vector<WexoLayerColorOption>& all();
};

// The first option whose text equals `hex` ignoring case ("#" included, no
// trimming), else "Custom".
std::string layerColorName(std::string_view hex);

struct WexoLayerOptionsResult {
  std::string name;
  std::string colorHex;
  bool show = true;
  bool lock = false;
  bool operator==(const WexoLayerOptionsResult&) const = default;
};

// Why `name` cannot be the new name of the layer now called `old_name`: it
// is empty, or another layer has it. None when it can.
std::optional<std::string> layerNameRefusal(const std::string& name, const std::string& old_name,
                                            const std::vector<WexoLayer>& layers);

}  // namespace brenlow
