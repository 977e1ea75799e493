/*
 * Answers read-only questions about a scene tree: paint order, lookup by attribute, bounds, snap
 * points, the guides layer and the page rectangle. The functions keep no state between calls, and
 * the node pointers they return point into the caller's tree. Most lookups walk with an explicit
 * stack, pushing children in reverse so that they are visited in document order and the first
 * match wins. Bounds go through one recursive walk that multiplies transforms on the way down and
 * leaves out the guides layer.
 */
#include "SkiaBridge/canvas_scene_services.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "platform/numbers.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/hit_index.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::Point;
using svgscene::NodeType;
using svgscene::Rect;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// A "g", as the guides commands make and read it, asked in one pass over
// its attributes without copying them: every frame asks this of each
// element of the drawing. The first attribute of each local name decides,
// as Node::attr reads it.
bool is_guides_layer(const Node& node) {
  if (node.type != NodeType::element || svgscene::local_name(node.tag) != "g") return false;
  bool id_seen = false, mark_seen = false;
  for (const svgscene::Attr& a : node.attrs) {
    const std::string_view name = svgscene::local_name(a.qname);
    if (!id_seen && name == "id") {
      if (a.value == "wexo_guides_layer") return true;
      id_seen = true;
    } else if (!mark_seen && name == "data-wexo-guides-layer") {
      // An empty mark does not make a guides layer, yet it still settles the question for that
      // name, so a later attribute with the same local name is ignored.
      if (!a.value.empty()) return true;
      mark_seen = true;
    }
    // Both names have been decided without a match, so the remaining attributes cannot change the
    // answer.
    if (id_seen && mark_seen) return false;
  }
  return false;
}

// Searches depth first below the node, which is itself not tested; an svg nested in an earlier
// child is found before a later sibling.
const Node* first_svg_below(const Node& node) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (svgscene::local_name(child.tag) == "svg") return &child;
    if (const Node* found = first_svg_below(child)) return found;
  }
  return nullptr;
}

}  // namespace

bool wexo_gpu_raster_self_check() { return false; }

// Only the text after the last dot counts, compared in lower case: "Photo.final.JPG" passes as
// "jpg", while "README" and "name." are refused.
bool canvas_accepts_drop_extension(std::string_view file_name) {
  static constexpr std::string_view kExtensions[] = {"png", "jpg", "jpeg", "gif", "tiff", "tif", "heic", "heif",
                                                     "webp", "bmp", "svg", "pdf",  "ai",  "eps",  "psd", "psb"};
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can have.
  for (char c : file_name.substr(dot + 1)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (std::string_view e : kExtensions) {
    if (e == lower) return true;
  }
  return false;
}

// Numbers the elements in document order, in which later ones paint over earlier ones and children
// over their parent. With `a` numbered 5 and `b` numbered 3 the answer is true.
bool wexo_paints_above(const Node& root, std::uint64_t a, std::uint64_t b) {
  if (b == 0 || a == b) return false;
  std::int64_t number = 0, at_a = 0, at_b = 0;
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type != NodeType::element) continue;
    ++number;
    if (node->id == a) at_a = number;
    if (node->id == b) at_b = number;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  // An `a` not found in the tree gives false. A nonzero `b` that is not found keeps the number 0
  // and so counts as lying below.
  return at_a != 0 && at_b < at_a;
}

