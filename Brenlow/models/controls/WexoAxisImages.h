#pragma once

// The pictures of the colour picker's field (128 × 128) and slider (4 × 256)
// for an axis and its fixed values, shared across the process. A field image
// depends only on the axis and its fixed value, a slider image on the axis
// and the field point, each quantised to 512 steps so that drags reuse
// nearby pictures. One lock guards both tables for look-ups and stores only;
// pictures are drawn outside it. Any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoAxisSpec.h"

namespace brenlow {

// Rows from the top, four bytes a pixel: red, green, blue and 255.
struct WexoAxisImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgbx;
};

class WexoAxisImages {
 public:
  static std::shared_ptr<const WexoAxisImage> field(const WexoAxisSpec& spec);
  static std::shared_ptr<const WexoAxisImage> slider(const WexoAxisSpec& spec);

  static std::string fieldKey(const WexoAxisSpec& spec);
  static std::string sliderKey(const WexoAxisSpec& spec);
  // Pictures held now; for tests of the bounds.
  static std::size_t fieldCount();
  static std::size_t sliderCount();

  static constexpr int kFieldSide = 128;
  static constexpr int kSliderWidth = 4, kSliderHeight = 256;
  // A table holding more than this many pictures is emptied before a store.
  static constexpr std::size_t kFieldLimit = 32, kSliderLimit = 192;
};

}  // namespace brenlow
