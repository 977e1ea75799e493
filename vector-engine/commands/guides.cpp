/*
 * Creates, moves, reads and removes ruler guides, and strips them from SVG text. The scene edits
 * share one pattern: check the input, begin a transaction, make the changes through it, and commit
 * only at the end, so the failure returns in between commit nothing. A guide is recognised by its
 * marker attribute and not by its place, which lets clearing and stripping reach guides outside
 * the layer. Stripping works on its own parsed copy of the text and touches no scene.
 */
#include "vector-engine/commands/guides.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {

namespace {

constexpr double kReach = 100000;

// `orientation` points at a string literal, "v" or "h", so a plan owns no text. `position` is an x
// for "v" and a y for "h".
struct PlannedGuide {
  const char* orientation;
  double position;
};

// Any non-empty marker counts as a guide; the code that reads the orientation treats everything
// other than "v" as horizontal.
bool is_guide(const Node& node) { return node.type == NodeType::element && !node.attr("data-wexo-guide").empty(); }

// The guides layer's node id, inserting one on top of the root when there is
// none; 0 when that fails.
std::uint64_t ensure_guides_layer(Scene& scene, Transaction& tx) {
  if (const Node* layer = find_guides_layer(scene)) return layer->id;
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return 0;
  // Its title is an "se:title", whose prefix the document must declare.
  const std::uint64_t svg_id = svg->id;
  tx.bind_editor_prefix();
  // Found again by id after the prefix is bound, so that the child count comes from the current
  // tree. That count is the index past the last child, which draws the layer on top.
  const Node* top = scene.find(svg_id);
  return tx.insert(svg_id, top->children.size(), make_guides_layer());
}

// The layer is looked up on every call because its child count grows with each guide added.
bool append_guide(Scene& scene, Transaction& tx, std::uint64_t layer, Node guide) {
  const Node* parent = scene.find(layer);
  return parent != nullptr && tx.insert(layer, parent->children.size(), std::move(guide)) != 0;
}

std::vector<PlannedGuide> plan_guides(Scene& scene, const Node& node) {
  const std::string_view tag = local_name(node.tag);
  auto num = [&](const char* name) { return node.num_attr(name, 0); };
  if (tag == "line") {
    const double x1 = num("x1"), y1 = num("y1"), x2 = num("x2"), y2 = num("y2");
    // Nearly straight lines count as straight: x1 = 5 and x2 = 5.004 give a vertical guide at 5.
    // The vertical test comes first, so a line of zero length becomes a vertical guide. A slanted
    // line plans nothing and is therefore left in the document by make_guides_from_selection.
    if (std::fabs(x1 - x2) < 0.01) return {{"v", x1}};
    if (std::fabs(y1 - y2) < 0.01) return {{"h", y1}};
    return {};
  }
  if (tag == "rect") {
    const double x = num("x"), y = num("y");
    // For x = 10, y = 20, width = 100 and height = 50 the guides are at x 10 and 110 and at y 20
    // and 70.
    return {{"v", x}, {"v", x + num("width")}, {"h", y}, {"h", y + num("height")}};
  }
  const Rect local = path_bounds(shape_path(node));
  if (local.empty()) return {};
  const Mat3 world = world_transform(scene, node.id);
  const Rect box = renderer::mapRect(local, world);
  // The stroke's reach is worked out at world scale because it widens a box that is already
  // mapped: edges at 10 and 50 with a reach of 2 give guides at 8 and 52.
  const double h = stroke_extent(node, length_scale(world));
  return {{"v", box.x0 - h}, {"v", box.x1 + h}, {"h", box.y0 - h}, {"h", box.y1 + h}};
}

}  // namespace

