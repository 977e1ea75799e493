/*
 * Moves and scales elements by rewriting their coordinate attributes through a transaction, and
 * reports the ids for which that does not work. The public functions pick a lookup (tree walk,
 * index or scene) and hand it to one Rewriter, which descends into groups and sorts ids into the
 * rewritten and needs_transform lists of the result. A world offset is first taken into local
 * coordinates by local_offset. translate_by_transform is the other route: it leaves the
 * coordinates alone and puts a translation in front of the transform attribute.
 */
#include "vector-engine/geometry/element_rewrite.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/numbers.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_rewrite.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Determinants smaller than this count as having no inverse.
constexpr double kSingular = 1e-12;

bool is_element(const Node& node) { return node.type == NodeType::element; }

void set(Transaction& tx, std::uint64_t id, std::string_view name, const std::string& value) {
  tx.set_attr(id, name, std::string_view(value));
}

bool has_value(const Node& node, std::string_view name) {
  const Attr* attr = node.find_attr(name);
  return attr != nullptr && attr->has_value;
}

// The numbers of a coordinate list such as "10 20,30"; nothing unless the
// whole value is numbers and separators.
std::optional<std::vector<double>> number_list(std::string_view text) {
  std::vector<double> out;
  const char* p = text.data();
  const char* const end = p + text.size();
  auto skip = [&] {
    while (p != end && (is_ascii_space(*p) || *p == ',')) ++p;
  };
  for (skip(); p != end; skip()) {
    double v = 0;
    const char* stop = platform::parse_double_prefix(p, end, &v);
    // One unreadable entry rejects the whole list, so "10 auto" gives nothing rather than 10.
    if (stop == nullptr) return std::nullopt;
    out.push_back(v);
    p = stop;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string offset_list_text(const std::vector<double>& values, double delta) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ' ';
    // Separators are not preserved: "10 20,30" moved by 5 becomes "15 25 35".
    out += format_number(v + delta);
  }
  return out;
}

// A text or tspan position: a list of numbers places one character each, so
// every number moves; anything else takes the single-number rule.
void offset_text_position(Transaction& tx, const Node& node, std::uint64_t id, std::string_view name, double delta) {
  const Attr* attr = node.find_attr(name);
  if (attr == nullptr || !attr->has_value) return;
  if (auto list = number_list(attr->value); list && list->size() > 1) {
    set(tx, id, name, offset_list_text(*list, delta));
    return;
  }
  offset_number_attr(tx, node, id, name, delta);
}

std::string points_text(const std::vector<Point>& points) {
  std::string out;
  for (const Point& p : points) {
    out += format_number(p.x);
    out += ',';
    out += format_number(p.y);
    // Each pair is followed by a space, the last one too.
    out += ' ';
  }
  return out;
}

// "translate(tx,ty)" in front of the node's transform, the world offset
// taken into the coordinates below `parent_world`.
void prepend_translation(Transaction& tx, const Node& node, const Mat3& parent_world, double dx, double dy) {
  // The new translation is outermost and so acts in the parent's coordinates, which is why the
  // parent's matrix is used and not the node's. Under a parent scaled by 2, a world move of 10
  // becomes translate(5,0).
  const Point off = local_offset(parent_world, dx, dy);
  std::string value = "translate(" + format_number(off.x) + "," + format_number(off.y) + ")";
  const std::string current = node.attr("transform");
  if (!current.empty()) value += " " + current;
  set(tx, node.id, "transform", value);
}

// Lookups by walking the tree: no set-up cost, for one element.
struct WalkLookup {
  const Node& root;
  const Node* find(std::uint64_t id) const { return root.find(id); }
  Mat3 world_transform(std::uint64_t id) const { return svgscene::world_transform(root, id); }
  bool clipped(const Node& node) const { return uses_clip_or_mask(root, node); }
};

// Lookups through an index: built once, for a selection.
struct IndexLookup {
  const NodeIndex& index;
  const Node* find(std::uint64_t id) const { return index.find(id); }
  Mat3 world_transform(std::uint64_t id) const { return index.world_transform(id); }
  bool clipped(const Node& node) const { return uses_clip_or_mask(index, node); }
};

// Lookups through the scene's own index, references through a lazy map.
struct SceneLookup {
  Scene& scene;
  // Held by reference, so the caller's map has to outlive the rewrite.
  const ElementIdMap& ids;
  const Node* find(std::uint64_t id) const { return scene.find(id); }
  Mat3 world_transform(std::uint64_t id) const { return svgscene::world_transform(scene, id); }
  bool clipped(const Node& node) const { return uses_clip_or_mask(ids, node); }
};

// One rewrite walk. `checked` is set below a group already known to hold no
// clip or mask reference.
template <class Lookup>
class Rewriter {
 public:
  Rewriter(const Lookup& lookup, Transaction& tx, RewriteResult& out) : lookup_(lookup), tx_(tx), out_(out) {}

