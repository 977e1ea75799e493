#include "SkiaBridge/canvas-tools/vector_eyedropper_tool.h"

#include <string>

#include "SkiaBridge/canvas-tools/tool_canvas.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

bool VectorEyedropperTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.sceneShown()) return false;
  const std::uint64_t hit = canvas_.hitAt(pointer.world, false, false);
  if (hit == 0) {
    canvas_.eyedropperPicked(std::nullopt);
    return true;
  }
  const svgscene::Scene* scene = canvas_.editScene();
  const svgscene::Node* node = scene ? scene->find(hit) : nullptr;
  const std::string nid = node ? node->attr("data-wexo-nid") : std::string();
  if (!nid.empty()) canvas_.eyedropperPicked(nid);
  return true;
}

}  // namespace skiabridge
