/*
 * Fills a shape with repeated copies of a motif, as a group clipped to the shape's outline.
 * plan_hatch_group checks and parses the motif, has hatch_tile_transforms lay out the grid,
 * enforces the size limits and settles ids and attributes; assemble_hatch_group turns a finished
 * plan into nodes, one cell per transform. hatch_def_of goes the other way and reads an existing
 * group's attributes, which a rebuild can pass back in to keep its ids and hatch data.
 */
#include "vector-engine/effects/hatch_fill_groups.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "vector-engine/effects/brush_def.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {

namespace {

// Fresh copies of the element children of the markup's wrapping svg.
std::vector<Node> tile_elements(const std::string& markup) {
  std::vector<Node> out;
  // The markup may hold several top-level elements, so it is wrapped to parse as one document.
  const Document doc = parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + markup + "</svg>");
  for (const Node& top : doc.root.children) {
    if (top.type != NodeType::element || local_name(top.tag) != "svg") continue;
    for (const Node& child : top.children) {
      if (child.type == NodeType::element) out.push_back(fresh_copy(child));
    }
    break;
  }
  return out;
}

// The id of the direct clipPath child that "clip-path" names; empty when
// the reference points anywhere else.
std::string own_clip_id(const Node& group) {
  const std::string ref = group.attr("clip-path");
  if (!ref.starts_with("url(#") || !ref.ends_with(")")) return {};
  // The text url(#c1) has 8 characters, so 2 are taken from position 5, leaving c1.
  const std::string id = ref.substr(5, ref.size() - 6);
  if (id.empty()) return {};
  for (const Node& child : group.children) {
    if (child.type == NodeType::element && local_name(child.tag) == "clipPath" && child.attr("id") == id) return id;
  }
  return {};
}

bool finite_box(const HatchBox& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

}  // namespace

// Nothing is written to out unless the source attribute is there, so the caller's values survive a
// false result.
bool hatch_def_of(const Node& node, HatchAttrs& out) {
  if (node.type != NodeType::element) return false;
  std::string source = node.attr("data-wexo-hatch-src");
  if (source.empty()) return false;
  out.source = std::move(source);
  out.hatch_id = node.attr("data-wexo-hatch-id");
  out.def = node.attr("data-wexo-hatch-def");
  out.evenodd = node.attr("data-wexo-hatch-eo") == "1";
  out.id = node.attr("id");
  out.clip_id = own_clip_id(node);
  return true;
}

// Either mark suffices, so a group with only the class is recognised here although hatch_def_of
// rejects it.
bool is_hatch_group(const Node& node) {
  return node.type == NodeType::element &&
         (has_class(node, kHatchFillClass) || !node.attr("data-wexo-hatch-src").empty());
}

std::vector<std::string> hatch_markups(const HatchSpec& spec) {
  std::vector<std::string> out;
  for (const std::string& m : spec.markups) {
    if (!m.empty()) out.push_back(m);
  }
  if (out.empty() && !spec.markup.empty()) out.push_back(spec.markup);
  return out;
}

