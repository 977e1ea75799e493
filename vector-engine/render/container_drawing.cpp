// Containers: groups with their effects and knockout, use elements and the
// viewports of symbols and nested svg elements, clip paths and masks.

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/luminance_mask.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

// Clip geometry follows use references at most this deep and gathers at most
// this many shapes.
constexpr int kMaxClipDepth = 32;
constexpr int kMaxClipShapes = 100000;

// The second attribute is read when the first is blank or absent, so a first value of "0" switches
// knockout off even if the second says "1". Text other than "1", "true" or "on", in any case,
// means no.
bool knockout_requested(const Node& element) {
  std::string v = trim_lower(element.attr("data-wexo-knockout"));
  if (v.empty()) v = trim_lower(element.attr("data-knockout"));
  return v == "1" || v == "true" || v == "on";
}

// Isolation is read from the "style" text alone, so an attribute named isolation has no effect.
bool isolation_requested(const Node& element) {
  return trim_lower(style_property_of(element, "isolation").value_or("")) == "isolate";
}

int element_child_count(const Node& element) {
  int n = 0;
  for (const Node& child : element.children) n += child.type == NodeType::element;
  return n;
}

// The object box of a container's content in its own coordinates, computed
// once and only when an effect needs it.
class LazyBox {
 public:
  // `m` takes the node's own coordinates to those the box is wanted in: drawGroup passes the
  // identity, drawUse the transform of a plain target. The context and node are held by reference
  // and must outlive this object, as must callers of the reference that get() returns.
  LazyBox(Ctx& ctx, const Node& node, const Mat3& m) : ctx_(ctx), node_(node), m_(m) {}
  const Rect& get() {
    if (!done_) {
      int budget = kObjectBoxBudget;
      if (is_shape(node_) || node_.kind == ElementKind::image || node_.kind == ElementKind::text ||
          node_.kind == ElementKind::use) {
        // These kinds are content themselves, which happens when a use element shows one directly,
        // so the node is measured whole instead of through its children.
        subtree_object_box(ctx_, node_, m_, box_, budget);
      } else {
        for (const Node& child : node_.children) {
          // The child's transform is multiplied in here because the box is kept in the container's
          // coordinates, not the child's.
          if (child.type == NodeType::element) subtree_object_box(ctx_, child, m_ * child.transform(), box_, budget);
        }
      }
      // Set even when nothing was found, so an empty container is not walked again by the next
      // effect that asks for its box.
      done_ = true;
    }
    return box_;
  }

 private:
  Ctx& ctx_;
  const Node& node_;
  Mat3 m_;
  Rect box_;
  bool done_ = false;
};

// The effects that a group (and a use element) applies around its content:
// the filter works on the content itself, then the clip path, mask and
// opacity on what it gives.
class ContainerEffects {
 public:
  // The constructor opens the effects from the outside in: clip, opacity layer, mask, filter. What
  // is drawn while the object lives lands in the innermost one. The box is asked for inside the
  // conditions, so a group without a clip path, mask or filter does not pay for measuring it.
  ContainerEffects(Ctx& ctx, const Node& element, LazyBox& box) : ctx_(ctx) {
    if (effect_present(element, "clip-path")) clipped_ = apply_element_clip(ctx, element, box.get());
    // In the erasing pass of a knockout the opacity counts as 1, since a half transparent group
    // must still remove all that lies beneath it. No layer is opened then.
    op_ = ctx.in_knockout ? 1 : opacityOf(element);
    if (!ctx.outline_mode && op_ < 1) {
      begin_layer(ctx.canvas);
      layered_ = true;
      ++ctx.result->layers;
    }
    if (!ctx.outline_mode && effect_present(element, "mask")) mask_ = beginMask(ctx, element, box.get());
    // The filter opens last and so sits innermost: the mask and opacity act on its result.
    if (!ctx.outline_mode && effect_present(element, "filter")) filtered_ = applyFilter(ctx, element, box.get());
  }
  // Closes in the reverse of the constructor's order. Each layer or group must be popped from the
  // canvas before the one around it, and the clip's saved state is restored last, so that the
  // finished layers are still painted through the clip.
  ~ContainerEffects() {
    if (filtered_) end_filter(ctx_);
    endMask(ctx_, mask_);
    // The opacity is rounded to a step of 1/255: 0.5 gives 127.5, rounded to 128, and the layer is
    // painted at 128/255, about 0.502.
    if (layered_) end_layer_alpha(ctx_.canvas, std::round(op_ * 255) / 255);
    if (clipped_) cairo_restore(ctx_.canvas);
  }
  // A copy would close the same layers a second time.
  ContainerEffects(const ContainerEffects&) = delete;
  ContainerEffects& operator=(const ContainerEffects&) = delete;

