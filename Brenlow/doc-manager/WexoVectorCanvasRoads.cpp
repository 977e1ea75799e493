#include "Brenlow/doc-manager/WexoVectorCanvasRoads.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaView.h"

namespace brenlow {

namespace {

// The controller while it lives and shows a vector document.
std::shared_ptr<WexoDocManager> vector_window(const std::weak_ptr<WexoDocManager>& weak) {
  std::shared_ptr<WexoDocManager> self = weak.lock();
  if (!self || self->has_raster_document() || !self->has_vector_document()) return nullptr;
  return self;
}

}  // namespace

std::optional<wexo_tool> vector_tool_for_key(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (int i = 0; i < wexo_tool_count; ++i) {
    const auto tool = static_cast<wexo_tool>(i);
    if (wexo_tool_vector_key(tool) == text) return tool;
  }
  return std::nullopt;
}

void install_vector_drawing_callbacks(const std::weak_ptr<WexoDocManager>& weak, skiabridge::WexoSkiaView& canvas) {
  canvas.onNativeCreateShape = [weak](const std::string& kind, double x, double y, double w, double h) {
    if (auto self = vector_window(weak)) self->native_engine().js_create_shape_nid_a(kind, x, y, w, h);
  };
  canvas.onNativeCreatePolygon = [weak](double cx, double cy, double r, double rotation) {
    if (auto self = vector_window(weak)) self->native_engine().js_create_polygon_nid_a("polygon", cx, cy, r, rotation);
  };
  canvas.onNativeCreateStar = [weak](double cx, double cy, double r, double rotation) {
    if (auto self = vector_window(weak)) self->native_engine().js_create_polygon_nid_a("star", cx, cy, r, rotation);
  };
  canvas.onNativeCreatePath = [weak](const std::string& d, bool select) {
    if (auto self = vector_window(weak)) self->native_engine().js_create_path_a(d, select);
  };
  canvas.onNativeSprayStroke = [weak](const std::vector<std::pair<double, double>>& points) {
    if (auto self = vector_window(weak)) self->native_engine().js_spray_stroke_a(points);
  };
  canvas.onNativeEraseStroke = [weak](const std::vector<std::pair<double, double>>& points) {
    if (auto self = vector_window(weak)) self->native_engine().js_erase_stroke_a(points);
  };
  canvas.onNativeMeasure = [weak](double x1, double y1, double x2, double y2, double dx, double dy, double dist,
                                  double angle) {
    if (auto self = weak.lock()) {
      self->update_measurement(
          {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"dx", dx}, {"dy", dy}, {"dist", dist}, {"angle", angle}});
    }
  };
  canvas.onSelectTool = [weak](const std::string& id) {
    auto self = weak.lock();
    if (!self) return;
    if (std::optional<wexo_tool> tool = wexo_tool_from_raw(id)) self->select_tool(*tool);
  };
  canvas.onRecordGestureMove = [weak](bool copy, double dx, double dy) {
    auto self = vector_window(weak);
    if (!self) return;
    WexoSkiaEngine::WexoLastTransform record;
    record.kind = copy ? "duplicate_move" : "move";
    record.sx = record.sy = 100;
    record.dx = dx;
    record.dy = dy;
    self->native_engine().last_transform = record;
  };
  // Until the Tools palette's keys arrive, the vector letters pick tools.
  canvas.onCanvasKey = [weak](const std::string& text) {
    auto self = vector_window(weak);
    if (!self) return false;
    const std::optional<wexo_tool> tool = vector_tool_for_key(text);
    if (!tool) return false;
    self->select_tool(*tool);
    return true;
  };
}

}  // namespace brenlow
