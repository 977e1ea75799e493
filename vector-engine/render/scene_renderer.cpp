/*
 * Draws a scene graph onto a cairo canvas. `render_subset` finds the svg root, fills a base `Ctx`,
 * and walks the tree through `drawNode`, which picks the counters and then runs the skip tests,
 * transform, blending and dispatch by element kind; container routines lead back into `drawNode`.
 * Large image targets may be split into row bands drawn by several threads, each with its own
 * `Ctx` and `FrameState` but sharing the outline and picture caches under one mutex. Id, parent
 * and namespace tables hold pointers and views into the nodes, so the scene must stay unchanged
 * while a render runs.
 */
#include "vector-engine/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/band_culling.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/canvas_bands.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/image_loading.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node_state.h"

namespace svgscene {

namespace renderer {

namespace {

// Unrecognised element names that draw nothing in place.
constexpr std::array<std::string_view, 20> kSilentNames{
    "symbol",     "marker",          "mask",         "style",          "title",    "desc",     "metadata",
    "rdf",        "namedview",       "script",       "font-face",      "svgtestcase", "testdescription",
    "passcriteria", "operatorscript", "flowroot",    "work",           "format",   "type",     "tspan"};

// Names that are leaves of the paint order (their children are not numbered).
constexpr std::array<std::string_view, 23> kPaintOrderLeafNames{
    "symbol",     "marker",   "textpath",  "metadata",     "namedview",   "rdf",         "text",
    "tref",       "mask",     "desc",      "tspan",        "style",       "title",       "script",
    "font-face",  "svgtestcase", "testdescription", "passcriteria", "operatorscript", "flowroot",
    "work",       "format",   "type"};

// Compares exactly, so callers pass local names already in lower case.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Shapes, text, images and use elements: what a subset render skips unless
// listed.
bool is_drawing_kind(const Node& node) {
  return is_shape(node) || node.kind == ElementKind::text || node.kind == ElementKind::image ||
         node.kind == ElementKind::use;
}

// The data attribute counts by its mere presence, whatever its value; the id is compared only when
// that attribute is absent.
bool is_guides_layer(const Node& node) {
  if (node.find_attr("data-wexo-guides-layer") != nullptr) return true;
  const Attr* id = node.find_attr("id");
  return id != nullptr && id->value == "wexo_guides_layer";
}

// The conditional attributes of a switch child: no extension is supported,
// features are always present, and languages must match the reader's.
bool conditions_pass(const Node& node, std::string_view language) {
  if (node.find_attr("requiredExtensions") != nullptr) return false;
  if (const Attr* lang = node.find_attr("systemLanguage")) {
    if (!language_matches(lang->value, language)) return false;
  }
  return true;
}

// Decides which children a switch may choose at all. A title or a gradient written before the
// first graphic is passed over here, so it cannot use up the switch's single choice.
bool is_switch_candidate(const Node& node) {
  if (node.type != NodeType::element) return false;
  switch (node.kind) {
    case ElementKind::svg:
    case ElementKind::g:
    case ElementKind::image:
    case ElementKind::use:
    case ElementKind::text: return true;
    default: break;
  }
  if (is_shape(node)) return true;
  if (node.kind != ElementKind::unrecognised) return false;
  const std::string name = ascii_lower(local_name(node.tag));
  return name == "a" || name == "switch" || name == "foreignobject";
}

// A switch draws, through its own effects, only its first child whose
// conditions pass.
void draw_switch(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world, int use_depth) {
  // Stays empty when no child passes; `drawGroup` then receives a non-null list with nothing in
  // it, which differs from the null of an ordinary group.
  std::vector<const Node*> chosen;
  for (const Node& child : element.children) {
    if (is_switch_candidate(child) && conditions_pass(child, ctx.language)) {
      chosen.push_back(&child);
      break;
    }
  }
  drawGroup(ctx, element, resolve_style(parent_style, element), world, use_depth, &chosen);
}

// A nested svg is a viewport: sized in its parent's viewport (100 % when no
// size is given), clipped unless its overflow is visible, and the frame of
// the percentages below it.
void draw_nested_svg(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& world, int use_depth) {
  const ComputedStyle style = resolve_style(parent_style, node);
  // Taken before the viewport fields change below, so percentages in x, y, width and height refer
  // to the surrounding viewport.
  const LengthFrame frame = length_frame(ctx, style);
  const double x = length_attr(node, "x", LengthAxis::x, frame, 0);
  const double y = length_attr(node, "y", LengthAxis::y, frame, 0);
  const double w = length_attr(node, "width", LengthAxis::x, frame, ctx.viewport_width);
  const double h = length_attr(node, "height", LengthAxis::y, frame, ctx.viewport_height);
  if (view_box_disables(node)) return;
  // A size of 0 switches the viewport off; with no size of its own and none
  // around it (a drawing without any), the content is drawn as it is.
  const bool sized = w > 0 && h > 0;
  if (!sized && (node.find_attr("width") != nullptr || node.find_attr("height") != nullptr)) return;
  cairo_t* cr = ctx.canvas;
  const std::string overflow = trim_lower(property_of(node, "overflow").value_or(""));
  // The clip is set before the canvas is moved by `vp`, because the rectangle is in the parent's
  // coordinates. Neither is undone here: the `cairo_save` and `cairo_restore` around `dispatch` in
  // `draw_element` do that, on the early returns too.
  if (sized && overflow != "visible" && overflow != "auto") clip_rect(cr, {x, y, x + w, y + h}, false);
  Mat3 vp = Mat3::translate(x, y);
  ViewBox vb;
  // An unsized viewport ignores its viewBox, since scaling the box to a width or height of 0 would
  // collapse the content.
  const bool has_view_box = sized && read_view_box(node, &vb);
  if (has_view_box) vp = vp * view_box_matrix(w, h, vb, parseAspectRatio(node.attr("preserveAspectRatio")));
  if (!transform_canvas(cr, vp)) return;
  const double saved_w = ctx.viewport_width;
  const double saved_h = ctx.viewport_height;
  // Percentages below count in the inner coordinate system. With width 200 and viewBox "0 0 50 50"
  // the viewport width becomes 50, so a length of 50 % is 25 inner units, which the canvas scale
  // turns into 100 outer ones.
  ctx.viewport_width = has_view_box ? vb.width : w;
  ctx.viewport_height = has_view_box ? vb.height : h;
  drawGroup(ctx, node, style, world * vp, use_depth);
  // The context is shared with the siblings drawn next, so the outer viewport must be back before
  // returning.
  ctx.viewport_width = saved_w;
  ctx.viewport_height = saved_h;
}

// Routes by kind first and falls back to the lower-cased local name for elements without a case of
// their own. It expects `draw_element` to have applied the element's transform to both the canvas
// and `world`. The parent's style is passed on unresolved to text, image, use and nested svg,
// while shapes and groups receive the resolved one.
void dispatch(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& world, int use_depth) {
  if (is_shape_kind(node.kind)) {
    drawShape(ctx, node, resolve_style(parent_style, node), world);
    return;
  }
  switch (node.kind) {
    case ElementKind::svg:
      draw_nested_svg(ctx, node, parent_style, world, use_depth);
      return;
    case ElementKind::g: drawGroup(ctx, node, resolve_style(parent_style, node), world, use_depth); return;
    case ElementKind::text: drawText(ctx, node, parent_style, world); return;
    case ElementKind::image: drawImage(ctx, node, parent_style, world); return;
    case ElementKind::use: drawUse(ctx, node, parent_style, world, use_depth); return;
    case ElementKind::tspan:
    case ElementKind::meshgradient:
    case ElementKind::meshrow:
    case ElementKind::meshpatch: return;
    default: break;
  }
  const std::string name = ascii_lower(local_name(node.tag));
  if (name == "switch") {
    draw_switch(ctx, node, parent_style, world, use_depth);
  } else if (name == "text") {
    drawText(ctx, node, parent_style, world);
  } else if (name == "textpath" || name == "tref") {
    // Text on a path and text references are not drawn as elements of their own, only noted in the
    // counters.
    ctx.note("text-advanced");
  } else if (!contains(kSilentNames, name)) {
    // An unknown element that is not on the silent list is treated as a group, so graphics wrapped
    // in it still appear.
    drawGroup(ctx, node, resolve_style(parent_style, node), world, use_depth);
  }
}

// Numbers elements in document order and stores for each non-zero id the half-open range that its
// subtree covers. A group met at 0 with two shapes gets {0, 3}, the shapes {1, 2} and {2, 3}.
// Elements with id 0 use up a number but get no entry, so the numbers of the others do not depend
// on which elements have ids.
void number_paint_order(const Node& node, std::int32_t& counter, PaintOrderMap& map) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    const std::int32_t first = counter++;
    bool descend = child.kind == ElementKind::svg || child.kind == ElementKind::g;
    if (child.kind == ElementKind::unrecognised) {
      descend = !contains(kPaintOrderLeafNames, ascii_lower(local_name(child.tag)));
    }
    if (descend) number_paint_order(child, counter, map);
    // Written after the descent, when `counter` stands one past the last descendant.
    if (child.id != 0) map[child.id] = {first, counter};
  }
}

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// The elements below `node` whose namespace, by the declarations in
// `scope` and their own, is not SVG's; a prefix nothing declares is not
// SVG's either, and no declaration at all reads as SVG.
void collect_foreign(const Node& node, std::vector<std::pair<std::string_view, std::string_view>>& scope,
                     std::unordered_set<const Node*>& foreign) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    // `scope` works as a stack: the child's declarations are pushed on top, seen by its subtree,
    // and cut off again by the `resize` before the next sibling is read.
    const std::size_t declared = scope.size();
    for (const Attr& a : child.attrs) {
      const std::string_view name = a.qname;
      if (name == "xmlns") scope.emplace_back(std::string_view{}, a.value);
      // The length test demands at least one character after "xmlns:", so an empty prefix is not
      // mistaken for the default namespace.
      if (name.size() > 6 && name.substr(0, 6) == "xmlns:") scope.emplace_back(name.substr(6), a.value);
    }
    const std::string_view tag = child.tag;
    const std::size_t colon = tag.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : tag.substr(0, colon);
    // Searching from the end finds the innermost declaration first, which is the one that
    // overrides outer ones for the same prefix.
    const auto it = std::find_if(scope.rbegin(), scope.rend(), [&](const auto& d) { return d.first == prefix; });
    const bool svg = it == scope.rend() ? prefix.empty() : it->second == kSvgNamespace;
    if (svg) {
      collect_foreign(child, scope, foreign);
    } else {
      // Only the topmost element of a foreign subtree is recorded. The walk stops at it in
      // `draw_element`, so its descendants need no entries.
      foreign.insert(&child);
    }
    scope.resize(declared);
  }
}

}  // namespace

