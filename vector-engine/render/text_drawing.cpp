// Text elements: straight text and text on a path, through the renderer's
// text engine.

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

bool any_run(const std::vector<TextChunk>& chunks) {
  return std::any_of(chunks.begin(), chunks.end(), [](const TextChunk& c) { return !c.spans.empty(); });
}

// The box of the text's chunks as the engine measures them, for paint
// servers in object-box units.
Rect measured_box(Ctx& ctx, TextEngine& engine, const Node& element, const ComputedStyle& style) {
  RenderResult discarded;
  Ctx quiet = ctx;
  quiet.result = &discarded;
  std::vector<TextChunk> chunks;
  std::int32_t chunk = -1;
  double x = element.num_attr("x", 0), y = element.num_attr("y", 0);
  layoutText(quiet, element, style, chunks, chunk, x, y);
  Rect box;
  for (const TextChunk& c : chunks) {
    double width = 0, ascent = 0, descent = 0;
    bool any = false;
    for (const TextSpan& span : c.spans) {
      if (span.text.empty()) continue;
      const TextMeasure m = engine.measure(span.text, span.font);
      width += m.advance;
      ascent = any ? std::min(ascent, m.ascent) : m.ascent;
      descent = any ? std::max(descent, m.descent) : m.descent;
      any = true;
    }
    if (!any) continue;
    const double left = c.anchor == 1 ? c.x - width / 2 : (c.anchor == 2 ? c.x - width : c.x);
    box.add_point(left, c.y + ascent);
    box.add_point(left + width, c.y + descent);
  }
  return box;
}

// Draws with the element's opacity through a layer when it is below 1.
template <typename Draw>
std::int32_t with_opacity(Ctx& ctx, const Node& element, Draw&& draw) {
  const double op = ctx.in_knockout ? 1 : opacityOf(element);
  const bool layered = op < 1 && !ctx.outline_mode;
  if (layered) {
    begin_layer(ctx.canvas);
    ++ctx.result->layers;
  }
  const std::int32_t drawn = draw();
  if (layered) end_layer_alpha(ctx.canvas, std::round(op * 255) / 255);
  return drawn;
}

bool unsupported_writing_mode(const Node& element) {
  const std::string mode = trim_lower(property_of(element, "writing-mode").value_or(""));
  return !mode.empty() && mode != "lr" && mode != "lr-tb" && mode != "horizontal-tb";
}

}  // namespace

void drawText(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world) {
  const ComputedStyle style = resolve_style(parent_style, element);
  if (!style.visible) return;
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

  if (const Node* text_path = findTextPath(element)) {
    const Node* target = ctx.lookup(href_id(*text_path));
    const TextPathGeom geom = target != nullptr ? text_path_geometry(*target) : TextPathGeom{};
    if (geom.total > 0) {
      const ComputedStyle path_style = resolve_style(style, *text_path);
      Rect path_box;
      if (!ctx.outline_mode) {
        path_box = path_bounds(shape_path(*target));
        if (!path_box.empty()) ctx.object_box = &path_box;
      }
      std::vector<TextChunk> chunks;
      std::int32_t chunk = -1;
      double x = 0, y = 0;
      layoutText(ctx, *text_path, path_style, chunks, chunk, x, y);
      ctx.object_box = nullptr;
      if (any_run(chunks)) {
        const TextChunk joined = join_chunks(chunks, effective_anchor(path_style));
        const TextPathOpts opts = text_path_options(*text_path, joined.anchor, geom.total);
        const std::int32_t drawn = with_opacity(
            ctx, element, [&] { return engine.layout_on_path(ctx.canvas, joined, geom, opts, nullptr, nullptr); });
        if (drawn > 0) ++ctx.result->texts;
      }
      return;
    }
  }

  if (unsupported_writing_mode(element)) ctx.note("text-advanced");

  Rect box;
  if (!ctx.outline_mode && textUsesPaintServer(element, style)) {
    box = measured_box(ctx, engine, element, style);
    if (!box.empty()) ctx.object_box = &box;
  }
  std::vector<TextChunk> chunks;
  std::int32_t chunk = -1;
  double x = element.num_attr("x", 0), y = element.num_attr("y", 0);
  layoutText(ctx, element, style, chunks, chunk, x, y);
  ctx.object_box = nullptr;
  if (!any_run(chunks)) return;
  const std::int32_t drawn = with_opacity(ctx, element, [&] { return engine.draw_runs(ctx.canvas, chunks); });
  if (drawn > 0) ++ctx.result->texts;
}

}  // namespace svgscene::renderer