 private:
  Ctx& ctx_;
  bool filtered_ = false;
  bool clipped_ = false;
  bool layered_ = false;
  double op_ = 1;
  MaskState mask_;
};

// `children`, when not null, replaces the element's own child list and is drawn in its order,
// without the test for element nodes. With `knockout` the caller must already have opened a layer
// for the group, because the erasing below works on whatever the canvas holds.
void draw_children(Ctx& ctx, const Node& element, const std::vector<const Node*>* children, const ComputedStyle& style,
                   const Mat3& world, int use_depth, bool knockout) {
  auto draw = [&](const Node& child) {
    if (!knockout) {
      drawNode(ctx, child, style, world, use_depth);
      return;
    }
    // Erase what the child covers at full strength, then add the child: it
    // replaces the earlier children beneath it instead of blending with them.
    cairo_t* cr = ctx.canvas;
    begin_layer(cr);
    const bool was = ctx.in_knockout;
    // The flag makes containers drop their opacity in this pass and keeps nested groups from
    // starting a knockout of their own. With two nested knockout groups a grandchild is thus drawn
    // three times, once here and twice in the pass below, instead of four.
    ctx.in_knockout = true;
    drawNode(ctx, child, style, world, use_depth);
    // Put back before the second pass, which needs the child's real opacity.
    ctx.in_knockout = was;
    end_layer_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    begin_layer(cr);
    drawNode(ctx, child, style, world, use_depth);
    // Adding closes antialiased edges exactly. Where the child covers a quarter of an opaque
    // pixel, the erase leaves 0.75 and the add brings it back to 1; painting over would give 0.25
    // + 0.75 * 0.75 = 0.8125 and show a seam.
    end_layer_operator(cr, CAIRO_OPERATOR_ADD);
    ctx.result->layers += 2;
  };
  if (children != nullptr) {
    for (const Node* child : *children) draw(*child);
    return;
  }
  for (const Node& child : element.children) {
    if (child.type == NodeType::element) draw(child);
  }
}

// Marks an element as being drawn for as long as the object lives; an element
// already marked stays so until its outer mark ends.
class DrawingMark {
 public:
  DrawingMark(Ctx& ctx, const Node& element) : ctx_(ctx), element_(&element) {
    // drawUse marks its target and drawGroup marks the same element again when that target is a
    // group. The inner insert then reports false, so the inner object leaves the mark in place for
    // the outer one to remove.
    marked_ = ctx.frame->drawing.insert(element_).second;
  }
  ~DrawingMark() {
    if (marked_) ctx_.frame->drawing.erase(element_);
  }
  DrawingMark(const DrawingMark&) = delete;
  DrawingMark& operator=(const DrawingMark&) = delete;

 private:
  Ctx& ctx_;
  const Node* element_;
  bool marked_ = false;
};

// Gathers the children of one clipPath as a single path on the canvas, which the caller then clips
// with. `shapes` counts the children accepted, even those whose outline turns out empty; zero
// tells the caller that there is nothing to clip by. `active` holds the clipPath elements and use
// targets being worked on, and stops references that lead back to them.
struct ClipBuilder {
  Ctx& ctx;
  bool evenodd = false;
  int shapes = 0;
  std::unordered_set<const Node*> active;

