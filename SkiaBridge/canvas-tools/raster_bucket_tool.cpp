/*
 * Turns one press into a flood fill: it finds the target, reads the options from the user
 * defaults, and sends the fill either to the active mask or channel or to the layer's pixels.
 */
#include "SkiaBridge/canvas-tools/raster_bucket_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_paint_target.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "platform/user_defaults.h"

namespace skiabridge {

void RasterBucketTool::fillAt(WexoPoint doc) {
  const std::uint64_t layer = raster_paint_target(canvas_, "bqbucket");
  // A zero id means there is nothing to paint on, so the press ends here.
  if (layer == 0) return;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const platform::UserDefaults& settings = platform::UserDefaults::shared();
  // Floor and not a plain cast, so that -0.5 falls in pixel -1 and not in pixel 0.
  const auto x = static_cast<std::int32_t>(std::floor(doc.x));
  const auto y = static_cast<std::int32_t>(std::floor(doc.y));
  const double tolerance = settings.get_double("bq.tool.bucket.tolerance", 32);
  // The value is clamped while still a double, because converting an out-of-range double to an
  // integer is undefined. A stored 300 becomes 256, and NaN or infinity falls back to 32.
  const auto level = static_cast<std::int32_t>(std::isfinite(tolerance) ? std::clamp(tolerance, -1.0, 256.0) : 32);
  const bool contiguous = settings.get_bool("bq.tool.bucket.contiguous", true);
  const bool antiAlias = settings.get_bool("bq.tool.bucket.antialias", true);
  const std::uint8_t opacity = raster_opacity_of_percent(settings.get_double("bq.tool.bucket.opacity", 100));
  const std::uint32_t foreground = canvas_.rasterForegroundRGB();
  std::string error;
  bool ok = false;
  // An active mask or channel takes priority over the layer. The pattern and blend mode settings
  // apply only to the layer fill.
  if (model->channelsAndMasks().activePaintTarget() != 0) {
    ok = model->channelsAndMasks().bucketFillOnActiveChannel(x, y, level, contiguous, antiAlias, foreground, opacity,
                                                             &error);
  } else {
    const bool pattern = settings.get_string("bq.tool.bucket.fill", "foreground") == "pattern";
    ok = model->fillStroke().bucketFillLayer(layer, x, y, level, contiguous, antiAlias, foreground, opacity,
                                             raster_fill_mode(settings.get_string("bq.tool.bucket.mode", "normal")),
                                             pattern, &error);
  }
  if (!ok) canvas_.rasterReportFailure("Paint Bucket", error);
  canvas_.rasterRenderNow();
}

}  // namespace skiabridge