namespace {

// Text nodes do not count, so the white space left between removed guides does not keep their
// group alive.
bool holds_elements(const Node& node) {
  for (const Node& child : node.children)
    if (child.type == NodeType::element) return true;
  return false;
}

// A group with a title or label is a layer someone named: it stays, even
// emptied.
bool named_group(const Node& node) {
  // Names are compared without their prefix, so "se:title" counts as a title.
  for (const Attr& attr : node.attrs)
    if (local_name(attr.qname) == "label") return true;
  for (const Node& child : node.children)
    if (child.type == NodeType::element && local_name(child.tag) == "title") return true;
  return false;
}

// Returns whether anything was removed below `node`. A guides layer is erased whole before any
// descent into it. Other children are cleaned first and judged afterwards, so nested wrappers
// vanish from the inside out: a group holding only a group holding only a guide goes entirely. A
// group that was empty from the start stays, because nothing was dropped from it.
bool drop_guides(Node& node) {
  bool dropped = false;
  for (auto it = node.children.begin(); it != node.children.end();) {
    if (it->type == NodeType::element && (is_guides_layer(*it) || is_guide(*it))) {
      it = node.children.erase(it);
      dropped = true;
    } else if (drop_guides(*it)) {
      dropped = true;
      // A bare group that held only guides was their wrapper, not a layer
      // of the artwork: it goes with them.
      if (it->type == NodeType::element && local_name(it->tag) == "g" && !holds_elements(*it) && !named_group(*it))
        it = node.children.erase(it);
      else
        ++it;
    } else {
      ++it;
    }
  }
  return dropped;
}

}  // namespace

std::string strip_guides_layer(std::string_view svg) {
  // A cheap search spares most parsing. The second string is also the beginning of
  // "data-wexo-guides-layer", so it covers layers recognised by that marker and not by id.
  if (svg.find("wexo_guides_layer") == std::string_view::npos && svg.find("data-wexo-guide") == std::string_view::npos)
    return std::string(svg);
  Document document = parse_svg(svg);
  // The search can also hit ordinary text content. With nothing dropped, the input itself is
  // returned, since writing the parsed tree could change its formatting.
  if (!drop_guides(document.root)) return std::string(svg);
  return to_xml(document.root);
}

bool is_guides_layer(const Node& node) {
  return node.type == NodeType::element && local_name(node.tag) == "g" &&
         (node.attr("id") == kGuidesLayerId || !node.attr("data-wexo-guides-layer").empty());
}

// Only direct children of the root are looked at. A guides layer nested deeper is not found here,
// and ensure_guides_layer then adds a new one, whereas strip_guides_layer removes both.
const Node* find_guides_layer(const Scene& scene) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return nullptr;
  for (const Node& child : svg->children) {
    if (is_guides_layer(child)) return &child;
  }
  return nullptr;
}

// The node is not yet in any scene. Guides inherit "pointer-events:none" from it, so they do not
// catch the pointer.
Node make_guides_layer() {
  Node layer = make_container_element("g", {{"id", std::string(kGuidesLayerId)},
                                            {"data-wexo-locked", "true"},
                                            {"data-wexo-guides-layer", "1"},
                                            {"style", "pointer-events:none"},
                                            {"display", "inline"}});
  Node title = make_container_element("se:title", {});
  Node text;
  text.type = NodeType::text;
  text.text = "Guides";
  title.children.push_back(std::move(text));
  layer.children.push_back(std::move(title));
  return layer;
}

// A vertical guide at 40 on a page 600 high has x1 = x2 = 40 and runs from y = -100000 to y =
// 100600. Any orientation but "v" gives a horizontal line, so callers check it beforehand. The
// non-scaling stroke keeps the line equally thin at every zoom.
Node make_guide_element(std::string_view orientation, std::string id, double position, double width, double height) {
  const bool vertical = orientation == "v";
  const std::string p = format_number(position);
  return make_element("line", {{"x1", vertical ? p : format_number(-kReach)},
                               {"y1", vertical ? format_number(-kReach) : p},
                               {"x2", vertical ? p : format_number(width + kReach)},
                               {"y2", vertical ? format_number(height + kReach) : p},
                               {"data-wexo-guide", std::string(orientation)},
                               {"fill", "none"},
                               {"stroke", "#00d0ff"},
                               {"stroke-width", "1"},
                               {"vector-effect", "non-scaling-stroke"},
                               {"shape-rendering", "crispEdges"},
                               {"id", std::move(id)}});
}

