#pragma once

#include <cstdint>
#include <vector>

namespace svgscene::renderer {

// One colour stop: offset in [0, 1], never below the previous stop's; ARGB
// colour, unpremultiplied.
struct GradientStop {
  double offset = 0;
  std::uint32_t color = 0xFF000000;
};

enum class Spread : int { pad = 0, repeat = 1, reflect = 2 };

}  // namespace svgscene::renderer