  // Lays the outline on the canvas's current path under `m`. The outline is taken with the initial
  // style.
  void append_shape(const Node& node, const Mat3& m) {
    const std::string rule = trim_lower(property_of(node, "clip-rule").value_or(""));
    if (rule == "evenodd") evenodd = true;
    ShapeOutline scratch;
    const ShapeOutline& outline = outline_of(ctx, node, ComputedStyle{}, scratch);
    if (outline.path.data.empty()) return;
    cairo_t* cr = ctx.canvas;
    // Save and restore keep `m` from reaching the next shape. Cairo does not count the current
    // path as part of the saved state, so the points appended in between survive the restore,
    // already transformed.
    cairo_save(cr);
    // A shape under a singular transform adds nothing.
    if (transform_canvas(cr, m)) {
      const cairo_path_t view = outline.path.view();
      cairo_append_path(cr, &view);
    }
    cairo_restore(cr);
  }

  // Only shapes, text and use elements that show one of them count, and
  // only while displayed and visible.
  void add_child(const Node& child, const Mat3& m, int depth) {
    if (child.type != NodeType::element || depth > kMaxClipDepth || shapes >= kMaxClipShapes) return;
    if (!shown(child)) return;
    // `m` is the placement of the parent, so the child's transform goes on the right and acts
    // first.
    const Mat3 placed = m * element_transform(ctx, child);
    if (child.kind == ElementKind::use) {
      const Node* target = ctx.lookup(href_id(child));
      if (target == nullptr || active.count(target) > 0 || !shown(*target)) return;
      if (!is_shape(*target) && target->kind != ElementKind::text) return;
      active.insert(target);
      // The offset lies inside the use element's transform: with scale(2) and x="5" the target's
      // origin lands at 10. The target's own transform is added by the nested call.
      add_child(*target, placed * Mat3::translate(child.num_attr("x", 0), child.num_attr("y", 0)), depth + 1);
      active.erase(target);
      return;
    }
    if (is_shape(child)) {
      // Counted before the outline is known, so a shape that adds no geometry still leads to a
      // clip, through an empty path.
      ++shapes;
      const Node* own_clip = clip_of(child);
      if (own_clip == nullptr) {
        append_shape(child, placed);
      } else {
        append_clipped_shape(child, placed, *own_clip);
      }
    } else if (child.kind == ElementKind::text) {
      if (append_text(child, placed)) {
        ++shapes;
      } else {
        // Text without usable outlines is not counted. If it was the one child, the count stays
        // zero and the clip path hides everything.
        ctx.note("text");
      }
    }
  }

  // Text clips by its glyph outlines.
  bool append_text(const Node& text, const Mat3& m) {
    // Returns false when there is no document to lay the text out from, when `m` is singular or
    // when no outline pieces come back; nothing has been added to the path in these cases.
    if (ctx.frame == nullptr || ctx.frame->document == nullptr || !invertible(m)) return false;
    const std::vector<OutlinePiece> pieces = text_outline_pieces(*ctx.frame->document, text);
    if (pieces.empty()) return false;
    for (const OutlinePiece& piece : pieces) append_cairo_path(ctx.canvas, transform_path(parse_path_data(piece.d), m));
    return true;
  }

  // The clipPath element a clip path's child names with its own "clip-path".
  const Node* clip_of(const Node& child) const {
    // Null when there is nothing to follow: no value, a reference to something other than a
    // clipPath, or a clipPath already in `active`. The child is then added unclipped.
    if (!effect_present(child, "clip-path")) return nullptr;
    const Node* clip = ctx.lookup(parsePaint(property_of(child, "clip-path").value_or("")).ref);
    return clip != nullptr && clip->kind == ElementKind::clip_path && active.count(clip) == 0 ? clip : nullptr;
  }

