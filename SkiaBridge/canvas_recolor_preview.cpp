/*
 * Shows a temporary colour shift by handing the scene renderer a set of node ids and a function
 * that maps one packed colour to another. Setting and clearing both drop the cached document
 * picture and ask for a full redraw, as the old colours would otherwise stay visible. The
 * renderer's own fields are the only record of whether a preview is on.
 */
#include "SkiaBridge/canvas_recolor_preview.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaView.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

// Rounds before clamping, so 127.5 gives 128 and 300 gives 255; NaN and infinities give 0.
std::uint32_t channel(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0, 255.0));
}

}  // namespace

std::uint32_t wexo_recolor_color_fn(std::uint32_t colour, const svgscene::AdjustParams& amounts) {
  const svgscene::RGB in{static_cast<double>((colour >> 16) & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
                         static_cast<double>(colour & 0xFF)};
  const svgscene::RGB out = svgscene::recolor_fn(in, amounts);
  return (colour & 0xFF000000u) | channel(out.red) << 16 | channel(out.green) << 8 | channel(out.blue);
}

bool WexoCanvasRecolorPreview::setRecolorPreviewHue(double hue, double saturation, double brightness) {
  svgscene::SceneRenderer* renderer = canvas_.sceneRenderer();
  if (renderer == nullptr) return false;
  if (canvas_.selection().empty()) {
    clearRecolorPreview();
    return false;
  }
  // Amounts from outside: what is not a number shifts nothing.
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  const svgscene::AdjustParams amounts{finite(hue), finite(saturation), finite(brightness)};
  const std::unordered_set<std::uint64_t> ids(canvas_.selection().begin(), canvas_.selection().end());
  // The amounts are captured by value because the renderer calls the mapping after this method has
  // returned.
  renderer->set_recolor_preview(ids, [amounts](std::uint32_t c) { return wexo_recolor_color_fn(c, amounts); });
  canvas_.invalidateDocPicture();
  canvas_.markFullRedraw();
  canvas_.setNeedsRender();
  return true;
}

void WexoCanvasRecolorPreview::clearRecolorPreview() {
  // This test also guarantees a renderer for the call below.
  if (!showing()) return;
  canvas_.sceneRenderer()->set_recolor_preview({}, nullptr);
  canvas_.invalidateDocPicture();
  canvas_.markFullRedraw();
  canvas_.setNeedsRender();
}

bool WexoCanvasRecolorPreview::showing() const {
  const svgscene::SceneRenderer* renderer = canvas_.sceneRenderer();
  return renderer != nullptr && !renderer->recolor_ids.empty() && renderer->recolor_fn;
}

}  // namespace skiabridge