const Node* find_by_id_attribute(const Node& start, std::string_view id) {
  std::vector<const Node*> stack{&start};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    // Document nodes are passed through but never returned; nodes of other kinds are skipped with
    // everything below them.
    if (node->type != NodeType::element && node->type != NodeType::document) continue;
    if (node->type == NodeType::element) {
      const svgscene::Attr* attr = node->find_attr("id");
      if (attr && attr->value == id) return node;
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

bool wexo_shape_bounds(const Node& element, Rect* out) {
  if (element.type != NodeType::element) return false;
  svgscene::PathData path = svgscene::shape_path(element);
  if (path.segments.empty()) return false;
  Rect box = svgscene::path_bounds(path);
  // Width and height must both be positive, so a purely horizontal or vertical line has no bounds
  // here. Written as negated comparisons, the tests reject NaN as well. `out` is left untouched on
  // failure.
  if (box.empty() || !(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0)) return false;
  if (out) *out = box;
  return true;
}

namespace {

// One measuring pass: the id map a use element's target is found by is made
// once, on the first use met, and only when the tree's root is known.
struct SubtreeBoundsWalk {
  const Node* root = nullptr;
  WorldBounds what = WorldBounds::geometry;
  std::optional<svgscene::HitIdMap> ids;

  // The element's own box in its coordinates; `stroked` when it is a shape.
  Rect own_box(const Node& node, bool* stroked) {
    *stroked = false;
    Rect local;
    if (node.kind == svgscene::ElementKind::use) {
      // A clone measures as the content it shows, at its x and y.
      if (root == nullptr) return local;
      if (!ids) ids = svgscene::hit_id_map(*root);
      return svgscene::use_bounds(node, *ids, 0);
    }
    svgscene::PathData path = svgscene::shape_path(node);
    if (!path.segments.empty()) local = svgscene::path_bounds(path);
    *stroked = !local.empty();
    // A text measures as laid out (advances, ascent and descent), the box
    // its hits and its edit frame use, not its glyphs' ink.
    if (!*stroked && root != nullptr) svgscene::text_layout_bounds(*root, node, &local);
    return local;
  }

  // `world` must already include the node's own transform; only the children's transforms are
  // multiplied in here. The box is grown, never reset, so several calls can add to the same one.
  void subtree(const Node& node, const Mat3& world, Rect& box) {
    if (node.type != NodeType::element || is_guides_layer(node)) return;
    bool shape = false;
    const Rect local = own_box(node, &shape);
    if (!local.empty()) {
      Rect mapped;
      // All four corners are mapped, since under rotation two opposite ones do not span the
      // result: a 10 by 10 square turned by 45 degrees measures about 14.14 each way.
      mapped.add(world.apply({local.x0, local.y0}));
      mapped.add(world.apply({local.x1, local.y0}));
      mapped.add(world.apply({local.x1, local.y1}));
      mapped.add(world.apply({local.x0, local.y1}));
      if (what == WorldBounds::ink && shape) {
        // A stroke reaches as far beyond the outline as the shape is scaled.
        const double det = std::fabs(world.a * world.d - world.b * world.c);
        // The square root of the determinant is the mean scale: factors of 2 and 8 give 16 and
        // thus 4. A determinant of 0 falls back to a scale of 1.
        const double reach = svgscene::stroke_extent(node, det == 0 ? 1 : std::sqrt(det));
        if (std::isfinite(reach) && reach != 0) {
          mapped.add({mapped.x0 - reach, mapped.y0 - reach});
          mapped.add({mapped.x1 + reach, mapped.y1 + reach});
        }
      }
      box.unite(mapped);
    }
    for (const Node& child : node.children) {
      if (child.type == NodeType::element) subtree(child, world * child.transform(), box);
    }
  }

  // Unlike `subtree`, this takes the parent's matrix and applies the node's own transform itself.
  // A node in the set is measured with all its content and the descent stops there, so selected
  // descendants are not measured a second time.
  void selected(const Node& node, const Mat3& parent, const std::unordered_set<std::uint64_t>& set, Rect& box) {
    if (node.type != NodeType::element || is_guides_layer(node)) return;
    const Mat3 m = parent * node.transform();
    if (node.id != 0 && set.count(node.id)) {
      subtree(node, m, box);
      return;
    }
    for (const Node& child : node.children) selected(child, m, set, box);
  }
};

}  // namespace

// The caller passes the matrix with the node's transform already in it, and a box that may hold
// earlier results. Without `root`, use elements and laid-out text add nothing of their own.
void wexo_subtree_world_bounds(const Node& node, const Mat3& world, Rect& box, const Node* root, WorldBounds what) {
  SubtreeBoundsWalk walk{root, what, std::nullopt};
  walk.subtree(node, world, box);
}

// Here the matrix is that of the parent, without the node's transform; passing the full matrix
// would apply that transform twice.
void wexo_ids_world_bounds(const Node& node, const Mat3& parent, const std::unordered_set<std::uint64_t>& ids,
                           Rect& box, const Node* root, WorldBounds what) {
  SubtreeBoundsWalk walk{root, what, std::nullopt};
  walk.selected(node, parent, ids, box);
}

// Starts at the root's children with the identity matrix, so a transform on the root itself is not
// counted. An empty selection, or ids that match nothing, leaves the box empty.
Rect wexo_selection_world_bounds(const Node& root, const std::vector<std::uint64_t>& selection, WorldBounds what) {
  Rect box;
  if (selection.empty()) return box;
  const std::unordered_set<std::uint64_t> ids(selection.begin(), selection.end());
  SubtreeBoundsWalk walk{&root, what, std::nullopt};
  for (const Node& child : root.children) walk.selected(child, Mat3{}, ids, box);
  return box;
}

bool wexo_is_defs_container(const Node& element) {
  const std::string_view name = svgscene::local_name(element.tag);
  return name == "defs" || name == "clipPath" || name == "mask" || name == "pattern" || name == "marker" ||
         name == "symbol";
}

// Points come back in the element's own coordinates, with no transform applied, and missing
// numeric attributes read as 0.
std::vector<Point> wexo_snap_points(const Node& element) {
  const auto n = [&element](std::string_view name) { return element.num_attr(name, 0); };
  switch (element.kind) {
    case svgscene::ElementKind::path: {
      std::vector<Point> out;
      for (const svgscene::PathSegment& seg : svgscene::shape_path(element).segments) {
        // A close segment only returns to a subpath's start, which is already in the list.
        if (seg.kind != svgscene::SegmentKind::close) out.push_back(svgscene::segment_end(seg));
      }
      return out;
    }
    case svgscene::ElementKind::rect: {
      const double x = n("x"), y = n("y"), w = n("width"), h = n("height");
      return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    }
    case svgscene::ElementKind::circle: {
      const double cx = n("cx"), cy = n("cy"), r = n("r");
      // The four extremes, without the centre: cx 10 and r 5 give x values of 15 and 5 on the
      // horizontal axis.
      return {{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}};
    }
    case svgscene::ElementKind::ellipse: {
      const double cx = n("cx"), cy = n("cy"), rx = n("rx"), ry = n("ry");
      return {{cx + rx, cy}, {cx - rx, cy}, {cx, cy + ry}, {cx, cy - ry}};
    }
    case svgscene::ElementKind::line:
      return {{n("x1"), n("y1")}, {n("x2"), n("y2")}};
    case svgscene::ElementKind::polyline:
    case svgscene::ElementKind::polygon:
      return svgscene::parse_points(element.attr("points"));
    default:
      return {};
  }
}

const Node* guides_layer_of(const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (is_guides_layer(*node)) return node;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      if (it->type == NodeType::element) stack.push_back(&*it);
    }
  }
  return nullptr;
}