  // The shapes of a clipPath element as one outline in the user space of the
  // element it clips, whose box is `box`.
  PathData region_of(const Node& clip, const Rect& box) {
    // Starts as the identity, for a clip path in user space units. In box units it maps 0..1 onto
    // the box: with a box from (10, 20) to (60, 40), the point (0.5, 0.5) becomes (35, 30). A side
    // of zero length is scaled by 1, which keeps the matrix invertible.
    Mat3 units;
    if (trim_lower(clip.attr("clipPathUnits")) == "objectboundingbox") {
      const double w = box.x1 - box.x0;
      const double h = box.y1 - box.y0;
      units = Mat3::translate(box.x0, box.y0) * Mat3::scale(w > 0 ? w : 1, h > 0 ? h : 1);
    }
    PathData region;
    const LengthFrame frame = length_frame(ctx, ComputedStyle{});
    for (const Node& child : clip.children) {
      if (child.type != NodeType::element || !shown(child)) continue;
      Mat3 m = units * element_transform(ctx, child);
      const Node* shape = &child;
      if (child.kind == ElementKind::use) {
        shape = ctx.lookup(href_id(child));
        if (shape == nullptr || !shown(*shape)) continue;
        m = m * Mat3::translate(child.num_attr("x", 0), child.num_attr("y", 0)) * element_transform(ctx, *shape);
      }
      if (!is_shape(*shape) || !invertible(m)) continue;
      const PathData part = transform_path(shape_path(*shape, frame), m);
      // The parts are joined end to end in one outline, not united; overlaps are left to the
      // intersection that uses it.
      region.segments.insert(region.segments.end(), part.segments.begin(), part.segments.end());
    }
    return region;
  }

  // A child with a clip path of its own adds only what that clip path keeps.
  void append_clipped_shape(const Node& node, const Mat3& m, const Node& clip) {
    // The intersection is computed on paths, not by clipping the canvas: a canvas clip would
    // narrow the whole clip path, while this one concerns a single child.
    if (!invertible(m)) return;
    const PathData shape = shape_path(node, length_frame(ctx, ComputedStyle{}));
    if (shape.segments.empty()) return;
    active.insert(&clip);
    // The bounds are taken before `m` is applied because the region is built in the shape's own
    // user space. Both outlines are then moved by the same `m` and meet in the coordinates of the
    // outer clip path.
    const PathData region = region_of(clip, path_bounds(shape));
    active.erase(&clip);
    const bool evenodd = trim_lower(property_of(node, "clip-rule").value_or("")) == "evenodd";
    const PathData kept = path_boolean(transform_path(shape, m), transform_path(region, m),
                                       static_cast<int>(BooleanOp::intersect), evenodd, false);
    if (!kept.segments.empty()) append_cairo_path(ctx.canvas, kept);
  }

  // A missing declaration counts as displayed and visible.
  static bool shown(const Node& node) {
    const std::string display = trim_lower(property_of(node, "display").value_or(""));
    const std::string visibility = trim_lower(property_of(node, "visibility").value_or(""));
    return display != "none" && visibility != "hidden" && visibility != "collapse";
  }
};

}  // namespace

// Tells that a value other than "none" is written, not that its reference leads anywhere; the
// callers look that up themselves.
bool effect_present(const Node& element, std::string_view name) {
  const std::string v = trim(property_of(element, name).value_or(""));
  return !v.empty() && ascii_lower(v) != "none";
}


// Maps the content of a nested svg element to its parent's coordinates. With x="10", y="20",
// width="200", height="100" and a view box of 0 0 100 50, the scale is 2 and the point (5, 5) goes
// to (20, 30). Without a positive size or a readable view box, only the offset remains.
Mat3 viewportMatrix(const Node& svg) {
  const Mat3 t = Mat3::translate(svg.num_attr("x", 0), svg.num_attr("y", 0));
  const double w = svg.num_attr("width", 0);
  const double h = svg.num_attr("height", 0);
  ViewBox vb;
  if (!(w > 0) || !(h > 0) || !read_view_box(svg, &vb)) return t;
  return t * view_box_matrix(w, h, vb, parseAspectRatio(svg.attr("preserveAspectRatio")));
}

