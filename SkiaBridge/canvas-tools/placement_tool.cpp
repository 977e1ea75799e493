#include "SkiaBridge/canvas-tools/placement_tool.h"

#include <array>
#include <utility>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/canvas-tools/tool_canvas.h"
#include "SkiaBridge/raster-facade/smart_objects.h"

namespace skiabridge {

PlacementTool::PlacementTool(ToolCanvas& canvas, std::weak_ptr<WexoDivuzModel> model, std::uint64_t layerId,
                             std::function<void()> ended, std::function<void(const std::string&)> report)
    : CanvasTool(canvas),
      model_(std::move(model)),
      layerId_(layerId),
      ended_(std::move(ended)),
      report_(std::move(report)) {}

bool PlacementTool::pointerDown(const ToolPointer&) {
  confirm();
  return true;
}

bool PlacementTool::cancel() {
  confirm();
  return true;
}

bool PlacementTool::confirm() {
  if (done_) return false;
  done_ = true;
  std::string error;
  const std::shared_ptr<WexoDivuzModel> model = model_.lock();
  const bool ok = model && model->smartObjects().commitPlacedSmartObject(layerId_, &error);
  if (!ok && report_) report_("Place: " + (error.empty() ? std::string("the placement could not be committed") : error));
  end();
  return ok;
}

bool PlacementTool::abandon() {
  if (done_) return false;
  done_ = true;
  const std::shared_ptr<WexoDivuzModel> model = model_.lock();
  const bool ok = model && model->smartObjects().cancelPlacedSmartObject(layerId_, nullptr);
  end();
  return ok;
}

void PlacementTool::end() {
  canvas_.markFullRedraw();
  canvas_.setNeedsRender();
  if (std::function<void()> ended = std::move(ended_)) ended();
}

void PlacementTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  const std::shared_ptr<WexoDivuzModel> model = model_.lock();
  std::array<double, 6> m{};
  std::array<double, 2> size{};
  if (done_ || !model || !model->hasDocument() || !model->smartObjects().smartObjectPlacement(layerId_, &m, &size) ||
      !(size[0] > 0) || !(size[1] > 0))
    return;
  // The source's corners in document pixels, then on the device.
  const double k = (model->dpi() > 0 ? model->dpi() : 72) / 72;
  const std::array<std::array<double, 2>, 4> corners{{{0, 0}, {size[0], 0}, {size[0], size[1]}, {0, size[1]}}};
  cairo_save(cr);
  cairo_new_path(cr);
  for (const auto& [sx, sy] : corners) {
    double x = (m[0] * sx + m[2] * sy + m[4]) * k, y = (m[1] * sx + m[3] * sy + m[5]) * k;
    cairo_matrix_transform_point(&camera, &x, &y);
    cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  const double b = canvas_.backingScale();
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke_preserve(cr);
  const double dash[2] = {5 * b, 3 * b};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_source_rgb(cr, 0.1, 0.45, 0.95);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