// A language list matches when one of its tags equals the reader's
// language, or begins with it followed by '-'; an empty list matches none.
bool language_matches(std::string_view list, std::string_view language) {
  // Both sides are trimmed and lower-cased. For the reader's "en", the tags "en" and "en-US" match
  // but "eng" does not, because the character after the shared part must be '-'.
  const std::string lang = trim_lower(language);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string tag = trim_lower(list.substr(start, comma - start));
    // The last tag sets `start` to one past the end of the list, which ends the loop; the
    // `continue` below relies on this having been done already.
    start = comma + 1;
    if (tag.empty() || lang.empty()) continue;
    if (tag == lang) return true;
    if (tag.size() > lang.size() && tag.compare(0, lang.size(), lang) == 0 && tag[lang.size()] == '-') return true;
    // The reader's "en-GB" also reads "en".
    if (lang.size() > tag.size() && lang.compare(0, tag.size(), tag) == 0 && lang[tag.size()] == '-') return true;
  }
  return false;
}

// `emplace` leaves an existing key alone, which is what makes the first element in document order
// win a duplicate id. The keys are views of the attribute values and live only as long as the
// nodes do.
void collect_ids(const Node& node, std::unordered_map<std::string_view, const Node*>& ids) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    const Attr* id = child.find_attr("id");
    if (id != nullptr && !id->value.empty()) ids.emplace(id->value, &child);
    collect_ids(child, ids);
  }
}

