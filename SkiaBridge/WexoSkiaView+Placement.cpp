// A pending smart-object placement on the raster canvas: the placement
// tool stands in for the current tool until it is confirmed or cancelled.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/raster-facade/smart_objects.h"

namespace skiabridge {

bool WexoSkiaView::divuzBeginPlacement(std::uint64_t layerId, std::function<void(const std::string&)> report) {
  const std::shared_ptr<WexoDivuzModel> model = divuzModel();
  if (!model || !hasDocument() || layerId == 0 || model->smartObjects().pendingPlacedSmartObject() != layerId)
    return false;
  if (divuzPlacementActive()) return false;
  const std::shared_ptr<CanvasTool> leaving = tool_;
  leaving->cancel();
  // No raster gesture, crop box or sealed cage outlives the start.
  raster_.tools().cancel();
  raster_.tools().scaleCage().unseal();
  // When the placement ends the current tool comes back as it was chosen.
  tool_ = std::make_shared<PlacementTool>(
      toolRoles(), model, layerId, [this] { tool_ = make_canvas_tool(activeTool_, toolRoles()); }, std::move(report));
  applyCursor(toolCursor());
  cacheDirtyFull_ = true;
  setNeedsRender();
  raster_.rasterTransformChanged();
  return true;
}

bool WexoSkiaView::divuzPlacementActive() const { return toolAs<PlacementTool>() != nullptr; }

bool WexoSkiaView::divuzEndPlacement(bool confirm) {
  const std::shared_ptr<CanvasTool> held = tool_;
  auto* placement = dynamic_cast<PlacementTool*>(held.get());
  if (placement == nullptr) return false;
  if (confirm) placement->confirm();
  else placement->abandon();
  applyCursor(toolCursor());
  return true;
}

}  // namespace skiabridge