std::vector<std::string> hatch_tile_transforms(const HatchBox& target, const HatchBox& tile, const HatchSpec& spec,
                                               std::string* why) {
  std::vector<std::string> out;
  if (!finite_box(target) || !finite_box(tile)) return out;
  // A box may be flat in one direction, as for a horizontal line, but not in both.
  if (!(target.w > 0 || target.h > 0) || !(tile.w > 0 || tile.h > 0)) return out;
  const double s = std::isfinite(spec.scale) && spec.scale > 0 ? spec.scale : 1;
  const double theta = std::isfinite(spec.angle) ? spec.angle : 0;
  const double W = std::fabs(tile.w) * s;
  const double H = std::fabs(tile.h) * s;
  // The floors keep the pitch above zero for a flat tile, since it divides below. A given spacing
  // replaces the tile size in both directions, so tiles may overlap or leave gaps.
  double px = std::max(W, 0.5);
  double py = std::max(H, 0.5);
  if (std::isfinite(spec.spacing) && spec.spacing > 0) px = py = std::max(spec.spacing, 0.05);

  const double rad = theta * std::numbers::pi / 180;
  const double cs = std::cos(rad);
  const double sn = std::sin(rad);
  const double cx = target.x + target.w / 2;
  const double cy = target.y + target.h / 2;
  // The target's corners turned by −θ about its centre, in grid axes.
  double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
  for (const auto& [x, y] : {std::pair{target.x, target.y}, std::pair{target.x + target.w, target.y},
                             std::pair{target.x, target.y + target.h},
                             std::pair{target.x + target.w, target.y + target.h}}) {
    const double dx = x - cx;
    const double dy = y - cy;
    const double u = dx * cs + dy * sn;
    const double v = -dx * sn + dy * cs;
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  // Half a tile is added on each side because tiles centred outside can still reach in. A target
  // 100 wide with tile and pitch 10 at angle 0 gives floor(-5.5) = -6 to ceil(5.5) = 6, which is
  // 13 columns.
  const double i0 = std::floor((umin - W / 2) / px);
  const double i1 = std::ceil((umax + W / 2) / px);
  const double j0 = std::floor((vmin - H / 2) / py);
  const double j1 = std::ceil((vmax + H / 2) / py);
  if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1)) return out;
  const double columns = i1 - i0 + 1;
  const double rows = j1 - j0 + 1;
  if (!(columns > 0) || !(rows > 0)) return out;
  // Tested in doubles before anything is reserved or converted to an integer, and on the whole
  // grid, including cells the overlap test would drop.
  if (rows * columns > kMaxHatchCells) {
    if (why != nullptr) {
      *why = "The hatch would need " + format_number(std::round(rows * columns)) + " tiles, more than " +
             format_number(kMaxHatchCells) + "; choose a larger size or spacing, or a smaller shape.";
    }
    return out;
  }

  // Half the width and height of the turned tile's bounding box: a 10 by 10 tile at 45 degrees
  // gives about 7.07 both ways.
  const double ex = (std::fabs(W * cs) + std::fabs(H * sn)) / 2;
  const double ey = (std::fabs(W * sn) + std::fabs(H * cs)) / 2;
  const double tcx = tile.x + tile.w / 2;
  const double tcy = tile.y + tile.h / 2;
  // SVG applies the rightmost transform first: the tile's centre moves to the origin, then the
  // tile is scaled and turned, and the cell's translate places it. Parts that would change nothing
  // are left out.
  std::string tail;
  if (theta != 0) tail += " rotate(" + format_coord(theta) + ")";
  if (s != 1) tail += " scale(" + format_coord(s) + ")";
  if (tcx != 0 || tcy != 0) tail += " translate(" + format_coord(-tcx) + "," + format_coord(-tcy) + ")";
  out.reserve(static_cast<std::size_t>(rows * columns));
  for (double j = j0; j <= j1; ++j) {
    for (double i = i0; i <= i1; ++i) {
      const double x = cx + (i * px * cs - j * py * sn);
      const double y = cy + (i * px * sn + j * py * cs);
      // A turned grid has corners that miss the target, so those cells are skipped; boxes that
      // merely touch are kept. In the example above columns -6 and 6 drop out and 11 remain.
      if (target.x > x + ex || target.x + target.w < x - ex || target.y > y + ey || target.y + target.h < y - ey) {
        continue;
      }
      out.push_back("translate(" + format_coord(x) + "," + format_coord(y) + ")" + tail);
    }
  }
  return out;
}

