#pragma once

// Scope pictures of a block of RGBA pixels: the vectorscope (full, with its
// ring and degree ticks, or compact) and the luma waveform or RGB parade.
// Every opaque-enough pixel (alpha 8 or more, colours used as given) is
// splatted bilinearly into a float grid of bounded size, the grid is tone
// mapped by density and laid over the graticule with screen blending.
// Stateless; each call draws one picture in points at the given scale (0 or
// less: 2) and returns none only when no surface can be made. Callers pass
// a reduced image: the grids are 64 to 512 cells a side whatever the input.

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

class WexoScopeSkiaRenderer {
 public:
  static std::unique_ptr<PanelSurface> vectorscopeWithRGBA(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                                           std::int64_t height, double sizeW, double sizeH,
                                                           double scale);
  static std::unique_ptr<PanelSurface> vectorscopeCompactWithRGBA(const std::vector<std::uint8_t>& rgba,
                                                                  std::int64_t width, std::int64_t height,
                                                                  double sizeW, double sizeH, double scale);
  static std::unique_ptr<PanelSurface> waveformWithRGBA(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                                        std::int64_t height, bool parade, double sizeW, double sizeH,
                                                        double scale);

  // The grid a pixel lands on, for checks: vectorscope cell position (u, v)
  // in a grid of `cells` a side; waveform row position of a level.
  static void vectorscopePosition(std::uint8_t r, std::uint8_t g, std::uint8_t b, int cells, double* u, double* v);
  static int vectorscopeCells(double sizeW, double sizeH, double scale);
  static int waveformColumns(std::int64_t width) { return static_cast<int>(std::clamp<std::int64_t>(width, 64, 512)); }
  // The 75 % target of a colour in points, in a picture of the given size.
  static void targetCentre(double r, double g, double b, double sizeW, double sizeH, double* x, double* y);
};

}  // namespace brenlow
