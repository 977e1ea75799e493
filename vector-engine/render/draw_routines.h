#pragma once

// The scene renderer's drawing routines, shared between its source files.
// Internal to the renderer.

#include <cairo.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/display_rules.h"
#include "vector-engine/render/render_context.h"
#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

// The walk step: one node and its subtree.
void drawNode(Ctx& ctx, const Node& node, const ComputedStyle& parent_style, const Mat3& parent_world, int use_depth);

// The element's transform about its "transform-origin" (in the reference
// box that "transform-box" names: the viewport by default).
Mat3 element_transform(const Ctx& ctx, const Node& node);

// Unites into `acc` the shape-path boxes of every shape, and the boxes of
// pictures whose size is written, in the subtree under `m` times the
// transforms between the node and them (the node's own transform is the
// caller's).
void subtreeBounds(const Node& node, const Mat3& m, Rect& acc);
// The same with the text of the subtree, as the renderer's text engine lays
// it out, and the content of use elements: the object box of a group or a
// use element.
// `budget` counts the elements it may still visit: references can fan out.
void subtree_object_box(Ctx& ctx, const Node& node, const Mat3& m, Rect& acc, int& budget, int depth = 0);
// The elements one object box may visit.
inline constexpr int kObjectBoxBudget = 100000;

// The box of a text element's lines and of the paths its text follows, in
// its user space; `style` is its own. Empty without a text engine.
Rect text_object_box(Ctx& ctx, const Node& text, const ComputedStyle& style);

void drawShape(Ctx& ctx, const Node& element, const ComputedStyle& style, const Mat3& world);
// The shape's outline through the renderer's cache (safe while bands draw),
// its lengths against the context's viewport and the style's font size.
const ShapeOutline& outline_of(Ctx& ctx, const Node& element, const ComputedStyle& style, ShapeOutline& scratch);
LengthFrame length_frame(const Ctx& ctx, const ComputedStyle& style);
// True for the shapes that carry markers (path, line, polyline, polygon).
bool has_marker_kind(const Node& element);
// True when the element names an effect ("filter", "clip-path", "mask")
// other than "none".
bool effect_present(const Node& element, std::string_view name);
// `children`, when given, replaces the element's children (a switch draws
// one of them).
void drawGroup(Ctx& ctx, const Node& element, const ComputedStyle& style, const Mat3& world, int use_depth,
               const std::vector<const Node*>* children = nullptr);
void drawUse(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world, int use_depth);
void drawImage(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world);

// Element opacity in [0, 1] from "opacity" (style declaration, else attribute).
double opacityOf(const Node& element);
bool hasNonScalingStroke(const Node& element);
// Stroke scale that keeps a non-scaling stroke's width in screen pixels.
double non_scaling_factor(const Ctx& ctx, const Node& element, const Mat3& world);
// True when a filter layer was pushed; the caller then calls end_filter.
bool applyFilter(Ctx& ctx, const Node& element, const Rect& object_box);
void end_filter(Ctx& ctx);

// Applies the element's "clip-path" over the object box with a save; true
// when the caller must restore.
bool apply_element_clip(Ctx& ctx, const Node& element, const Rect& object_box);
// Clips the canvas to the clipPath element's geometry.
void applyClipPath(Ctx& ctx, const Node& clip_path, const Rect& object_box);

struct MaskState {
  const Node* mask = nullptr;
  Rect region;      // in the masked element's user space
  Rect object_box;
};
MaskState beginMask(Ctx& ctx, const Node& element, const Rect& object_box);
void endMask(Ctx& ctx, const MaskState& state);

// The viewport matrix of a nested svg element.
Mat3 viewportMatrix(const Node& svg);

// The marker element named by the id, or null.
const Node* findMarker(const Ctx& ctx, std::string_view id);

// The fill or stroke of a shape: sets the canvas source for the current path.
// False when nothing is to be drawn with it.
struct PaintSpec {
  bool stroke = false;
  std::uint32_t color = 0xFF000000;
  const std::string* ref = nullptr;
  double opacity = 1;
};
bool setPaint(Ctx& ctx, const PaintSpec& paint, const Rect& object_box, double folded_opacity);
// The gradient element named by `id` when it is a linear or radial gradient.
bool is_gradient_ref(const Ctx& ctx, const std::string& id);

// The fill of a text run painted with a gradient, over the context's object
// box, its stops' alpha scaled by `opacity`; null when the id names no
// gradient (noted as "text-gradient") or there is no object box.
cairo_pattern_t* textGradientShader(Ctx& ctx, std::string_view id, double opacity);

// The colour through the recolour preview when one is in force on the node
// being drawn; the alpha is kept.
std::uint32_t applyRecolor(const Ctx& ctx, std::uint32_t color);

// The element's ancestors, the outermost first, up to the document root;
// empty for an element outside the frame's document.
std::vector<const Node*> ancestors_of(Ctx& ctx, const Node& node);
// The style the element has where it is written, resolved from the initial
// style down through its ancestors: what a resource drawn out of its place
// (a gradient stop, a filter primitive) inherits.
ComputedStyle style_in_place(Ctx& ctx, const Node& node);

// A systemLanguage list matches when one of its tags equals the reader's
// language, or one begins with the other followed by '-'; an empty list
// matches none.
bool language_matches(std::string_view list, std::string_view language);

// Every element below `node` with a non-empty "id"; the first in document
// order wins.
void collect_ids(const Node& node, std::unordered_map<std::string_view, const Node*>& ids);

void drawText(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world);

// A "viewBox" that is present with a width or height that is not positive
// switches the element's rendering off.
bool view_box_disables(const Node& node);

// The element's href without a leading '#'.
std::string href_id(const Node& element);

// True when the node's local name, lower-cased, is `name`.
bool has_local_name(const Node& node, std::string_view name);

// True when the node is a shape element (path to polygon).
bool is_shape(const Node& node);

}  // namespace svgscene::renderer