// Looks at the "display" attribute of the layer alone, not at its style or its ancestors.
bool guides_layer_hidden(const Node& layer) { return layer.attr("display") == "none"; }

const Node* find_by_nid(const Node& root, std::string_view nid) {
  // Without this, an element with an empty "data-wexo-nid" would match an empty query.
  if (nid.empty()) return nullptr;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element) {
      const svgscene::Attr* attr = node->find_attr("data-wexo-nid");
      if (attr && attr->value == nid) return node;
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      if (it->type == NodeType::element) stack.push_back(&*it);
    }
  }
  return nullptr;
}

// Turns a page length into pixels, or -1 when there is no usable one: empty text, a percentage, or
// no leading number. Whitespace is removed first, so "210 mm" reads as 210 * 96 / 25.4, about
// 793.7. Negative lengths are passed through, so callers must test for a positive result.
double page_length_value(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
  }
  if (compact.empty() || compact.back() == '%') return -1;
  double value = 0;
  const char* end = compact.data() + compact.size();
  const char* unit = platform::parse_double_prefix(compact.data(), end, &value);
  if (unit == nullptr) return -1;
  // Without a viewBox one user unit is one CSS pixel: a page given in
  // physical units spans its length in pixels, where its artwork lies.
  struct Unit {
    std::string_view name;
    double pixels;
  };
  static constexpr Unit kUnits[] = {{"px", 1},        {"in", 96},          {"cm", 96 / 2.54},
                                    {"mm", 96 / 25.4}, {"pt", 96.0 / 72.0}, {"pc", 16}};
  const std::string_view suffix(unit, static_cast<std::size_t>(end - unit));
  for (const Unit& u : kUnits) {
    if (suffix == u.name) return value * u.pixels;
  }
  // An unlisted unit is ignored and the bare number returned, so "10em" gives 10.
  return value;
}

// Tries the viewBox first, then width and height, and last a 1024 by 1024 square at the origin, so
// the returned page has a positive size.
PageRect page_rect_from_root(const Node& root) {
  PageRect page{0, 0, 0, 0};
  if (const Node* svg = first_svg_below(root)) {
    std::string box = svg->attr("viewBox");
    if (box.empty()) box = svg->attr("viewbox");
    std::vector<double> numbers;
    const char* p = box.data();
    const char* end = p + box.size();
    // Reads numbers until the text ends or something else than a number follows: "0, 0 800 600"
    // gives four values. Any count but four, or a size that is not positive, rejects the viewBox.
    while (true) {
      while (p < end && (is_separator(*p) || *p == '\f')) ++p;
      double value = 0;
      const char* next = p < end ? platform::parse_double_prefix(p, end, &value) : nullptr;
      if (next == nullptr) break;
      numbers.push_back(value);
      p = next;
    }
    if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) {
      page = {numbers[0], numbers[1], numbers[2], numbers[3]};
    } else {
      const double w = page_length_value(svg->attr("width"));
      const double h = page_length_value(svg->attr("height"));
      // Both sides must be known; a width of "100%" reads as -1 and leads to the square below,
      // even if the height is valid.
      if (w > 0 && h > 0) page = {0, 0, w, h};
    }
  }
  if (!(page.width > 0) || !(page.height > 0)) page = {0, 0, 1024, 1024};
  return page;
}

bool is_image_element(const Node& node) {
  return node.type == NodeType::element && svgscene::local_name(node.tag) == "image";
}

}  // namespace skiabridge
