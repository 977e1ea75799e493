#pragma once

// The vector Layers palette's row size, kept in the user default
// "WexoLayersRowSize" by its raw value, and the row metrics of each size.

#include <string>
#include <string_view>

namespace platform {
class UserDefaults;
}

namespace brenlow {

enum class WexoLayersRowSize { small, medium, large };

struct WexoLayersRowMetrics {
  int layerThumbWidth, layerThumbHeight;
  int objectThumbWidth, objectThumbHeight;
  int layerRowVerticalPadding;
};

inline constexpr std::string_view kLayersRowSizeKey = "WexoLayersRowSize";

// "small", "medium" or "large"; any other stored value (or none) is medium.
WexoLayersRowSize layersRowSize(const platform::UserDefaults& defaults);
void setLayersRowSize(platform::UserDefaults& defaults, WexoLayersRowSize size);
std::string_view rawValue(WexoLayersRowSize size);
WexoLayersRowMetrics rowMetrics(WexoLayersRowSize size);

}  // namespace brenlow
