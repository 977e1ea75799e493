// A pending smart-object placement on the raster canvas.

#include "SkiaBridge/canvas_placement.h"

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/raster-facade/smart_objects.h"

namespace skiabridge {

bool CanvasPlacement::begin(std::uint64_t layerId, std::function<void(const std::string&)> report) {
  const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  if (!model || !view_.hasDocument() || layerId == 0 || model->smartObjects().pendingPlacedSmartObject() != layerId)
    return false;
  if (active()) return false;
  const std::shared_ptr<CanvasTool> leaving = view_.tool_;
  leaving->cancel();
  // No raster gesture, crop box or sealed cage outlives the start.
  view_.raster_.tools().cancel();
  view_.raster_.tools().scaleCage().unseal();
  // When the placement ends the current tool comes back as it was chosen.
  view_.tool_ = std::make_shared<PlacementTool>(
      view_.toolRoles(), model, layerId, [&view = view_] { view.tool_ = make_canvas_tool(view.activeTool_, view.toolRoles()); }, std::move(report));
  view_.applyCursor(view_.toolCursor());
  view_.cacheDirtyFull_ = true;
  view_.setNeedsRender();
  view_.raster_.rasterTransformChanged();
  return true;
}

bool CanvasPlacement::active() const { return view_.toolAs<PlacementTool>() != nullptr; }

bool CanvasPlacement::end(bool confirm) {
  const std::shared_ptr<CanvasTool> held = view_.tool_;
  auto* placement = dynamic_cast<PlacementTool*>(held.get());
  if (placement == nullptr) return false;
  if (confirm) placement->confirm();
  else placement->abandon();
  view_.applyCursor(view_.toolCursor());
  return true;
}

}  // namespace skiabridge
