/*
 * Turns a mesh description into a meshgradient element in two steps: a grid of corner colours is
 * worked out, then rows of patches are emitted with those colours on their stops. Both steps clamp
 * the row and column counts through the same helper, so the grid has one more row and column than
 * there are patches. A patch writes just the edges that no earlier patch has drawn, so the number
 * of stops depends on its position, and code that reads them back relies on this order.
 */
#include "vector-engine/effects/mesh_building.h"

#include <algorithm>

#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {
namespace {

int clamp_count(std::int32_t n) { return std::clamp<std::int32_t>(n, 1, 20); }

}  // namespace

std::string normalize_mesh_color(std::string_view text) { return normalize_color_hex(text); }

std::vector<std::vector<MeshStopColor>> mesh_corner_colors(const MeshSpec& spec) {
  const int R = clamp_count(spec.rows), C = clamp_count(spec.cols);
  std::vector<std::vector<MeshStopColor>> grid(R + 1, std::vector<MeshStopColor>(C + 1, {"#808080", 1}));
  // A given grid is used only when it has at least R + 1 rows and every row has at least C + 1
  // entries. Surplus entries are ignored, but one short row sends the whole mesh to the derived
  // colours below.
  bool covered = static_cast<int>(spec.colors.size()) > R;
  for (std::size_t i = 0; covered && i < spec.colors.size(); ++i) covered = static_cast<int>(spec.colors[i].size()) > C;
  if (covered) {
    for (int i = 0; i <= R; ++i) {
      for (int j = 0; j <= C; ++j) {
        const MeshStopColor& given = spec.colors[i][j];
        // A blank entry takes the base colour, or grey when that is blank too; its opacity is kept
        // either way.
        const std::string& text = !given.color.empty() ? given.color : spec.base_color;
        grid[i][j] = {normalize_mesh_color(text.empty() ? "#808080" : text), given.opacity};
      }
    }
    return grid;
  }
  std::string tl = "#ff5252", tr = "#ffd740", bl = "#40c4ff", br = "#69f0ae";
  if (!spec.base_color.empty()) {
    const RGB b = parse_hex_rgb(normalize_color_hex(spec.base_color));
    // Moves a channel the fraction k of the way to 255, so 100 with k = 0.35 gives 154.25.
    auto lighter = [](double c, double k) { return c + (255 - c) * k; };
    tl = rgb_hex(lighter(b.red, 0.35), lighter(b.green, 0.35), lighter(b.blue, 0.35));
    tr = rgb_hex(lighter(b.red, 0.1), lighter(b.green, 0.1), lighter(b.blue, 0.1));
    bl = rgb_hex(b.red * 0.9, b.green * 0.9, b.blue * 0.9);
    br = rgb_hex(b.red * 0.65, b.green * 0.65, b.blue * 0.65);
  }
  const RGB TL = parse_hex_rgb(tl), TR = parse_hex_rgb(tr), BL = parse_hex_rgb(bl), BR = parse_hex_rgb(br);
  for (int i = 0; i <= R; ++i) {
    const double v = static_cast<double>(i) / R;
    for (int j = 0; j <= C; ++j) {
      const double u = static_cast<double>(j) / C;
      auto channel = [&](double RGB::*c) {
        const double top = TL.*c + (TR.*c - TL.*c) * u, bottom = BL.*c + (BR.*c - BL.*c) * u;
        return top + (bottom - top) * v;
      };
      grid[i][j] = {rgb_hex(channel(&RGB::red), channel(&RGB::green), channel(&RGB::blue)), 1};
    }
  }
  return grid;
}

Node make_mesh_gradient(const MeshSpec& spec, const Rect& box) {
  const int R = clamp_count(spec.rows), C = clamp_count(spec.cols);
  const std::vector<std::vector<MeshStopColor>> colours = mesh_corner_colors(spec);
  const bool empty = box.empty();
  const double x0 = box.x0, y0 = box.y0, w = empty ? 0 : box.x1 - box.x0, h = empty ? 0 : box.y1 - box.y0;
  Node mesh = make_container_element(
      "meshgradient", {{"x", format_number_fixed4(x0)},
                       {"y", format_number_fixed4(y0)},
                       {"gradientUnits", spec.bbox_units ? "objectBoundingBox" : "userSpaceOnUse"},
                       {"type", spec.type == "bicubic" ? "bicubic" : "bilinear"}});
  // (i, j) is the corner the edge runs to; (ci, cj) is the corner it leaves, whose colour the stop
  // holds.
  auto stop = [&](int i, int j, int ci, int cj) {
    const double x = x0 + w * (static_cast<double>(j) / C), y = y0 + h * (static_cast<double>(i) / R);
    const MeshStopColor& colour = colours[ci][cj];
    std::vector<std::pair<std::string, std::string>> attrs{
        {"path", "L " + format_number_fixed4(x) + " " + format_number_fixed4(y)}, {"stop-color", colour.color}};
    if (colour.opacity != 1) attrs.emplace_back("stop-opacity", format_number(colour.opacity));
    return make_element("stop", attrs);
  };
  for (int r = 0; r < R; ++r) {
    Node row = make_container_element("meshrow", {});
    for (int c = 0; c < C; ++c) {
      Node patch = make_container_element("meshpatch", {});
      // Edges go top, right, bottom, left. The top is shared with the patch above and the left
      // with the patch before, so a 2 × 2 mesh writes 4, 3, 3 and 2 stops.
      if (r == 0) patch.children.push_back(stop(r, c + 1, r, c));
      patch.children.push_back(stop(r + 1, c + 1, r, c + 1));
      patch.children.push_back(stop(r + 1, c, r + 1, c + 1));
      if (c == 0) patch.children.push_back(stop(r, c, r + 1, c));
      row.children.push_back(std::move(patch));
    }
    mesh.children.push_back(std::move(row));
  }
  return mesh;
}

}  // namespace svgscene