  void translate(std::uint64_t id, double dx, double dy, bool checked) {
    const Node* node = usable(id, checked);
    if (node == nullptr) return;
    if (node->kind == ElementKind::g) {
      // usable has already searched the whole subtree for clips and masks, so the children pass
      // `checked` as true. One such reference anywhere below therefore sends the whole group to
      // needs_transform before any child is moved.
      for_children(*node, [&](std::uint64_t child) { translate(child, dx, dy, true); });
      return;
    }
    // Coordinates are read inside the element's own transform, so its own world matrix is used
    // here. If that matrix scales by 2, a world move of 10 adds 5 to x.
    const Point off = local_offset(lookup_.world_transform(id), dx, dy);
    const double t = off.x;
    const double u = off.y;
    const Node& n = *node;
    switch (n.kind) {
      case ElementKind::path: {
        std::string d = translate_path_data(n.attr("d"), t, u);
        // Returning here skips the push at the end, so an element that could not be rewritten is
        // not also listed as rewritten.
        if (d.empty()) return needs(id);
        set(tx_, id, "d", d);
        break;
      }
      case ElementKind::rect:
      case ElementKind::image:
        // A delta of 0 keeps the size but still writes it again through format_number.
        offsets(n, id, {{"x", t}, {"y", u}, {"width", 0}, {"height", 0}});
        break;
      case ElementKind::circle:
        offsets(n, id, {{"cx", t}, {"cy", u}, {"r", 0}});
        break;
      case ElementKind::ellipse:
        offsets(n, id, {{"cx", t}, {"cy", u}, {"rx", 0}, {"ry", 0}});
        break;
      case ElementKind::line:
        offsets(n, id, {{"x1", t}, {"y1", u}, {"x2", t}, {"y2", u}});
        break;
      case ElementKind::polyline:
      case ElementKind::polygon: {
        std::vector<Point> points = parse_points(n.attr("points"));
        if (points.empty()) return needs(id);
        for (Point& p : points) p = {t + p.x, u + p.y};
        set(tx_, id, "points", points_text(points));
        break;
      }
      case ElementKind::text:
        offset_text_position(tx_, n, id, "x", t);
        offset_text_position(tx_, n, id, "y", u);
        // The tspans carry absolute positions of their own, so they have to move along with the
        // text.
        offset_tspans(tx_, n, t, u);
        break;
      case ElementKind::tspan:
        offset_text_position(tx_, n, id, "x", t);
        offset_text_position(tx_, n, id, "y", u);
        break;
      case ElementKind::use:
        offsets(n, id, {{"x", t}, {"y", u}});
        break;
      default:
        // Kinds without a case above have no coordinates handled here and are left to a transform.
        return needs(id);
    }
    out_.rewritten.push_back(id);
  }

