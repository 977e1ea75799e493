#include "vector-engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_on_path.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace renderer {

namespace {

bool is_tspan(const Node& node) { return node.kind == ElementKind::tspan || has_local_name(node, "tspan"); }

std::uint32_t with_opacity(std::uint32_t color, double opacity) {
  const double a = static_cast<double>(color >> 24) * std::clamp(opacity, 0.0, 1.0);
  return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (color & 0x00FFFFFFu);
}

// Colour or gradient of one paint of a run.
void set_run_paint(Ctx& ctx, TextPaint& paint, const std::string& ref, std::uint32_t color, double opacity) {
  if (!ref.empty()) {
    if (cairo_pattern_t* shader = textGradientShader(ctx, ref, opacity)) {
      paint.shader = adopt_pattern(shader);
      ++ctx.result->gradients;
      return;
    }
  }
  paint.color = applyRecolor(ctx, with_opacity(color, opacity));
}

void run_paints(Ctx& ctx, const ComputedStyle& s, TextSpan& span) {
  if (ctx.outline_mode) {
    span.has_fill = true;
    span.fill = TextPaint{};
    span.has_stroke = false;
    return;
  }
  if (!s.fill_none) {
    span.has_fill = true;
    span.fill.antialias = ctx.antialias();
    set_run_paint(ctx, span.fill, s.fill_ref, s.fill_color, s.fill_opacity);
  }
  if (!s.stroke_none && s.stroke_width > 0) {
    const double k = ctx.text_stroke_factor;
    TextPaint& p = span.stroke;
    span.has_stroke = true;
    p.stroke = true;
    p.antialias = ctx.antialias();
    p.stroke_width = s.stroke_width * k;
    static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                    CAIRO_LINE_JOIN_BEVEL};
    p.cap = kCaps[std::clamp(s.stroke_linecap, 0, 2)];
    p.join = kJoins[std::clamp(s.stroke_linejoin, 0, 2)];
    p.miter_limit = s.stroke_miterlimit;
    for (float d : s.stroke_dasharray) p.dashes.push_back(k != 1 ? d * k : d);
    p.dash_offset = s.stroke_dashoffset * k;
    set_run_paint(ctx, p, s.stroke_ref, s.stroke_color, s.stroke_opacity);
  }
}

}  // namespace

TextFont font_of(const ComputedStyle& s) {
  TextFont f;
  f.family = s.font_family;
  f.size = s.font_size;
  f.weight = s.font_weight;
  f.slant = s.font_style;
  f.kerning = s.kerning;
  f.width = s.font_width_class;
  f.stretch = s.font_stretch_percent;
  f.variations = s.font_variations;
  f.scale_x = s.hscale;
  f.scale_y = s.vscale;
  f.bidi_level = s.rtl ? 1 : 0;
  f.digits = s.digits;
  f.ligatures = s.common_ligatures;
  f.discretionary_ligatures = s.discretionary_ligatures;
  return f;
}

namespace {

TextSpan make_span(Ctx& ctx, const ComputedStyle& s, const Node& text_node) {
  TextSpan span;
  span.text = decode_char_refs(text_node.text);
  span.font = font_of(s);
  run_paints(ctx, s, span);
  span.preserve_space = s.preserve_space;
  span.decoration = s.text_decoration;
  span.transform = s.text_transform;
  span.small_caps = s.small_caps;
  span.shift_kind = s.baseline_shift_kind;
  span.shift = s.baseline_shift;
  span.letter_spacing = s.letter_spacing;
  span.word_spacing = s.word_spacing;
  return span;
}

void start_chunk(const ComputedStyle& style, std::vector<TextChunk>& chunks, std::int32_t& chunk, double x, double y) {
  chunks.push_back({x, y, effective_anchor(style), {}});
  chunk = static_cast<std::int32_t>(chunks.size()) - 1;
}

// Depth-first from `from`: the element ancestors of `target` below `from`,
// outermost first.
bool chain_to(const Node& from, const Node& target, std::vector<const Node*>& chain) {
  for (const Node& child : from.children) {
    if (child.type != NodeType::element) continue;
    if (&child == &target) return true;
    chain.push_back(&child);
    if (chain_to(child, target, chain)) return true;
    chain.pop_back();
  }
  return false;
}

}  // namespace

TextChunk join_chunks(std::vector<TextChunk>& chunks, std::int32_t anchor) {
  TextChunk joined{0, 0, anchor, {}};
  for (TextChunk& c : chunks) {
    for (TextSpan& span : c.spans) joined.spans.push_back(std::move(span));
  }
  return joined;
}

std::int32_t effective_anchor(const ComputedStyle& style) {
  if (!style.rtl) return style.text_anchor;
  return style.text_anchor == 0 ? 2 : (style.text_anchor == 2 ? 0 : style.text_anchor);
}

const Node* findTextPath(const Node& element) {
  for (const Node& child : element.children) {
    if (child.type == NodeType::element && has_local_name(child, "textpath")) return &child;
  }
  return nullptr;
}

