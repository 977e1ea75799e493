/*
 * Turns a finished drag into one line drawn on the paint target layer. The commit asks for the
 * target first, bends the end point by the modifiers, reads the line options from the user
 * defaults and hands everything to the fill and stroke job. Arrowheads are sized from the line's
 * width, so the width is settled before them.
 */
#include "SkiaBridge/canvas-tools/raster_line_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_gradient_tool.h"
#include "SkiaBridge/canvas-tools/raster_paint_target.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "platform/user_defaults.h"

namespace skiabridge {

namespace {

// NaN and infinities become the fallback; the limit of a million keeps the later conversions to
// 32-bit integers in range.
double finite_or(double v, double fallback) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : fallback; }

}  // namespace

// At width 4, 500 % and 1000 % give an arrowhead 20 wide and 40 long. At width 1 the same settings
// give 5 and 10.
photodoc::ArrowSpec raster_arrow_spec_for_width(std::int32_t width, double widthPercent, double lengthPercent,
                                                double concavityPercent) {
  const double e = width < 2 ? 1 : width;
  photodoc::ArrowSpec spec;
  spec.width = std::clamp(static_cast<std::int32_t>(std::lround(finite_or(widthPercent, 500) * e / 100)), 5, 99);
  spec.length = std::clamp(static_cast<std::int32_t>(std::lround(finite_or(lengthPercent, 1000) * e / 100)), 7, 99);
  // The sign is dropped and the fraction cut off, so -20.7 becomes 20.
  spec.concavity = std::min(static_cast<std::int32_t>(std::fabs(finite_or(concavityPercent, 0))), 50);
  return spec;
}

void RasterLineTool::commit(const RasterGestureRecord& record, std::uint64_t flags) {
  // A layer of 0 means there is nothing to draw into, and the drag ends without a line.
  const std::uint64_t layer = raster_paint_target(canvas_, "bqline");
  if (layer == 0) return;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const platform::UserDefaults& settings = platform::UserDefaults::shared();
  const WexoPoint end = raster_constrained_end(record, flags);
  const auto width =
      static_cast<std::int32_t>(std::clamp(finite_or(settings.get_double("bq.tool.line.width", 1), 1), 1.0, 99.0));
  const photodoc::ArrowSpec arrows = raster_arrow_spec_for_width(
      width, settings.get_double("bq.tool.line.arrowwidth", 500), settings.get_double("bq.tool.line.arrowlength", 1000),
      settings.get_double("bq.tool.line.arrowconcavity", 0));
  std::string error;
  if (!model->fillStroke().lineLayer(layer, raster_whole_pixel(record.rtDownX), raster_whole_pixel(record.rtDownY), raster_whole_pixel(end.x), raster_whole_pixel(end.y),
                                     width, settings.get_bool("bq.tool.line.arrowstart", false),
                                     settings.get_bool("bq.tool.line.arrowend", false), arrows,
                                     canvas_.rasterForegroundRGB(), 255,
                                     settings.get_bool("bq.tool.line.antialias", true), &error)) {
    canvas_.rasterReportFailure("Line Tool", error);
  }
}

}  // namespace skiabridge