  void scale(std::uint64_t id, double sx, double sy, double ox, double oy, bool checked) {
    const Node* node = usable(id, checked);
    if (node == nullptr) return;
    if (node->kind == ElementKind::g) {
      for_children(*node, [&](std::uint64_t child) { scale(child, sx, sy, ox, oy, true); });
      return;
    }
    const Node& n = *node;
    // The factors apply along the world axes, so the coordinates can only be rewritten where they
    // are world coordinates already. The mere presence of a transform attribute is enough to
    // refuse.
    if (n.find_attr("transform") != nullptr || !lookup_.world_transform(id).is_identity()) return needs(id);
    // This scale keeps (ox, oy) in place. With sx = 2 and ox = 10 the x offset is -10, so 10 stays
    // 10 and 15 becomes 20.
    const Mat3 m{sx, 0, 0, sy, ox - sx * ox, oy - sy * oy};
    auto num = [&n](std::string_view name) { return n.num_attr(name, 0); };
    auto map_x = [&m](double x) { return m.a * x + m.e; };
    auto map_y = [&m](double y) { return m.d * y + m.f; };
    switch (n.kind) {
      case ElementKind::path: {
        std::string d = scale_path_data(n.attr("d"), m);
        if (d.empty()) return needs(id);
        set(tx_, id, "d", d);
        break;
      }
      case ElementKind::image:
        // Its box can be flipped, but not the picture inside it.
        if (m.a < 0 || m.d < 0) return needs(id);
        [[fallthrough]];
      case ElementKind::rect: {
        // A negative factor flips the box over its edge; width and height
        // stay positive.
        const double w = num("width");
        const double h = num("height");
        set(tx_, id, "x", format_number(map_x(num("x")) + std::min(w * m.a, 0.0)));
        set(tx_, id, "y", format_number(map_y(num("y")) + std::min(h * m.d, 0.0)));
        // A missing size is read as 0 and stays missing. A missing x or y is written above all the
        // same, since 0 also moves unless the matrix offset is 0.
        if (n.find_attr("width") != nullptr) set(tx_, id, "width", format_number(std::fabs(w * m.a)));
        if (n.find_attr("height") != nullptr) set(tx_, id, "height", format_number(std::fabs(h * m.d)));
        break;
      }
      case ElementKind::circle: {
        set(tx_, id, "cx", format_number(map_x(num("cx"))));
        set(tx_, id, "cy", format_number(map_y(num("cy"))));
        // An uneven scale keeps a circle, with the smaller of the two radii;
        // the signs of the factors do not change which one that is.
        const double r = num("r");
        // For r = 5 with factors 2 and -3 the candidates are 10 and 15, and 10 is used.
        const double radius = std::min(std::fabs(r * m.a), std::fabs(r * m.d));
        // A zero result is not written, so a circle without r does not gain one.
        if (radius != 0) set(tx_, id, "r", format_number(radius));
        break;
      }
      case ElementKind::ellipse:
        set(tx_, id, "cx", format_number(map_x(num("cx"))));
        set(tx_, id, "cy", format_number(map_y(num("cy"))));
        // With no rotation allowed here, rx follows only the x factor and ry only the y factor.
        if (n.find_attr("rx") != nullptr) set(tx_, id, "rx", format_number(std::fabs(m.a * num("rx"))));
        if (n.find_attr("ry") != nullptr) set(tx_, id, "ry", format_number(std::fabs(m.d * num("ry"))));
        break;
      case ElementKind::line:
        set(tx_, id, "x1", format_number(map_x(num("x1"))));
        set(tx_, id, "y1", format_number(map_y(num("y1"))));
        set(tx_, id, "x2", format_number(map_x(num("x2"))));
        set(tx_, id, "y2", format_number(map_y(num("y2"))));
        break;
      case ElementKind::polyline:
      case ElementKind::polygon: {
        std::vector<Point> points = parse_points(n.attr("points"));
        if (points.empty()) return needs(id);
        // Every point goes through the same map, so a negative factor mirrors the shape without
        // further care.
        for (Point& p : points) p = {map_x(p.x), map_y(p.y)};
        set(tx_, id, "points", points_text(points));
        break;
      }
      default:
        return needs(id);
    }
    out_.rewritten.push_back(id);
  }

 private:
  void needs(std::uint64_t id) { out_.needs_transform.push_back(id); }

  // The element to rewrite, or null after recording it as needing a
  // transform: missing, not an element, or clipped or masked.
  const Node* usable(std::uint64_t id, bool checked) {
    const Node* node = lookup_.find(id);
    // The order of the tests matters: the null test guards the dereferences, and `checked` spares
    // another search of a subtree already searched.
    if (node == nullptr || !is_element(*node) || (!checked && lookup_.clipped(*node))) {
      needs(id);
      return nullptr;
    }
    return node;
  }

  // Each element child in order; the group itself needs a transform when
  // nothing below it was rewritten.
  template <class Visit>
  void for_children(const Node& group, const Visit& visit) {
    // Comparing the list's length before and after shows whether any descendant was rewritten. An
    // empty group is thus reported itself; a group whose children all fail is reported after them;
    // and one with a single success leaves only its failed children in needs_transform.
    const std::size_t before = out_.rewritten.size();
    for (const Node& child : group.children) {
      if (is_element(child)) visit(child.id);
    }
    if (out_.rewritten.size() == before) needs(group.id);
  }

  void offsets(const Node& n, std::uint64_t id, std::initializer_list<std::pair<const char*, double>> list) {
    for (const auto& [name, delta] : list) offset_number_attr(tx_, n, id, name, delta);
  }

  // The rewriter owns none of these, so it must not outlive the function that creates it.
  const Lookup& lookup_;
  Transaction& tx_;
  RewriteResult& out_;
};

}  // namespace

Point local_offset(const Mat3& w, double dx, double dy) {
  // Only the linear part is inverted, because an offset is a direction and the matrix's
  // translation does not affect it. Under a quarter turn (a = 0, b = 1, c = -1, d = 0) a world
  // move of (10, 0) becomes (0, -10).
  const double det = w.a * w.d - w.c * w.b;
  // With no usable inverse the world offset is returned unchanged instead of dividing by nearly 0.
  if (std::fabs(det) < kSingular) return {dx, dy};
  return {(w.d * dx - w.c * dy) / det, (w.a * dy - w.b * dx) / det};
}

RewriteResult translate_nodes(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double dx,
                              double dy) {
  // One index serves all the ids, which pays for building it when several are moved.
  const NodeIndex index(root);
  const IndexLookup lookup{index};
  RewriteResult out;
  Rewriter rewriter(lookup, tx, out);
  // Ids are taken as given: one listed twice, or listed along with a group that contains it, is
  // visited twice.
  for (std::uint64_t id : ids) rewriter.translate(id, dx, dy, false);
  return out;
}