namespace {

// Uses an explicit stack instead of recursion, so the depth of the document does not add to the
// call stack of the drawing that asked for it.
void collect_parents(const Node& node, std::unordered_map<const Node*, const Node*>& parents) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* parent = stack.back();
    stack.pop_back();
    for (const Node& child : parent->children) {
      if (child.type != NodeType::element) continue;
      parents.emplace(&child, parent);
      stack.push_back(&child);
    }
  }
}

}  // namespace

// Returns the element ancestors from the outermost down to the direct parent. The parent table is
// built once per `FrameState`, on first need. The result is empty when there is no frame or
// document, or when the node is not in the table.
std::vector<const Node*> ancestors_of(Ctx& ctx, const Node& node) {
  std::vector<const Node*> chain;
  FrameState* frame = ctx.frame;
  if (frame == nullptr || frame->document == nullptr) return chain;
  if (!frame->parents_found) {
    collect_parents(*frame->document, frame->parents);
    frame->parents_found = true;
  }
  for (auto it = frame->parents.find(&node); it != frame->parents.end(); it = frame->parents.find(it->second)) {
    // The chain ends below the first parent that is not an element, such as a document node.
    if (it->second->type != NodeType::element) break;
    chain.push_back(it->second);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Computes the style a node has where it is written, not where a reference draws it: starting from
// the default style, it resolves each ancestor in turn from the outermost, so nearer ones
// override.
ComputedStyle style_in_place(Ctx& ctx, const Node& node) {
  ComputedStyle style;
  for (const Node* ancestor : ancestors_of(ctx, node)) style = resolve_style(style, *ancestor);
  return resolve_style(style, node);
}

// Only a list of exactly four numbers can disable drawing; a missing or malformed viewBox does
// not. The negated comparisons also catch NaN, which `<= 0` would let through.
bool view_box_disables(const Node& node) {
  const Attr* attr = node.find_attr("viewBox");
  if (attr == nullptr || !attr->has_value) return false;
  const std::vector<double> v = parseNumberList(attr->value);
  return v.size() == 4 && (!(v[2] > 0) || !(v[3] > 0));
}

// Strips only a leading '#': "#a" gives "a", while a reference with anything before the '#' comes
// back whole.
std::string href_id(const Node& element) {
  std::string ref = element.href();
  if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
  return ref;
}

bool has_local_name(const Node& node, std::string_view name) { return ascii_lower(local_name(node.tag)) == name; }

bool is_shape(const Node& node) { return is_shape_kind(node.kind); }

namespace {

// One coordinate of "transform-origin": a keyword, a percentage of the box
// side or a length from the box's corner.
double origin_coordinate(std::string_view token, bool horizontal, const Rect& box, double font_size) {
  // For a box from x 10 to 210, "left" gives 10, "center" 110 and "right" 210. A token that cannot
  // be read as a length counts as the centre.
  const double low = horizontal ? box.x0 : box.y0;
  const double side = horizontal ? box.x1 - box.x0 : box.y1 - box.y0;
  if (token == "left" || token == "top") return low;
  if (token == "center") return low + side / 2;
  if (token == "right" || token == "bottom") return low + side;
  double v = 0;
  const LengthFrame frame{side, side, font_size};
  return low + (read_length(token, horizontal ? LengthAxis::x : LengthAxis::y, frame, &v) ? v : side / 2);
}

}  // namespace

// Returns the node's transform with its "transform-origin" worked in. Without an origin, or with
// one that lands on (0, 0), the plain transform is returned. The context is needed only for the
// viewport size, which is the reference box by default.
Mat3 element_transform(const Ctx& ctx, const Node& node) {
  const Mat3 t = node.transform();
  // No origin can change an identity transform, so the property lookup and the measuring of bounds
  // are spared.
  if (t.is_identity()) return t;
  const std::optional<std::string> origin = property_of(node, "transform-origin");
  if (!origin) return t;
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < origin->size();) {
    while (i < origin->size() && is_ascii_space((*origin)[i])) ++i;
    std::size_t e = i;
    while (e < origin->size() && !is_ascii_space((*origin)[e])) ++e;
    if (e > i) tokens.push_back(ascii_lower(std::string_view(*origin).substr(i, e - i)));
    i = e;
  }
  if (tokens.empty()) return t;
  Rect box{0, 0, ctx.viewport_width, ctx.viewport_height};
  const std::string reference = trim_lower(property_of(node, "transform-box").value_or(""));
  if (reference == "fill-box" || reference == "stroke-box" || reference == "content-box" ||
      reference == "border-box") {
    Rect bounds;
    // Measured with an identity matrix because the origin lies in the node's own coordinates,
    // before its transform applies. If nothing measurable is found, the viewport box stays in use.
    subtreeBounds(node, Mat3{}, bounds);
    if (!bounds.empty()) box = bounds;
  }
  std::string first = tokens[0];
  std::string second = tokens.size() > 1 ? tokens[1] : "center";
  // Keywords may come in either order, so the pair is turned to horizontal first. "top left"
  // becomes left, top; a lone "top" has "center" as its partner and becomes center, top.
  if (first == "top" || first == "bottom" || second == "left" || second == "right") std::swap(first, second);
  const double ox = origin_coordinate(first, true, box, 16);
  const double oy = origin_coordinate(second, false, box, 16);
  if (ox == 0 && oy == 0) return t;
  // Moves the origin to zero, transforms, and moves back. With "right" in a 200 by 100 viewport
  // the fixed point is (200, 50).
  return Mat3::translate(ox, oy) * t * Mat3::translate(-ox, -oy);
}

// Unites the boxes of shapes and sized images into `acc`. `m` must already map the node's own
// coordinates to the wanted space: the node's transform is not applied here, only those of its
// descendants. Text and the targets of use elements add nothing.
void subtreeBounds(const Node& node, const Mat3& m, Rect& acc) {
  if (is_shape(node)) acc.unite(mapRect(path_bounds(shape_path(node)), m));
  // A picture's box, where its size is written.
  if (node.kind == ElementKind::image) {
    const double x = node.num_attr("x", 0), y = node.num_attr("y", 0);
    const double w = node.num_attr("width", 0), h = node.num_attr("height", 0);
    if (w > 0 && h > 0) acc.unite(mapRect({x, y, x + w, y + h}, m));
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) subtreeBounds(child, m * child.transform(), acc);
  }
}

