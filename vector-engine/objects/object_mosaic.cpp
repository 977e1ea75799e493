/*
 * Builds a group of filled rectangles over the area of an image, one for each non-empty colour it
 * is given. mosaic_target reads the area and returns an empty rectangle for unusable numbers;
 * mosaic_size and object_mosaic both rely on that. The grid is measured and checked before the
 * transaction opens, then the group goes in first because each tile is inserted under the id it
 * receives.
 */
#include "vector-engine/objects/object_mosaic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

Rect mosaic_target(const Node& image) {
  if (image.type != NodeType::element) return {};
  const double x = image.num_attr("x", 0), y = image.num_attr("y", 0);
  const double w = image.num_attr("width", 0), h = image.num_attr("height", 0);
  // The form !(w > 0) also turns away NaN, which w <= 0 would let through.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x) || !std::isfinite(y)) return {};
  return {x, y, x + w, y + h};
}

bool mosaic_size(const Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  return node != nullptr && node->type == NodeType::element && local_name(node->tag) == "image" && !node->href().empty() &&
         !mosaic_target(*node).empty();
}

MosaicResult object_mosaic(Scene& scene, std::uint64_t image, const MosaicOptions& options,
                           const std::vector<std::string>& colours, const std::function<std::string()>& next_id) {
  const Node* node = scene.find(image);
  if (node == nullptr) return {};
  const Rect box = mosaic_target(*node);
  if (box.empty()) return {};
  const int cols = std::clamp(options.tiles_wide, 1, 100), rows = std::clamp(options.tiles_high, 1, 100);
  // The caller must clamp in the same way: a request for 250 by 2 tiles makes 100 by 2, so exactly
  // 200 colours are expected.
  if (colours.size() != static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)) return {};
  const auto spacing = [](double s) { return s > 0 && std::isfinite(s) ? s : 0.0; };
  const double sx = spacing(options.spacing_x), sy = spacing(options.spacing_y);
  // Gaps lie only between tiles, one fewer than the tiles. A width of 100 with 5 columns and
  // spacing 4 gives (100 - 16) / 5 = 16.8; the last tile starts at 83.2 and ends on the edge.
  const double tw = ((box.x1 - box.x0) - sx * (cols - 1)) / cols;
  const double th = ((box.y1 - box.y0) - sy * (rows - 1)) / rows;
  // Gaps can use up the box: width 10 with 4 columns and spacing 5 gives -1.25, which is refused.
  if (!(tw > 0) || !(th > 0)) return {};
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(image, &parent, &index)) return {};
  const std::string transform = node->attr("transform");

  Transaction tx = scene.begin("Object Mosaic");
  std::vector<std::pair<std::string, std::string>> attrs;
  if (next_id) {
    if (std::string id = next_id(); !id.empty()) attrs.emplace_back("id", std::move(id));
  }
  // Tiles are laid out in the image's own coordinates, so the group needs the same transform to
  // cover the same area.
  if (!transform.empty()) attrs.emplace_back("transform", transform);
  MosaicResult result;
  result.group = tx.insert(parent, index, make_container_element("g", attrs));
  if (result.group == 0) return {};
  result.ids.push_back(result.group);
  for (int row = 0; row < rows; ++row) {
    const double y = box.y0 + row * (th + sy);
    for (int col = 0; col < cols; ++col) {
      const std::string& colour = colours[static_cast<std::size_t>(row) * cols + col];
      if (colour.empty()) continue;
      const double x = box.x0 + col * (tw + sx);
      Node tile = make_element("rect", {{"x", format_number(x)},
                                        {"y", format_number(y)},
                                        {"width", format_number(tw)},
                                        {"height", format_number(th)},
                                        {"fill", colour},
                                        {"stroke", "none"}});
      // The running tile count serves as the child index, so a hole takes no place among the
      // children.
      const std::uint64_t made = tx.insert(result.group, static_cast<std::size_t>(result.tiles), std::move(tile));
      if (made == 0) return {};
      result.ids.push_back(made);
      ++result.tiles;
    }
  }
  if (result.tiles == 0) return {};
  if (options.delete_raster) {
    tx.remove(image);
    result.raster_deleted = true;
  }
  tx.set_selection({result.group});
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