std::uint64_t create_guide(Scene& scene, std::string_view orientation, const IdSource& make_id, double position,
                           double width, double height) {
  if (orientation != "v" && orientation != "h") return 0;
  if (scene.svg_root() == nullptr) return 0;
  Node guide = make_guide_element(orientation, make_id ? make_id() : std::string(), position, width, height);
  Transaction tx = scene.begin("Create Guide");
  const std::uint64_t layer = ensure_guides_layer(scene, tx);
  if (layer == 0) return 0;
  const Node* parent = scene.find(layer);
  // The layer's title is a child too, so the first guide in a new layer goes in at index 1.
  const std::uint64_t id = tx.insert(layer, parent->children.size(), std::move(guide));
  if (id == 0) return 0;
  tx.set_selection({});
  scene.commit(tx);
  return id;
}

bool move_guide(Scene& scene, std::uint64_t guide, double position) {
  const Node* node = scene.find(guide);
  if (node == nullptr || !is_guide(*node)) return false;
  const std::string value = format_number(std::round(position));
  const bool vertical = node->attr("data-wexo-guide") == "v";
  const char* first = vertical ? "x1" : "y1";
  const char* second = vertical ? "x2" : "y2";
  // The comparison is on formatted text and after rounding, so dragging a guide from 10 to 10.4
  // changes nothing and adds no undo step.
  if (node->attr(first) == value && node->attr(second) == value) return false;
  Transaction tx = scene.begin("Move Guide");
  // Both ends get the same value, which keeps the line parallel to its axis.
  tx.set_attr(guide, first, value);
  tx.set_attr(guide, second, value);
  if (tx.changes.changes.empty()) return false;
  scene.commit(tx);
  return true;
}

std::size_t make_guides_from_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& make_id,
                                       double width, double height) {
  if (scene.svg_root() == nullptr) return 0;
  // All plans are made before the transaction begins, so every shape and transform is read from
  // the unedited document. Elements that give no guides are left out and stay.
  std::vector<std::pair<std::uint64_t, std::vector<PlannedGuide>>> plan;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    std::vector<PlannedGuide> guides = plan_guides(scene, *node);
    if (!guides.empty()) plan.emplace_back(id, std::move(guides));
  }
  if (plan.empty()) return 0;
  Transaction tx = scene.begin("Make Guides");
  const std::uint64_t layer = ensure_guides_layer(scene, tx);
  if (layer == 0) return 0;
  // The guides go to the end of their layer, and the elements leave after
  // them as one batch, which gives the order of one after another.
  std::vector<std::uint64_t> sources;
  sources.reserve(plan.size());
  for (const auto& [id, guides] : plan) {
    for (const PlannedGuide& g : guides) {
      if (!append_guide(scene, tx, layer, make_guide_element(g.orientation, make_id ? make_id() : std::string(),
                                                             g.position, width, height))) {
        return 0;
      }
    }
    sources.push_back(id);
  }
  tx.remove_each(sources);
  // Counts elements, not guides: a rect and a vertical line make five guides and return 2.
  const std::size_t count = sources.size();
  tx.set_selection({});
  if (tx.changes.changes.empty()) return 0;
  scene.commit(tx);
  return count;
}

bool guide_clear(Scene& scene) {
  // Ids are gathered first and removed afterwards, because the walk holds pointers into the tree
  // that a removal could invalidate.
  std::vector<std::uint64_t> guides;
  std::vector<const Node*> pending{&scene.root};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (is_guide(*node)) guides.push_back(node->id);
    // Children are pushed last to first, so the stack hands them out first to last and the ids
    // come in document order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(&*it);
  }
  if (guides.empty()) return false;
  Transaction tx = scene.begin("Clear Guides");
  tx.remove_each(guides);
  if (tx.changes.changes.empty()) return false;
  scene.commit(tx);
  return true;
}

std::optional<GuideInfo> guide_info(Scene& scene, std::uint64_t node) {
  const Node* guide = scene.find(node);
  if (guide == nullptr || !is_guide(*guide)) return std::nullopt;
  GuideInfo info{guide->attr("data-wexo-guide"), 0};
  // One end is enough, as make_guide_element and move_guide write the same value to both.
  parse_leading_number(guide->attr(info.orientation == "v" ? "x1" : "y1"), &info.position);
  return info;
}

}  // namespace svgscene