void layoutText(Ctx& ctx, const Node& element, const ComputedStyle& style, std::vector<TextChunk>& chunks,
                std::int32_t& chunk, double& x, double& y) {
  if (hasNumberList(element, "x") || hasNumberList(element, "y")) ctx.note("text-advanced");
  for (std::string_view name : {"dx", "dy", "rotate", "textLength"}) {
    if (element.find_attr(name) != nullptr) {
      ctx.note("text-advanced");
      break;
    }
  }
  const Attr* ax = element.find_attr("x");
  const Attr* ay = element.find_attr("y");
  const bool has_x = ax != nullptr && ax->has_value;
  const bool has_y = ay != nullptr && ay->has_value;
  if (has_x) x = element.num_attr("x", x);
  if (has_y) y = element.num_attr("y", y);
  if (has_x || has_y || chunk < 0) start_chunk(style, chunks, chunk, x, y);

  for (const Node& child : element.children) {
    if (child.type == NodeType::element) {
      if (is_tspan(child)) {
        layoutText(ctx, child, resolve_style(style, child), chunks, chunk, x, y);
      } else if (has_local_name(child, "textpath") || has_local_name(child, "tref") ||
                 has_local_name(child, "altglyph")) {
        ctx.note("text-advanced");
      }
      continue;
    }
    if (child.type != NodeType::text) continue;
    if (chunk < 0) start_chunk(style, chunks, chunk, x, y);
    chunks[static_cast<std::size_t>(chunk)].spans.push_back(make_span(ctx, style, child));
    if (ctx.run_sink != nullptr) ctx.run_sink->push_back(&child);
  }
}

}  // namespace renderer

TextEngine& text_outline_engine() {
  static TextEngine engine;
  return engine;
}

std::vector<OutlinePiece> text_outline_pieces(const Node& root, const Node& text) {
  using namespace renderer;
  std::vector<OutlinePiece> pieces;
  if (text.type != NodeType::element) return pieces;
  TextEngine& engine = text_outline_engine();
  if (!engine.ready()) return pieces;
  const Node* svg = find_svg_root(root);
  if (svg == nullptr) return pieces;
  std::vector<const Node*> chain;
  if (svg != &text && !chain_to(*svg, text, chain)) return pieces;

  RenderResult statistics;
  FrameState frame;
  collect_ids(root, frame.ids);
  frame.document = &root;
  std::vector<const Node*> sink;
  Ctx ctx;
  ctx.result = &statistics;
  ctx.frame = &frame;
  ctx.quality = 1;
  ctx.run_sink = &sink;

  ComputedStyle style = resolve_style(ComputedStyle{}, *svg);
  for (const Node* node : chain) style = resolve_style(style, *node);
  if (svg != &text) style = resolve_style(style, text);
  if (!style.visible) return pieces;

  std::vector<TextChunk> chunks;
  std::int32_t chunk = -1;
  if (const Node* text_path = findTextPath(text)) {
    const Node* target = ctx.lookup(href_id(*text_path));
    if (target == nullptr) return pieces;
    const TextPathGeom geom = text_path_geometry(*target);
    if (!(geom.total > 0)) return pieces;
    const ComputedStyle path_style = resolve_style(style, *text_path);
    double x = 0, y = 0;
    layoutText(ctx, *text_path, path_style, chunks, chunk, x, y);
    const TextChunk joined = join_chunks(chunks, effective_anchor(path_style));
    if (joined.spans.empty()) return pieces;
    const TextPathOpts opts = text_path_options(*text_path, joined.anchor, geom.total);
    for (const TextOutlineRun& run : text_path_outline_runs(engine, joined, geom, opts)) {
      std::string d = write_path_data(run.path);
      if (d.empty()) continue;
      pieces.push_back({run.span < sink.size() ? sink[run.span] : nullptr, std::move(d), {}, {}});
    }
    return pieces;
  }

  double x = text.num_attr("x", 0), y = text.num_attr("y", 0);
  layoutText(ctx, text, style, chunks, chunk, x, y);
  if (chunks.empty()) return pieces;
  // The text node of each run, chunk by chunk.
  std::vector<std::vector<const Node*>> sources(chunks.size());
  std::size_t next = 0;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    for (std::size_t r = 0; r < chunks[c].spans.size(); ++r) {
      sources[c].push_back(next < sink.size() ? sink[next] : nullptr);
      ++next;
    }
  }
  for (TextOutlineRun& run : engine.collect_text_runs(chunks)) {
    std::string d = write_path_data(run.path);
    if (d.empty()) continue;
    const Node* source = run.chunk < sources.size() && run.span < sources[run.chunk].size()
                             ? sources[run.chunk][run.span]
                             : nullptr;
    pieces.push_back({source, std::move(d), std::move(run.fill), std::move(run.fill_opacity)});
  }
  return pieces;
}

}  // namespace svgscene
