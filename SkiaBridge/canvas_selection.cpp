/*
 * Keeps the id list, the scene's own copy of it and the last reported nids in agreement, with
 * `set` writing towards the scene and `adoptScene` reading back from it.
 */
#include "SkiaBridge/canvas_selection.h"

#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

void CanvasSelection::set(std::vector<std::uint64_t> ids) {
  ids_ = std::move(ids);
  if (scene_) scene_->selection = ids_;
  repaint_.markFullRedraw();
}

void CanvasSelection::adoptScene() {
  if (scene_) ids_ = scene_->selection;
}

std::vector<std::string> CanvasSelection::nids(bool* dropped) const {
  std::vector<std::string> nids;
  *dropped = false;
  for (std::uint64_t id : ids_) {
    const svgscene::Node* node = scene_ ? scene_->find(id) : nullptr;
    if (!node) continue;
    std::string nid = node->attr("data-wexo-nid");
    if (nid.empty()) {
      *dropped = true;
    } else {
      nids.push_back(std::move(nid));
    }
  }
  return nids;
}

std::optional<std::vector<std::string>> CanvasSelection::report(bool shown) {
  bool dropped = false;
  std::vector<std::string> now = shown ? nids(&dropped) : std::vector<std::string>();
  if (!dropped && !reportDue_ && now == reported_) return std::nullopt;
  reported_ = now;
  // While a selected node lacks a nid, the next report goes out even if unchanged, so the window
  // hears of it once the nid exists.
  reportDue_ = dropped;
  return now;
}

}  // namespace skiabridge