// Draws the element's children, or the given list in their place, between the opening and closing
// of its effects. The inner block ends the effects before the group is counted.
void drawGroup(Ctx& ctx, const Node& element, const ComputedStyle& style, const Mat3& world, int use_depth,
               const std::vector<const Node*>* children) {
  const DrawingMark mark(ctx, element);
  LazyBox box(ctx, element, Mat3{});
  {
    ContainerEffects effects(ctx, element, box);
    const int count = children ? static_cast<int>(children->size()) : element_child_count(element);
    // With fewer than two children there is nothing in the group to knock out, so the double
    // drawing is spared.
    const bool knockout =
        !ctx.outline_mode && !ctx.vector_output && !ctx.in_knockout && count >= 2 && knockout_requested(element);
    // An isolated group blends its children with each other only.
    const bool isolated = !ctx.outline_mode && !knockout && isolation_requested(element);
    if (isolated) begin_layer(ctx.canvas);
    if (knockout) {
      // The children's erasing must stay within the group. Without this layer it would also cut
      // holes in whatever was painted behind the group.
      begin_layer(ctx.canvas);
      ++ctx.result->layers;
    }
    draw_children(ctx, element, children, style, world, use_depth, knockout);
    // Knockout and isolation exclude each other, so at most one layer was opened above and one is
    // closed here.
    if (knockout || isolated) end_layer_alpha(ctx.canvas, 1);
  }
  ++ctx.result->groups;
}

// Draws the referenced element in the place of the use element. A viewport target has its children
// drawn here, after the size and view box are worked out; other targets go through drawNode. The
// early returns come before the canvas is saved, so they leave nothing to undo.
void drawUse(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& parent_world,
             int use_depth) {
  if (use_depth >= kMaxUseDepth) return;
  WholeContent whole(ctx);
  const Node* target = ctx.lookup(href_id(element));
  if (target == nullptr) {
    ctx.note("use-unresolved");
    return;
  }
  // A target that is drawing already holds this use: drawing it again would
  // repeat it until the depth limit, multiplying at every level.
  if (target == &element || ctx.frame->drawing.count(target) > 0) {
    ctx.note("use-recursive");
    return;
  }
  const DrawingMark use_mark(ctx, element);
  // Made after the recursion test, which would otherwise find this very mark. Both marks last
  // until the function returns, so a use further down that names either element is turned away.
  const DrawingMark target_mark(ctx, *target);
  ComputedStyle style = resolve_style(parent_style, element);
  // Context paints inside the shown content stand for this use element's own fill and stroke.
  set_context_paint(style, style);
  const double x = length_attr(element, "x", LengthAxis::x, length_frame(ctx, style), 0);
  const double y = length_attr(element, "y", LengthAxis::y, length_frame(ctx, style), 0);
  // `world` follows the matrix that the canvas gets below; the two must be changed together, here
  // and at the view box.
  Mat3 world = parent_world * Mat3::translate(x, y);
  cairo_t* cr = ctx.canvas;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  const bool viewport = target->kind == ElementKind::svg || has_local_name(*target, "symbol");
  // The use element's own clip path, opacity and mask apply to what it
  // shows, as for a group holding the target; a viewport target's own
  // transform does not count.
  LazyBox box(ctx, *target, viewport ? Mat3{} : target->transform());
  {
    // The block closes the effects before the canvas is restored. Their layers sit inside the
    // saved state and have to be popped first.
    ContainerEffects effects(ctx, element, box);
    if (viewport) {
      // The viewport's size: the use element's, else the target's, else
      // the whole of the viewport they sit in.
      const LengthFrame frame = length_frame(ctx, style);
      double w = length_attr(element, "width", LengthAxis::x, frame, 0);
      double h = length_attr(element, "height", LengthAxis::y, frame, 0);
      // A width that is missing, zero or negative falls through to the target's, and from there to
      // the surrounding viewport when the target has none. Width and height fall back separately.
      if (!(w > 0)) w = length_attr(*target, "width", LengthAxis::x, frame, ctx.viewport_width);
      if (!(h > 0)) h = length_attr(*target, "height", LengthAxis::y, frame, ctx.viewport_height);
      const std::string overflow = trim_lower(property_of(*target, "overflow").value_or(""));
      // Without any size (none given, none around) the content is drawn as
      // it is, unclipped.
      const bool sized = w > 0 && h > 0;
      bool shown = !view_box_disables(*target);
      // Clipped before the view box transform, because w and h are in the use element's units.
      // With w = 100 and a view box 10 wide, the same rectangle set after the transform would
      // reach ten times too far.
      if (sized && shown && overflow != "visible" && overflow != "auto") clip_rect(cr, {0, 0, w, h}, false);
      ViewBox vb;
      if (sized && shown && read_view_box(*target, &vb)) {
        const Mat3 m = view_box_matrix(w, h, vb, parseAspectRatio(target->attr("preserveAspectRatio")));
        // A view box matrix that the canvas cannot take leaves the content undrawn.
        shown = transform_canvas(cr, m);
        world = world * m;
      }
      const ComputedStyle target_style = resolve_style(style, *target);
      // The target itself is not passed to drawNode in this branch, so its opacity is applied
      // here, inside that of the use element.
      const double op = ctx.in_knockout ? 1 : opacityOf(*target);
      if (shown && op < 1) {
        begin_layer(cr);
        ++ctx.result->layers;
      }
      const double saved_w = ctx.viewport_width;
      const double saved_h = ctx.viewport_height;
      // Percentages in the content refer to the view box when there is one: for a view box 10
      // wide, a user space mask of width 120% is 12 units wide. The old size is put back after the
      // children, since the context is shared with what is drawn next.
      ctx.viewport_width = sized && read_view_box(*target, &vb) ? vb.width : std::max(w, 0.0);
      ctx.viewport_height = sized && read_view_box(*target, &vb) ? vb.height : std::max(h, 0.0);
      for (const Node& child : target->children) {
        if (shown && child.type == NodeType::element) drawNode(ctx, child, target_style, world, use_depth + 1);
      }
      ctx.viewport_width = saved_w;
      ctx.viewport_height = saved_h;
      if (shown && op < 1) end_layer_alpha(cr, std::round(op * 255) / 255);
    } else {
      // The target's own transform is left to drawNode; above it was needed just for measuring the
      // box.
      drawNode(ctx, *target, style, world, use_depth + 1);
    }
  }
  cairo_restore(cr);
  ++ctx.result->uses;
}