RewriteResult translate_nodes(Scene& scene, const ElementIdMap& ids, Transaction& tx,
                              const std::vector<std::uint64_t>& ids_to_move, double dx, double dy) {
  // The rewrite sets only geometry attributes and neither adds nor removes elements, so the
  // caller's id map stays valid for later calls.
  const SceneLookup lookup{scene, ids};
  RewriteResult out;
  Rewriter rewriter(lookup, tx, out);
  for (std::uint64_t id : ids_to_move) rewriter.translate(id, dx, dy, false);
  return out;
}

// All ids share the fixed point (ox, oy), so a selection scales as one drawing and not each
// element about its own centre.
RewriteResult scale_nodes(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double sx,
                          double sy, double ox, double oy) {
  const NodeIndex index(root);
  const IndexLookup lookup{index};
  RewriteResult out;
  Rewriter rewriter(lookup, tx, out);
  for (std::uint64_t id : ids) rewriter.scale(id, sx, sy, ox, oy, false);
  return out;
}

RewriteResult scale_nodes(Scene& scene, const ElementIdMap& ids, Transaction& tx,
                          const std::vector<std::uint64_t>& ids_to_scale, double sx, double sy, double ox, double oy) {
  // No index is built here, since lookups by node id go to the scene and the id map is filled only
  // if a clip or mask reference turns up.
  const SceneLookup lookup{scene, ids};
  RewriteResult out;
  Rewriter rewriter(lookup, tx, out);
  for (std::uint64_t id : ids_to_scale) rewriter.scale(id, sx, sy, ox, oy, false);
  return out;
}

RewriteResult translate_node(const Node& root, Transaction& tx, std::uint64_t id, double dx, double dy) {
  // There is nothing to build, but for a group the recursion finds each element child again by
  // walking from the root.
  const WalkLookup lookup{root};
  RewriteResult out;
  Rewriter(lookup, tx, out).translate(id, dx, dy, false);
  return out;
}

RewriteResult scale_node(const Node& root, Transaction& tx, std::uint64_t id, double sx, double sy, double ox,
                         double oy) {
  const WalkLookup lookup{root};
  RewriteResult out;
  Rewriter(lookup, tx, out).scale(id, sx, sy, ox, oy, false);
  return out;
}

void translate_by_transform(const Node& root, Transaction& tx, std::uint64_t id, double dx, double dy) {
  // A zero move writes nothing, so repeated calls do not pile up empty translations.
  if (dx == 0 && dy == 0) return;
  const Node* node = root.find(id);
  // Unlike the coordinate rewrite, this route has no result to report a missing id in; it simply
  // does nothing.
  if (node == nullptr || !is_element(*node)) return;
  const Node* parent = find_parent(root, id);
  // An element without a parent takes the identity, so the world offset is used as it is.
  prepend_translation(tx, *node, parent != nullptr ? world_transform(root, parent->id) : Mat3{}, dx, dy);
}

void translate_by_transform(Scene& scene, Transaction& tx, std::uint64_t id, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  const Node* node = scene.find(id);
  if (node == nullptr || !is_element(*node)) return;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // The condition runs first and fills `parent`, which is read only when the call succeeds.
  const Mat3 parent_world = scene.find_parent_index(id, &parent, &index) ? world_transform(scene, parent) : Mat3{};
  prepend_translation(tx, *node, parent_world, dx, dy);
}

void offset_number_attr(Transaction& tx, const Node& node, std::uint64_t id, std::string_view name, double delta) {
  // The old number comes from `node` and the write goes to `id`, so both must mean the same
  // element.
  if (!has_value(node, name)) return;
  set(tx, id, name, format_number(node.num_attr(name, 0) + delta));
}

void offset_tspans(Transaction& tx, const Node& text, double dx, double dy) {
  for (const Node& child : text.children) {
    // Either the kind or the local name is enough to accept a tspan. Other elements are skipped
    // with everything below them.
    if (!is_element(child) || (child.kind != ElementKind::tspan && local_name(child.tag) != "tspan")) continue;
    for (const auto& [name, delta] : {std::pair<const char*, double>{"x", dx}, {"y", dy}}) {
      const Attr* attr = child.find_attr(name);
      if (attr == nullptr || !attr->has_value) continue;
      // A single number passes through the list as well here, and a value that is not purely
      // numbers is left untouched.
      if (auto list = number_list(attr->value)) set(tx, child.id, name, offset_list_text(*list, delta));
    }
    // Nested tspans get the same offset, since absolute positions do not build on those of the
    // enclosing one.
    offset_tspans(tx, child, dx, dy);
  }
}

}  // namespace svgscene
