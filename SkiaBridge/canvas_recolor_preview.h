#pragma once

// The canvas's live recolour: while a colour dialog previews, the selected
// objects are drawn with their colours shifted, the document untouched. The
// scene renderer holds the ids and the mapping; this type only sets and
// clears them on a canvas and redraws it. Main thread only.

#include <cstdint>

#include "vector-engine/commands/recolouring.h"

namespace skiabridge {

class WexoSkiaView;

// One packed 0xAARRGGBB colour through the hue shift (degrees) and the
// saturation and lightness shifts (percent); the alpha is kept.
std::uint32_t wexo_recolor_color_fn(std::uint32_t colour, const svgscene::AdjustParams& amounts);

class WexoCanvasRecolorPreview {
 public:
  explicit WexoCanvasRecolorPreview(WexoSkiaView& canvas) : canvas_(canvas) {}

  // Draws the selection recoloured; false without a scene renderer or with
  // nothing selected (which also ends an earlier preview).
  bool setRecolorPreviewHue(double hue, double saturation, double brightness);
  // Ends the preview; nothing happens when none is shown.
  void clearRecolorPreview();
  bool showing() const;

 private:
  WexoSkiaView& canvas_;
};

}  // namespace skiabridge
