// Text elements: lines and text paths in document order, through the
// renderer's text engine, with the element's clip path, opacity, filter and
// mask.

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/text_engine_slot.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_on_path.h"

namespace svgscene::renderer {

namespace {

// Restores the context's text stroke factor and object box however the
// drawing ends.
class TextScope {
 public:
  // `ctx` is held by reference and must outlive the scope; both values are saved before drawText
  // changes them.
  explicit TextScope(Ctx& ctx) : ctx_(ctx), factor_(ctx.text_stroke_factor), box_(ctx.object_box) {}
  ~TextScope() {
    ctx_.text_stroke_factor = factor_;
    ctx_.object_box = box_;
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

 private:
  Ctx& ctx_;
  double factor_;
  const Rect* box_;
};

// An absent property counts as horizontal. For other modes drawText adds a note and still goes on
// to draw the text.
bool unsupported_writing_mode(const Node& element) {
  const std::string mode = trim_lower(property_of(element, "writing-mode").value_or(""));
  return !mode.empty() && mode != "lr" && mode != "lr-tb" && mode != "horizontal-tb";
}

bool has_effect(const Node& element);

}  // namespace

// Measures the text with a layout run that draws nothing: the blocks are walked as in drawText,
// but lines are asked for their box and text paths are laid out on a null canvas. The box is empty
// when there is no engine or it is not ready.
Rect text_object_box(Ctx& ctx, const Node& element, const ComputedStyle& style) {
  if (ctx.text_engine == nullptr) return {};
  TextEngine& engine = ctx.text_engine->get();
  if (!engine.ready()) return {};
  RenderResult discarded;
  // The copy writes to `discarded` and has no run sink, so that measuring does not add to the
  // result that drawText fills later.
  Ctx quiet = ctx;
  quiet.result = &discarded;
  quiet.run_sink = nullptr;
  std::vector<TextBlock> blocks = layoutTextBlocks(quiet, element, style);
  Rect box;
  walk_text_blocks(
      quiet, blocks,
      [&](TextBlock& block, Point* pen) { box.unite(engine.line_box(block.chunks, pen)); },
      [&](TextBlock&, const Node& target, const TextChunk& joined, const TextPathGeom& geom, const TextPathOpts& opts,
          Point* pen) {
        // For text on a path the box takes the bounds of the path itself; the placements serve
        // only to move the pen to where the text ended.
        box.unite(path_bounds(shape_path(target)));
        std::vector<GlyphPlacement> placements;
        engine.layout_on_path(nullptr, joined, geom, opts, &placements, nullptr);
        text_path_end_point(geom, opts, placements, pen);
      });
  return box;
}

namespace {

// In one pass over the attributes, unless the style names an effect.
bool has_effect(const Node& element) {
  constexpr std::string_view kEffects[] = {"filter", "clip-path", "mask"};
  for (std::string_view name : kEffects) {
    if (style_mentions(element, name) && effect_present(element, name)) return true;
  }
  for (const Attr& a : element.attrs) {
    const std::string_view name = local_name(a.qname);
    if (std::find(std::begin(kEffects), std::end(kEffects), name) != std::end(kEffects) && effect_present(element, name)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void drawText(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world) {
  const ComputedStyle style = resolve_style(parent_style, element);
  if (!style.visible) return;
  // Made before the first change to `ctx`, so the early returns below restore it too.
  TextScope scope(ctx);
  ctx.text_stroke_factor = non_scaling_factor(ctx, element, world);
  if (hasNonScalingStroke(element) && !style.stroke_none && style.stroke_width > 0) {
    ++ctx.result->non_scaling_strokes;
  }
  if (ctx.text_engine == nullptr) {
    ctx.note("text");
    return;
  }
  TextEngine& engine = ctx.text_engine->get();
  engine.set_edging(ctx.quality != 0 ? Edging::antialias : Edging::alias);
  if (!engine.ready()) {
    ctx.note("text");
    return;
  }
  if (unsupported_writing_mode(element)) ctx.note("text-advanced");

  // Paint servers in object-box units and the effects need the text's box.
  Rect box;
  // The box costs an extra layout, so it is measured only when a paint server or an effect may
  // need it.
  if (!ctx.outline_mode && (textUsesPaintServer(element, style) || has_effect(element))) {
    box = text_object_box(ctx, element, style);
  }
  if (!box.empty()) ctx.object_box = &box;
  std::vector<TextBlock> blocks = layoutTextBlocks(ctx, element, style);
  // `box` is a local, so the pointer is dropped once layout is done; TextScope puts the caller's
  // box back at the end.
  ctx.object_box = nullptr;
  const bool any = std::any_of(blocks.begin(), blocks.end(), [](const TextBlock& b) {
    return std::any_of(b.chunks.begin(), b.chunks.end(), [](const TextChunk& c) { return !c.spans.empty(); });
  });
  // Nothing has been opened on the canvas yet, so this return has nothing to close.
  if (!any) return;

  // Clip, layer, mask and filter open in this order and must close in reverse below, filter first
  // and clip last. Outline mode opens none of them.
  const bool clipped = !ctx.outline_mode && apply_element_clip(ctx, element, box);
  // Inside a knockout the element's own opacity is not applied here, so no layer is opened for it.
  const double op = ctx.in_knockout ? 1 : opacityOf(element);
  const bool layered = op < 1 && !ctx.outline_mode;
  if (layered) {
    begin_layer(ctx.canvas);
    ++ctx.result->layers;
  }
  const MaskState mask = ctx.outline_mode ? MaskState{} : beginMask(ctx, element, box);
  const bool filtered = !ctx.outline_mode && applyFilter(ctx, element, box);

  std::int32_t drawn = 0;
  walk_text_blocks(
      ctx, blocks, [&](TextBlock& block, Point* pen) { drawn += engine.draw_runs(ctx.canvas, block.chunks, pen); },
      [&](TextBlock&, const Node&, const TextChunk& joined, const TextPathGeom& geom, const TextPathOpts& opts,
          Point* pen) {
        std::vector<GlyphPlacement> placements;
        drawn += engine.layout_on_path(ctx.canvas, joined, geom, opts, &placements, nullptr);
        text_path_end_point(geom, opts, placements, pen);
      });

  if (filtered) end_filter(ctx);
  if (!ctx.outline_mode) endMask(ctx, mask);
  // Opacity goes in steps of 1/255: 0.5 is 127.5 steps, rounded to 128, which gives about 0.502.
  if (layered) end_layer_alpha(ctx.canvas, std::round(op * 255) / 255);
  if (clipped) cairo_restore(ctx.canvas);
  // An element counts once, however many lines it has, and only if the engine reported something
  // drawn.
  if (drawn > 0) ++ctx.result->texts;
}

}  // namespace svgscene::renderer