// Like `subtreeBounds`, but also measures text and follows use elements. `budget` is shared by the
// whole walk and drops by one per element, which bounds fan-out through references; `depth` grows
// only when a use is followed, so a circular chain of uses ends after `kMaxUseDepth` steps.
void subtree_object_box(Ctx& ctx, const Node& node, const Mat3& m, Rect& acc, int& budget, int depth) {
  if (node.type != NodeType::element || depth > kMaxUseDepth || --budget < 0) return;
  if (node.kind == ElementKind::text || (node.kind == ElementKind::unrecognised && has_local_name(node, "text"))) {
    acc.unite(mapRect(text_object_box(ctx, node, style_in_place(ctx, node)), m));
    return;
  }
  if (node.kind == ElementKind::use) {
    const Node* target = ctx.lookup(href_id(node));
    if (target == nullptr || target == &node) return;
    const Mat3 placed = m * Mat3::translate(node.num_attr("x", 0), node.num_attr("y", 0));
    // For an svg or symbol target the placement alone is used; for other targets their own
    // transform is applied on top of it.
    const bool viewport = target->kind == ElementKind::svg || has_local_name(*target, "symbol");
    subtree_object_box(ctx, *target, viewport ? placed : placed * target->transform(), acc, budget, depth + 1);
    return;
  }
  if (is_shape(node) || node.kind == ElementKind::image) {
    Rect own;
    subtreeBounds(node, Mat3{}, own);
    acc.unite(mapRect(own, m));
    return;
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && !is_non_rendering(child)) {
      subtree_object_box(ctx, child, m * child.transform(), acc, budget, depth);
    }
  }
}