// Narrows the canvas's clip to the shapes of `clip_path`. Cairo can shrink a clip but not widen it
// again, so the caller has to save the canvas before and restore it afterwards.
void applyClipPath(Ctx& ctx, const Node& clip_path, const Rect& object_box) {
  Mat3 units;
  if (trim_lower(clip_path.attr("clipPathUnits")) == "objectboundingbox" && !object_box.empty()) {
    const double w = object_box.x1 - object_box.x0;
    const double h = object_box.y1 - object_box.y0;
    units = Mat3::translate(object_box.x0, object_box.y0) * Mat3::scale(w > 0 ? w : 1, h > 0 ? h : 1);
  }
  cairo_t* cr = ctx.canvas;
  // The clip path's own clip path narrows it further.
  if (effect_present(clip_path, "clip-path") && ctx.frame->active_clips.insert(&clip_path).second) {
    const Node* outer = ctx.lookup(parsePaint(property_of(clip_path, "clip-path").value_or("")).ref);
    if (outer != nullptr && outer->kind == ElementKind::clip_path) applyClipPath(ctx, *outer, object_box);
    ctx.frame->active_clips.erase(&clip_path);
  }
  cairo_new_path(cr);
  ClipBuilder builder{ctx, false, 0, {}};
  // A child that names this same clip path is thereby added unclipped instead of being followed
  // round again.
  builder.active.insert(&clip_path);
  for (const Node& child : clip_path.children) builder.add_child(child, units, 0);
  if (builder.shapes == 0) {
    // A clip path without shapes clips everything away.
    cairo_new_path(cr);
    cairo_clip(cr);
    return;
  }
  cairo_set_fill_rule(cr, builder.evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  clip_path_smooth(cr);
}

// Starts catching what is drawn next in a group, to be masked by endMask. When the returned state
// has a null mask, nothing was opened on the canvas and endMask does nothing, so callers can pair
// the two without a test.
MaskState beginMask(Ctx& ctx, const Node& element, const Rect& object_box) {
  MaskState state;
  const std::string value = trim(property_of(element, "mask").value_or(""));
  if (value.empty() || ascii_lower(value) == "none") return state;
  const Node* mask = ctx.lookup(parsePaint(value).ref);
  if (mask == nullptr || !has_local_name(*mask, "mask")) {
    ctx.note("mask-unresolved");
    return state;
  }
  if (ctx.frame->active_masks.count(mask) > 0) {
    ctx.note("mask-recursive");
    return state;
  }
  const bool user_space = trim_lower(mask->attr("maskUnits")) == "userspaceonuse";
  struct Dim {
    std::string_view name;
    double fallback_percent;
    double viewport;
  };
  const Dim dims[4] = {{"x", -10, ctx.viewport_width},
                       {"y", -10, ctx.viewport_height},
                       {"width", 120, ctx.viewport_width},
                       {"height", 120, ctx.viewport_height}};
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const Attr* attr = mask->find_attr(dims[i].name);
    const std::string text = attr && attr->has_value ? trim(attr->value) : std::string();
    double n = 0;
    const bool present = attr != nullptr && attr->has_value && !text.empty();
    const bool percent = present && text.back() == '%';
    if (present) n = parseNumber(text, 0);
    if (present && !percent) {
      v[i] = n;
    } else {
      // In box units, "0.25" and "25%" both give 0.25. A missing attribute takes its fallback: for
      // a box from x = 100 to 300, -10% and 120% make a region from 80 to 320. In user space the
      // fraction is of the viewport instead, so a width of 400 gives -40 to 440.
      const double fraction = (present ? n : dims[i].fallback_percent) / 100;
      v[i] = user_space ? fraction * dims[i].viewport : fraction;
    }
  }
  Rect region;
  if (user_space) {
    region = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
  } else {
    const double w = object_box.empty() ? 0 : object_box.x1 - object_box.x0;
    const double h = object_box.empty() ? 0 : object_box.y1 - object_box.y0;
    const double left = object_box.empty() ? 0 : object_box.x0;
    const double top = object_box.empty() ? 0 : object_box.y0;
    region = {left + v[0] * w, top + v[1] * h, left + v[0] * w + v[2] * w, top + v[1] * h + v[3] * h};
  }
  if (!(region.x1 > region.x0) || !(region.y1 > region.y0)) return state;
  state.mask = mask;
  state.region = region;
  state.object_box = object_box;
  // The mask stays in the set until endMask has drawn its content, so an element in that content
  // that names the same mask is drawn without it.
  ctx.frame->active_masks.insert(mask);
  cairo_t* cr = ctx.canvas;
  cairo_save(cr);
  // The clip set here also tells endMask, through the device clip box, how large an area its
  // raster has to cover.
  clip_rect(cr, region, true);
  cairo_push_group(cr);
  return state;
}