HatchGroupPlan plan_hatch_group(const std::string& source, const HatchBox& target, const HatchBox& tile,
                                const HatchSpec& spec, const IdSource& next_id, const HatchAttrs* attrs) {
  HatchGroupPlan plan;
  if (source.empty() || !next_id) return plan;
  std::size_t tile_nodes = 0;
  for (const std::string& text : hatch_markups(spec)) {
    std::string why;
    // Each motif must pass the check before it is parsed, and one refusal fails the whole plan.
    if (!check_brush_markup(text, &why)) {
      plan.error = "The hatch motif was refused: " + why;
      return plan;
    }
    for (Node& n : tile_elements(text)) {
      tile_nodes += subtree_size(n);
      plan.elements.push_back(std::move(n));
    }
  }
  if (plan.elements.empty()) return plan;
  // An empty list fails the plan; the error stays empty when a box was unusable rather than the
  // grid too large.
  plan.transforms = hatch_tile_transforms(target, tile, spec, &plan.error);
  if (plan.transforms.empty()) return plan;
  // Each cell costs its motif nodes plus its own g, and the 3 covers the group, the clipPath and
  // its path: 100 cells of a 4-node motif make 503.
  if (plan.transforms.size() * (tile_nodes + 1) + 3 > kMaxHatchGroupNodes) {
    plan.error = "The hatch would hold more than " + std::to_string(kMaxHatchGroupNodes) +
                 " elements; use a simpler motif or a larger spacing.";
    return plan;
  }

  // Ids are drawn only after the checks have passed, so a refused plan uses none up. Ids passed in
  // are kept, so references to the group still resolve after a rebuild.
  std::string group_id = attrs != nullptr && !attrs->id.empty() ? attrs->id : next_id();
  const std::string clip_id = attrs != nullptr && !attrs->clip_id.empty() ? attrs->clip_id : next_id();
  plan.group_attrs = {{"id", std::move(group_id)},
                      {"class", std::string(kHatchFillClass)},
                      {"clip-path", "url(#" + clip_id + ")"},
                      {"style", "pointer-events:inherit"}};
  const bool evenodd = attrs != nullptr && attrs->evenodd;
  if (attrs != nullptr && !attrs->source.empty()) {
    plan.group_attrs.emplace_back("data-wexo-hatch-src", attrs->source);
    if (!attrs->hatch_id.empty()) plan.group_attrs.emplace_back("data-wexo-hatch-id", attrs->hatch_id);
    if (!attrs->def.empty()) plan.group_attrs.emplace_back("data-wexo-hatch-def", attrs->def);
    if (evenodd) plan.group_attrs.emplace_back("data-wexo-hatch-eo", "1");
  }
  plan.clip = make_container_element("clipPath", {{"id", clip_id}, {"clipPathUnits", "userSpaceOnUse"}});
  std::vector<std::pair<std::string, std::string>> path_attrs = {{"d", source}};
  if (evenodd) path_attrs.emplace_back("clip-rule", "evenodd");
  plan.clip.children.push_back(make_element("path", path_attrs));
  plan.error.clear();
  plan.ok = true;
  return plan;
}

Node hatch_cell(const HatchGroupPlan& plan, const std::string& transform) {
  Node cell = make_container_element("g", {{"transform", transform}});
  cell.children = plan.elements;
  return cell;
}

// Takes the plan by value because the clip is moved out of it; the motif elements are copied into
// each cell, as the next cell needs them again.
HatchGroupBuild assemble_hatch_group(HatchGroupPlan plan) {
  HatchGroupBuild result;
  if (!plan.ok) {
    result.error = std::move(plan.error);
    return result;
  }
  result.group = make_container_element("g", plan.group_attrs);
  result.group.children.reserve(plan.transforms.size() + 1);
  result.group.children.push_back(std::move(plan.clip));
  for (const std::string& transform : plan.transforms) result.group.children.push_back(hatch_cell(plan, transform));
  result.cells = static_cast<std::int32_t>(plan.transforms.size());
  result.ok = true;
  return result;
}

HatchGroupBuild build_hatch_group(const std::string& source, const HatchBox& target, const HatchBox& tile,
                                  const HatchSpec& spec, const IdSource& next_id, const HatchAttrs* attrs) {
  return assemble_hatch_group(plan_hatch_group(source, target, tile, spec, next_id, attrs));
}

}  // namespace svgscene