namespace {

void draw_element(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& parent_world,
                  int use_depth) {
  // Counts the element before any test, so skipped and hidden ones are included in `elements`.
  ++ctx.result->elements;
  if (ctx.depth >= kMaxDrawDepth) {
    ctx.note("reference-limit");
    return;
  }
  // Only content drawn through references uses up this allowance. The note is written exactly when
  // the count passes the limit, so thousands of further skipped draws do not add thousands of
  // notes.
  if (ctx.referenced && ++ctx.frame->referenced_draws > kMaxReferencedDraws) {
    if (ctx.frame->referenced_draws == kMaxReferencedDraws + 1) ctx.note("reference-limit");
    return;
  }
  if (hidden_by_display(node) || is_guides_layer(node) || is_non_rendering(node)) return;
  if (ctx.frame != nullptr && !ctx.frame->foreign.empty() && ctx.frame->foreign.count(&node) > 0) return;
  // Outside a switch too, an element for other readers' languages is not drawn.
  if (const Attr* lang = node.find_attr("systemLanguage"); lang != nullptr && !language_matches(lang->value, ctx.language)) {
    return;
  }
  if (ctx.windows != nullptr) {
    auto it = ctx.windows->find(node.id);
    // Skips a subtree whose range does not meet the window. For window 2 to 3, a shape at {1, 2}
    // is skipped, while its group at {0, 3} is walked because it may hold shape 2. Elements
    // without an entry are not skipped here.
    if (it != ctx.windows->end() && (ctx.window_lo >= it->second.end || it->second.first >= ctx.window_hi)) return;
  }
  bool isolation_suspended = false;
  const std::int32_t saved_mode = ctx.isolate_mode;
  if (ctx.isolate_ids != nullptr && ctx.isolate_mode != 0) {
    const bool listed = ctx.isolate_ids->count(node.id) > 0;
    if (ctx.isolate_mode == 1) {
      if (listed) return;
    } else if (listed) {
      // Once a listed element is reached, isolation is switched off for its whole subtree, so
      // children that are not listed themselves are drawn with it. Every exit after this point has
      // to restore the mode.
      ctx.isolate_mode = 0;
      // Unlisted groups fall through both branches and are walked on, since a listed element may
      // lie deeper inside them.
      isolation_suspended = true;
    } else if (is_drawing_kind(node)) {
      return;
    }
  }
  const Mat3 own = element_transform(ctx, node);
  cairo_t* cr = ctx.canvas;
  cairo_save(cr);
  // A subtree under a singular transform draws nothing.
  if (!transform_canvas(cr, own)) {
    cairo_restore(cr);
    if (isolation_suspended) ctx.isolate_mode = saved_mode;
    return;
  }
  // Only the outermost listed element sets the flag and clears it again. A listed element nested
  // inside another leaves it alone, otherwise the rest of the outer subtree would lose its
  // recolouring.
  const bool starts_recolor = !ctx.recoloring && ctx.recolor_ids != nullptr && ctx.recolor_ids->count(node.id) > 0;
  if (starts_recolor) ctx.recoloring = true;
  const Mat3 world = parent_world * own;
  BlendMode mode = BlendMode::src_over;
  const bool blended = !ctx.outline_mode && blendMode(node, &mode);
  // The layer opens after the transform and closes before `cairo_restore`, so it nests properly
  // inside the saved canvas state. Outline drawing ignores blend modes.
  if (blended) begin_layer(cr);
  ++ctx.depth;
  dispatch(ctx, node, parent_style, world, use_depth);
  --ctx.depth;
  if (blended) end_layer_blend(cr, mode);
  cairo_restore(cr);

  if (starts_recolor) ctx.recoloring = false;
  if (isolation_suspended) ctx.isolate_mode = saved_mode;
}

}  // namespace