namespace {

// Draws the mask element's children on `mcr`, whose matrix is the masked
// element's user space.
void draw_mask_content(Ctx& ctx, const MaskState& state, cairo_t* mcr) {
  if (trim_lower(state.mask->attr("maskContentUnits")) == "objectboundingbox" && !state.object_box.empty()) {
    const Rect& b = state.object_box;
    const double w = b.x1 - b.x0;
    const double h = b.y1 - b.y0;
    cairo_translate(mcr, b.x0, b.y0);
    cairo_scale(mcr, w > 0 ? w : 1, h > 0 ? h : 1);
  }
  // The copy gives the mask its own canvas, while the frame and result behind its pointers stay
  // shared: the guards against recursion still hold and the counters still add up.
  Ctx mask_ctx = ctx;
  mask_ctx.canvas = mcr;
  WholeContent whole(mask_ctx);
  // The mask starts from the initial style, so the masked element's paints and font do not pass
  // into it.
  const ComputedStyle style = resolve_style(ComputedStyle{}, *state.mask);
  // A mask on the mask element masks its content.
  const MaskState inner = beginMask(mask_ctx, *state.mask, state.object_box);
  for (const Node& child : state.mask->children) {
    if (child.type == NodeType::element) drawNode(mask_ctx, child, style, Mat3{}, 0);
  }
  endMask(mask_ctx, inner);
}

}  // namespace

