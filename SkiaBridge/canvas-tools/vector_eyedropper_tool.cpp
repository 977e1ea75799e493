/*
 * A press looks up the object under the pointer and reports its "data-wexo-nid" to the drawing
 * host, or nullopt when nothing was hit.
 */
#include "SkiaBridge/canvas-tools/vector_eyedropper_tool.h"

#include <string>

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

bool VectorEyedropperTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  const std::uint64_t hit = canvas_.picking.hitAt(pointer.world, false, false);
  if (hit == 0) {
    canvas_.drawing.eyedropperPicked(std::nullopt);
    return true;
  }
  const svgscene::Scene* scene = canvas_.paths.editScene();
  const svgscene::Node* node = scene ? scene->find(hit) : nullptr;
  // A missing scene, node or attribute all end as an empty id: nothing is reported then, yet the
  // press still counts as handled.
  const std::string nid = node ? node->attr("data-wexo-nid") : std::string();
  if (!nid.empty()) canvas_.drawing.eyedropperPicked(nid);
  return true;
}

}  // namespace skiabridge
