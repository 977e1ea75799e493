/*
 * Finds the turn that levels a drawn line or makes it plumb, and applies it to the document
 * through the session's geometry, with the background colour passed along.
 */
#include "SkiaBridge/canvas-tools/raster_straighten_tool.h"

#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/image_geometry.h"

namespace skiabridge {

std::optional<double> raster_straighten_correction(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  // Negated so that a length that is not a number is refused too.
  if (!(std::hypot(dx, dy) >= 1)) return std::nullopt;
  double a = std::atan2(dy, dx) * 180 / M_PI;
  while (a > 90) a -= 180;
  while (a <= -90) a += 180;
  // The angle now lies in (-90, 90], whichever way the line was drawn. A line at 10 gives -10, one
  // at 80 gives 10, one at -80 gives -10.
  const double correction = std::fabs(a) <= 45 ? -a : (a > 0 ? 90 : -90) - a;
  if (std::fabs(correction) < 0.05) return std::nullopt;
  return correction;
}

void RasterStraightenTool::commit(const RasterGestureRecord& record) {
  if (canvas_.rasterDocument() == nullptr) return;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model) {
    canvas_.rasterBeep();
    return;
  }
  const std::optional<double> correction =
      raster_straighten_correction(record.rtDownX, record.rtDownY, record.rtCurX, record.rtCurY);
  if (!correction) return;
  std::string error;
  if (!model->geometry().straightenBy(*correction, canvas_.rasterBackgroundRGB(), &error))
    canvas_.rasterReportFailure("Straighten", error);
  canvas_.rasterGeometryChanged();
  canvas_.rasterRenderNow();
}

}  // namespace skiabridge