// Takes the element's drawing off the canvas as a pattern, renders the mask's content and paints
// the one through the other. The canvas must be the one beginMask was given, with everything
// opened since then closed.
void endMask(Ctx& ctx, const MaskState& state) {
  if (state.mask == nullptr) return;
  cairo_t* cr = ctx.canvas;
  const cairo::Pattern content(cairo_pop_group(cr));
  const bool alpha_mask = trim_lower(property_of(*state.mask, "mask-type").value_or("")) == "alpha";
  double scale = ctx.pixel_scale(cr);
  if (alpha_mask && scale != 1) {
    // On a vector target an alpha mask stays vector: its content, recorded,
    // masks the element's.
    cairo_push_group(cr);
    cairo_save(cr);
    draw_mask_content(ctx, state, cr);
    cairo_restore(cr);
    const cairo::Pattern mask(cairo_pop_group(cr));
    cairo_set_source(cr, content.get());
    cairo_mask(cr, mask.get());
  } else {
    const Rect area = device_clip_box(cr);
    const double aw = area.empty() ? 0 : area.x1 - area.x0;
    const double ah = area.empty() ? 0 : area.y1 - area.y0;
    if (aw >= 1 && ah >= 1) {
      // On a vector target, as fine as the caps allow up to the export's
      // resolution.
      scale = std::min({scale, kMaxImageSide / aw, kMaxImageSide / ah,
                        std::sqrt(static_cast<double>(kMaxImagePixels) / (aw * ah))});
      // The scale stays at 1 or above even when the caps ask for less; the size test that follows
      // then decides whether the raster is made.
      scale = std::max(1.0, scale);
    }
    // The small subtraction keeps rounding noise from adding a pixel: 100 * 1.1 comes out a hair
    // above 110 and would otherwise round up to 111.
    const double pw = std::ceil(aw * scale - 1e-9), ph = std::ceil(ah * scale - 1e-9);
    if (aw >= 1 && ah >= 1 && pw <= kMaxImageSide && ph <= kMaxImageSide && pw * ph <= kMaxImagePixels) {
      // The mask content, drawn at device resolution (times the scale) over
      // the clipped region.
      ImageRef raster = adopt_surface(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph)));
      if (raster) {
        {
          cairo::Context mask_canvas(cairo_create(raster.get()));
          cairo_t* mcr = mask_canvas.get();
          cairo_set_antialias(mcr, ctx.antialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
          // Read from the right: user space to device space, then the area's corner to the origin,
          // then up by the scale. The mask content thus lands in the raster at the place it has
          // over the element.
          const cairo_matrix_t m = to_cairo_matrix(Mat3::scale(scale, scale) *
                                                   Mat3::translate(-area.x0, -area.y0) * current_matrix(cr));
          cairo_set_matrix(mcr, &m);
          draw_mask_content(ctx, state, mcr);
        }
        // An alpha mask uses the raster's own alpha; otherwise its luminance is turned into alpha
        // first.
        ImageRef alpha = alpha_mask ? raster : luminance_to_alpha(raster.get());
        if (alpha) {
          // The source is set before the matrix is reset. Cairo ties a source to the matrix in
          // force when it is set, so the content keeps its place while the mask below is
          // positioned in device pixels.
          cairo_set_source(cr, content.get());
          cairo_save(cr);
          cairo_identity_matrix(cr);
          if (scale == 1) {
            cairo_mask_surface(cr, alpha.get(), area.x0, area.y0);
          } else {
            const cairo::Pattern mask(cairo_pattern_create_for_surface(alpha.get()));
            cairo_matrix_t to_mask;
            cairo_matrix_init_scale(&to_mask, scale, scale);
            // A pattern matrix goes from the canvas to the pattern, the reverse of placing an
            // image. With the area starting at x = 30 and a scale of 2, device x = 40 reads raster
            // x = 20.
            cairo_matrix_translate(&to_mask, -area.x0, -area.y0);
            cairo_pattern_set_matrix(mask.get(), &to_mask);
            cairo_mask(cr, mask.get());
          }
          cairo_restore(cr);
        }
      }
    }
  }
  // Matches the save in beginMask and lifts the region's clip. It comes last because the area
  // above is measured from that clip and the painting is bounded by it.
  cairo_restore(cr);
  ctx.frame->active_masks.erase(state.mask);
  ++ctx.result->masks;
}

}  // namespace svgscene::renderer