void drawNode(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& parent_world, int use_depth) {
  if (node.type != NodeType::element) return;
  RenderResult* const outer = ctx.result;
  // Referenced content is not looked up in the culling: it belongs to the element that refers to
  // it and keeps the counters chosen for that one.
  if (ctx.culling != nullptr && !ctx.referenced) {
    switch (ctx.culling->walk(node, ctx.band)) {
      case BandCulling::Walk::skipped: return;
      case BandCulling::Walk::counted: ctx.result = ctx.counted; break;
      case BandCulling::Walk::uncounted: ctx.result = ctx.uncounted; break;
      case BandCulling::Walk::as_parent: break;
    }
  }
  draw_element(ctx, node, parent_style, parent_world, use_depth);
  // Puts back the parent's counters, since the siblings share this context.
  ctx.result = outer;
}

}  // namespace renderer

using namespace renderer;

// Depth-first search in document order; gives the first svg element, or null when there is none.
const Node* find_svg_root(const Node& node) {
  if (node.type == NodeType::element && node.kind == ElementKind::svg) return &node;
  for (const Node& child : node.children) {
    if (const Node* found = find_svg_root(child)) return found;
  }
  return nullptr;
}

SceneRenderer::SceneRenderer(Scene& s) : scene(&s) {}

SceneRenderer::~SceneRenderer() = default;

RenderResult SceneRenderer::render(cairo_t* canvas, const Rect& clip) {
  return render_subset(canvas, nullptr, 0, clip, nullptr, 0, 0);
}

