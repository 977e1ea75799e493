/*
 * Samples the composite image at a document point, with the radius the stored sample size gives,
 * and passes the packed colour to the canvas; a missing model, a non-finite point or an invalid
 * sample beeps instead.
 */
#include "SkiaBridge/canvas-tools/raster_eyedropper_tool.h"

#include <cmath>
#include <memory>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "platform/user_defaults.h"

namespace skiabridge {

std::int64_t raster_eyedropper_radius(std::string_view sampleSize) {
  // The radius leaves out the centre pixel: 2 * 2 + 1 = 5.
  if (sampleSize == "avg5") return 2;
  if (sampleSize == "avg3") return 1;
  return 0;
}

void RasterEyedropperTool::pickAt(WexoPoint doc, bool background) {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model || !std::isfinite(doc.x) || !std::isfinite(doc.y)) {
    canvas_.rasterBeep();
    return;
  }
  const std::int64_t radius =
      raster_eyedropper_radius(platform::UserDefaults::shared().get_string("bq.tool.eyedropper.samplesize", "point"));
  // floor, unlike a bare cast, keeps points just left of the page outside it: -0.5 becomes -1, not
  // 0.
  const WexoDivuzSample sample = model->sampling().sampleCompositeAt(
      static_cast<std::int64_t>(std::floor(doc.x)), static_cast<std::int64_t>(std::floor(doc.y)), radius);
  if (sample.valid == 0) {
    canvas_.rasterBeep();
    return;
  }
  canvas_.rasterColourPicked((static_cast<std::uint32_t>(sample.r) << 16) | (static_cast<std::uint32_t>(sample.g) << 8) |
                                 sample.b,
                             background);
}

}  // namespace skiabridge