// The root does not pass through `draw_element`, so its display, language and namespace are tested
// here. Failing one of them, or a null canvas, gives an empty result with nothing drawn. `ids` and
// `windows` may be null, which switches isolation or windowing off; both must outlive the call.
RenderResult SceneRenderer::render_subset(cairo_t* canvas, const std::unordered_set<std::uint64_t>* ids, int mode,
                                          const Rect& clip, const PaintOrderMap* windows, int lo, int hi) {
  if (canvas == nullptr || scene == nullptr) return RenderResult{};
  const Node* root = find_svg_root(scene->root);
  if (root == nullptr || hidden_by_display(*root)) return RenderResult{};
  if (const Attr* lang = root->find_attr("systemLanguage"); lang != nullptr && !language_matches(lang->value, language)) {
    return RenderResult{};
  }

  std::unordered_map<std::string_view, const Node*> id_index;
  collect_ids(scene->root, id_index);
  std::unordered_set<const Node*> foreign;
  std::vector<std::pair<std::string_view, std::string_view>> namespaces;
  collect_foreign(scene->root, namespaces, foreign);
  if (foreign.count(root) > 0) return RenderResult{};
  // The context keeps a pointer to this local, so it has to live until the last band is done.
  const platform::ReferenceScope scope = references();
  Ctx base;
  base.path_cache = &path_cache;
  base.texture_cache = &texture_cache;
  base.text_engine = &text_engine;
  base.references = &scope;
  base.vector_output = vector_output;
  // Held between 1 and 64: 0.5 and NaN become 1, and 100 becomes 64.
  base.vector_pixel_scale =
      std::isfinite(vector_pixel_scale) && vector_pixel_scale > 1 ? std::min(vector_pixel_scale, 64.0) : 1.0;
  base.outline_mode = outline_mode;
  base.outline_width = outline_width;
  base.screen_unit = std::isfinite(screen_unit) && screen_unit > 0 ? screen_unit : 1.0;
  base.gpu_mesh = gpu_mesh;
  base.quality = quality;
  base.language = language;
  base.isolate_ids = ids;
  base.isolate_mode = mode;
  base.windows = windows;
  base.window_lo = lo;
  base.window_hi = hi;
  if (!recolor_ids.empty() && recolor_fn) {
    base.recolor_ids = &recolor_ids;
    base.recolor_fn = &recolor_fn;
  }
  const std::vector<double> vb = parseNumberList(root->attr("viewBox"));
  if (vb.size() == 4) {
    base.viewport_width = vb[2];
    base.viewport_height = vb[3];
  } else {
    base.viewport_width = root->num_attr("width", 0);
    base.viewport_height = root->num_attr("height", 0);
  }

  // Has to follow the viewport assignment above, because the transform's origin is measured in
  // that viewport by default.
  const Mat3 root_transform = element_transform(base, *root);
  const ComputedStyle root_style = resolve_style(ComputedStyle{}, *root);
  // The root's own opacity, clip path, mask and filter apply to the drawing.
  const bool root_effects = !outline_mode && (opacityOf(*root) < 1 || effect_present(*root, "clip-path") ||
                                              effect_present(*root, "mask") || effect_present(*root, "filter"));
  // Band `band` of a frame drawn in bands (its first counts what no band
  // owns), or -1 for a frame drawn in one go.
  auto draw_on = [&](cairo_t* cr, std::mutex* cache_lock, const BandCulling* culling, int band) {
    RenderResult result;
    RenderResult uncounted;
    // The sets of active elements and the draw counter are written during the walk, so each call
    // gets a `FrameState` of its own and bands need no lock for them. The id and namespace tables
    // are copied in for the same reason.
    FrameState frame;
    frame.ids = id_index;
    frame.foreign = foreign;
    frame.document = &scene->root;
    Ctx ctx = base;
    ctx.canvas = cr;
    // What is counted into `uncounted` is dropped when the lambda returns, so adding up the bands
    // does not count the root's own work once per band.
    ctx.result = band <= 0 ? &result : &uncounted;
    ctx.culling = culling;
    ctx.band = band;
    ctx.counted = &result;
    ctx.uncounted = &uncounted;
    ctx.frame = &frame;
    ctx.cache_lock = cache_lock;
    cairo_save(cr);
    cairo_set_antialias(cr, quality == 0 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    if (!clip.empty()) clip_rect(cr, clip, false);
    if (!transform_canvas(cr, root_transform)) {
      cairo_restore(cr);
      return result;
    }
    if (root_effects) {
      drawGroup(ctx, *root, root_style, root_transform, 0);
    } else {
      for (const Node& child : root->children) {
        if (child.type == NodeType::element) drawNode(ctx, child, root_style, root_transform, 0);
      }
    }
    cairo_restore(cr);
    return result;
  };

  // A large image target is drawn in row bands at once, each band under its
  // own clip walking what reaches its rows; the recolour function is the
  // caller's and is only ever called from one thread. Outlines are drawn at
  // a width in device pixels the measuring does not know.
  std::vector<Band> bands;
  if (base.recolor_fn == nullptr && plan_bands(canvas, &bands)) {
    std::optional<BandCulling> culling;
    if (!outline_mode) {
      // The culling measures with a frame of its own: the id index is the frame's.
      FrameState measure_frame;
      measure_frame.ids = id_index;
      measure_frame.document = &scene->root;
      Ctx measure = base;
      RenderResult ignored;
      measure.frame = &measure_frame;
      measure.result = &ignored;
      culling.emplace(measure, *root, root_style, root_transform, bands);
      // Filters reaching a band's height or more would be run over most of
      // the picture by every band: one pass runs them once, their kernels
      // spreading over the workers themselves.
      const double band_rows = static_cast<double>(bands.back().y1 - bands.front().y0) / bands.size();
      // The height compared is the average over the bands: four bands over 1000 rows give 250, so
      // a filter reach of 250 or more leads to a single pass with all counters in one result.
      if (culling->filter_reach() >= band_rows) return draw_on(canvas, nullptr, nullptr, -1);
    }
    // Each band writes only to its own slot, so the results need no lock; the mutex covers just
    // the shared caches.
    std::vector<RenderResult> results(bands.size());
    std::mutex cache_lock;
    cairo_surface_t* target = cairo_get_target(canvas);
    // The bands draw through contexts of their own, so pending work on the target is finished
    // first, and cairo is told afterwards that the surface has changed.
    cairo_surface_flush(target);
    platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int end) {
      for (int i = first; i < end; ++i) {
        cairo_t* cr = bands[static_cast<std::size_t>(i)].begin(target);
        results[static_cast<std::size_t>(i)] = draw_on(cr, &cache_lock, culling ? &*culling : nullptr, i);
        bands[static_cast<std::size_t>(i)].end(cr);
      }
    });
    cairo_surface_mark_dirty(target);
    // Without culling, band 0 has counted the whole tree by itself and the other bands went to
    // `uncounted`, so adding the parts is not needed.
    if (!culling) return results.front();  // every band walked the whole tree
    RenderResult total;
    for (const RenderResult& part : results) total += part;
    return total;
  }
  return draw_on(canvas, nullptr, nullptr, -1);
}

// Forgets both the outline and the picture of the element, unlike `drop_outlines`, which keeps the
// picture.
void SceneRenderer::invalidate(std::uint64_t id) {
  path_cache.erase(id);
  texture_cache.erase(id);
}

// An empty id set or an empty function turns the preview off and clears both members, so they are
// either both set or both empty. The ids are copied, so the caller's set may go away. While a
// preview is set, frames are drawn without bands.
void SceneRenderer::set_recolor_preview(const std::unordered_set<std::uint64_t>& ids, RecolorFn fn) {
  if (ids.empty() || !fn) {
    recolor_ids.clear();
    recolor_fn = nullptr;
    return;
  }
  recolor_ids = ids;
  recolor_fn = std::move(fn);
}

// Drops each cached picture whose reference is not a data URI and returns how many went. A data
// URI carries its bytes in the reference itself, so its picture cannot change behind the cache's
// back. The scheme is compared without regard to case.
int SceneRenderer::may_be_stale() {
  int removed = 0;
  for (auto it = texture_cache.begin(); it != texture_cache.end();) {
    const std::string& href = it->second.href;
    if (href.size() < 5 || ascii_lower(href.substr(0, 5)) != "data:") {
      it = texture_cache.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int SceneRenderer::release_gpu() { return 0; }

// Estimates memory at four bytes per pixel: one picture of 1024 by 1024 reports 4MB. Entries
// without an image are left out, and the text is empty when none has one. The "last" size is that
// of whichever entry the unordered map yields last.
std::string SceneRenderer::texture_stats_log() const {
  int images = 0;
  double bytes = 0;
  int last_w = 0;
  int last_h = 0;
  for (const auto& [id, entry] : texture_cache) {
    if (!entry.image) continue;
    ++images;
    last_w = cairo_image_surface_get_width(entry.image.get());
    last_h = cairo_image_surface_get_height(entry.image.get());
    bytes += static_cast<double>(last_w) * last_h * 4;
  }
  if (images == 0) return {};
  return "images=" + std::to_string(images) + " textured=0 ~" +
         std::to_string(static_cast<long long>(std::llround(bytes / 1048576.0))) + "MB last=" +
         std::to_string(last_w) + "x" + std::to_string(last_h);
}

// Without a bound the scope is that of a document in `base_dir`; with one it is a confined scope
// that carries the bound. Rendering and priming both take their scope from here, so they resolve
// references alike.
platform::ReferenceScope SceneRenderer::references() const {
  if (!reference_bound) return platform::ReferenceScope::document(base_dir);
  platform::ReferenceScope scope = platform::ReferenceScope::confined(base_dir);
  scope.bound = *reference_bound;
  return scope;
}

// Brings the picture cache in line with the scene's image elements: loads those that are new or
// whose reference has changed, then drops entries whose element is gone. It takes no lock, so it
// must not run during a render.
void SceneRenderer::prime_image_textures() {
  const platform::ReferenceScope scope = references();
  std::unordered_set<std::uint64_t> present;
  std::vector<const Node*> stack{&scene->root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element && node->kind == ElementKind::image && node->id != 0) {
      present.insert(node->id);
      const std::string href = node->href();
      auto it = texture_cache.find(node->id);
      if (it == texture_cache.end() || it->second.href != href) {
        // The entry is stored whatever the load gives, so the same reference is not loaded again
        // on the next call.
        texture_cache[node->id] = {href, loadImage(href, scope)};
      }
    }
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      if (child->type == NodeType::element) stack.push_back(&*child);
    }
  }
  // By now each present id has an entry, so a larger cache means that at least one entry has lost
  // its element; equal sizes spare the sweep.
  if (texture_cache.size() > present.size()) {
    for (auto it = texture_cache.begin(); it != texture_cache.end();) {
      it = present.count(it->first) ? std::next(it) : texture_cache.erase(it);
    }
  }
}

// The root itself gets no number; its children start at 0. These ranges are what the `lo` and `hi`
// of `render_subset` are compared with.
PaintOrderMap SceneRenderer::paint_order() const {
  PaintOrderMap map;
  const Node* root = scene ? find_svg_root(scene->root) : nullptr;
  if (root == nullptr) return map;
  std::int32_t counter = 0;
  number_paint_order(*root, counter, map);
  return map;
}

void SceneRenderer::drop_outlines(const IdSet& ids) {
  for (std::uint64_t id : ids) path_cache.erase(id);
}

// Drops outlines only, whatever the change was. Pictures are left to `prime_image_textures`, which
// compares their references.
void SceneRenderer::changed(const ChangeSet&, ChangeReason, const IdSet& ids) { drop_outlines(ids); }

}  // namespace svgscene
