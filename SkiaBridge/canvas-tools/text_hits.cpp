/*
 * Works out the room a text takes once it is shaped, and uses those boxes to find the text, or the
 * area frame left without its text, under a world point. A box is computed in the text's own space
 * by one of three branches: text on a path, area text or point text. The world box carries that
 * box's corners through the world matrix, while the hits go the other way and bring the point into
 * local space. Both hit searches walk the scene in document order and overwrite their result, so
 * the last match, painted on top, wins. The text search can take a memo, so that repeated presses
 * reuse earlier measures of point text.
 */
#include "SkiaBridge/canvas-tools/text_hits.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "SkiaBridge/canvas-tools/text_metrics.h"
#include "SkiaBridge/master/text_measure.h"
#include "vector-engine/geometry/element_references.h"
#include "SkiaBridge/master/text_rules.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node_state.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace skiabridge {

namespace {

// Hits reach 3 of the element's own units beyond its box, whatever the zoom.
constexpr double kTextHitSlop = 3;

bool is_text(const svgscene::Node& n) {
  return n.type == svgscene::NodeType::element && svgscene::local_name(n.tag) == "text";
}

svgscene::Mat3 inverse_or_identity(const svgscene::Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  // The negated comparison also catches a NaN determinant. A flattened element (scale 0) has no
  // inverse, so its points pass through unchanged instead of becoming infinite. A normal case:
  // scale 2 with a shift of 10 gives a = 0.5 and e = -5, so x = 30 maps back to 10.
  if (!(std::fabs(det) >= 1e-12)) return {};
  return {m.d / det,  -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
          (m.b * m.e - m.a * m.f) / det};
}

bool preserves_space(const svgscene::Node& n) { return n.attr("space") == "preserve"; }

// Flattens the subtree into one list of spans, depth first, so that spans follow reading order.
// The font comes in from the parent and is copied for each child element, which keeps a child's
// own styling from leaking to its siblings.
void walk_text_path(const svgscene::Node& node, const svgscene::TextFont& font, bool preserve_all,
                    TextPathRun& out) {
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::text) {
      std::string piece = svgscene::decode_char_refs(child.text);
      if (piece.empty()) continue;
      // Appended before the piece is moved into the span below; content stays the exact
      // concatenation of the span texts.
      out.content += piece;
      svgscene::TextSpan span;
      span.text = std::move(piece);
      span.font = font;
      span.preserve_space = preserve_all || preserves_space(node);
      out.chunk.spans.push_back(std::move(span));
    } else if (child.type == svgscene::NodeType::element) {
      svgscene::TextFont f = font;
      // A throwaway copy: the chunk has a single anchor, set by the caller, so what a nested
      // element says about it is dropped.
      std::int32_t anchor = out.chunk.anchor;
      te_apply_font_props(child, f, anchor);
      walk_text_path(child, f, preserve_all, out);
    }
  }
}

// Each element below the node with its world matrix, in document order,
// parents first; subtrees the visitor refuses are not entered.
template <typename Visit>
void visit_elements(const svgscene::Node& node, const svgscene::Mat3& parent, Visit& visit) {
  for (const svgscene::Node& child : node.children) {
    if (child.type != svgscene::NodeType::element) continue;
    const svgscene::Mat3 world = parent * child.transform();
    if (visit(child, world)) visit_elements(child, world, visit);
  }
}

}  // namespace

const svgscene::Node* te_text_path_child(const svgscene::Node& text) {
  for (const svgscene::Node& child : text.children) {
    if (child.type != svgscene::NodeType::element) continue;
    const std::string_view name = svgscene::local_name(child.tag);
    if (name == "textPath" || name == "textpath") return &child;
  }
  return nullptr;
}

// Fills the run step by step and gives up at the first thing lacking: the textPath child, its
// reference, the target, a path with length, a ready engine, some text. After false, `out` may be
// partly filled and must not be used. The textPath pointer it stores points into the tree and
// holds no ownership.
bool te_text_path_run(const svgscene::Node& root, svgscene::TextEngine& engine, std::uint64_t text_id,
                      TextPathRun& out) {
  const svgscene::Node* text = root.find(text_id);
  const svgscene::Node* tp = text ? te_text_path_child(*text) : nullptr;
  if (!tp) return false;
  std::string ref = tp->href();
  // "#p1" becomes "p1" and a bare name is taken as it is; a lone "#" ends up empty and is refused.
  if (!ref.empty() && ref.front() == '#') ref.erase(0, 1);
  if (ref.empty()) return false;
  const svgscene::Node* target = svgscene::find_element_by_id(root, ref);
  if (!target) return false;
  out.geom = svgscene::text_path_geometry(*target);
  // Written as a negation so that a NaN length is refused along with zero.
  if (!(out.geom.total > 0) || !engine.ready()) return false;
  std::int32_t anchor = 0;
  out.font = svgscene::TextFont{};
  // The order matters: the text element's resolved font comes first, then the textPath's own
  // properties override it.
  te_resolve_text_font(root, text_id, out.font, anchor);
  te_apply_font_props(*tp, out.font, anchor);
  if (wexo_decoded_text_content(*tp).empty()) return false;
  // Chunk and content are reset because the walk appends; a reused `out` would otherwise keep its
  // earlier spans.
  out.chunk = {};
  out.chunk.anchor = anchor;
  out.content.clear();
  walk_text_path(*tp, out.font, preserves_space(*text) || preserves_space(*tp), out);
  if (out.chunk.spans.empty()) return false;
  out.opts = svgscene::text_path_options(*tp, anchor, out.geom.total);
  out.textPath = tp;
  return true;
}

bool te_text_path_local_box(const svgscene::Node& root, svgscene::TextEngine& engine, std::uint64_t text_id,
                            svgscene::Rect* box) {
  TextPathRun run;
  if (!te_text_path_run(root, engine, text_id, run)) return false;
  std::vector<svgscene::GlyphPlacement> glyphs;
  engine.layout_on_path(nullptr, run.chunk, run.geom, run.opts, &glyphs, nullptr);
  // The whole content is measured once in the run's font, so one ascent and one descent serve all
  // glyphs. Ascent is an offset from the baseline with y pointing down, hence normally negative.
  const svgscene::TextMeasure m = engine.measure(run.content, run.font);
  const double s = svgscene::text_path_baseline_shift(run.opts.align, m.ascent, m.descent);
  svgscene::Rect out;
  for (const svgscene::GlyphPlacement& g : glyphs) {
    if (!g.placed) continue;
    // Half the advance, since the glyph's point is treated as the middle of its advance; a
    // negative advance counts as zero width.
    const double h = std::max((g.advance_end - g.advance_start) / 2, 0.0);
    const double c = std::cos(g.angle), sn = std::sin(g.angle);
    for (double t : {s + m.ascent, s + m.descent}) {
      // Turns the corner (side * h, t) by the glyph's angle and moves it to the glyph's point.
      // With h = 5, ascent -8, descent 2 and no shift, angle 0 spans x - 5 to x + 5 and y - 8 to y
      // + 2; a quarter turn spans x - 2 to x + 8 and y - 5 to y + 5.
      for (double side : {-1.0, 1.0}) out.add_point(g.x + side * h * c - t * sn, g.y + side * h * sn + t * c);
    }
  }
  if (out.empty()) return false;
  *box = out;
  return true;
}

namespace {

// The local box with the text's font and anchor already resolved.
TextMeasureMemo::Measure measure_run(svgscene::TextEngine& engine, TextMeasureMemo* memo, const std::string& text,
                                     const svgscene::TextFont& font) {
  if (memo) return memo->measure(engine, text, font);
  const svgscene::TextMeasure m = engine.measure(text, font);
  return {m.advance, m.ascent, m.descent};
}

// The blanks as the renderer shows them: line feeds gone, runs of blanks
// one space, and none at a line's start or end, unless the text or the
// document keeps its blanks (xml:space="preserve").
// The node's xml:space, when it says one.
std::optional<bool> says_preserve(const svgscene::Node& node) {
  for (const svgscene::Attr& a : node.attrs)
    if (a.has_value && svgscene::local_name(a.qname) == "space") return svgscene::trim_blanks(a.value) == "preserve";
  // No answer differs from an explicit "no": only silence lets the caller look further.
  return std::nullopt;
}

// The text's own setting wins; otherwise the first top-level element that states one decides, and
// blanks collapse if none does.
void collapse_blanks(const svgscene::Node& root, const svgscene::Node& text, std::vector<TextRunChunk>& chunks) {
  std::optional<bool> keep = says_preserve(text);
  for (const svgscene::Node& top : root.children)
    if (!keep && top.type == svgscene::NodeType::element) keep = says_preserve(top);
  const bool preserve = keep.value_or(false);
  for (TextRunChunk& chunk : chunks) {
    // Starts true for each chunk so that blanks at its start go, and is carried from run to run so
    // that a blank ending one run and one starting the next show as a single space.
    bool last_was_space = true;
    for (TextRunChunk::Run& run : chunk.runs) {
      svgscene::TextSpan span;
      span.text = std::move(run.text);
      run.text = svgscene::span_display_text(span, preserve, last_was_space);
    }
    // Goes backwards because the last runs may hold nothing but blanks; the trimming then has to
    // continue in the run before, until the helper reports that it is done.
    for (auto run = chunk.runs.rbegin(); run != chunk.runs.rend(); ++run)
      if (svgscene::drop_line_end_spaces(run->text, preserve)) break;
  }
}

bool text_box_with_font(const svgscene::Node& root, svgscene::TextEngine& engine, const svgscene::Node& text,
                        const svgscene::TextFont& font, std::int32_t anchor, svgscene::Rect* box,
                        TextMeasureMemo* memo = nullptr) {
  // Neither this branch nor the area branch reads `font` or `anchor`, so callers may leave them at
  // their defaults for such texts.
  if (te_text_path_child(text)) return te_text_path_local_box(root, engine, text.id, box);
  const double x = text.num_attr("x", 0), y = text.num_attr("y", 0);
  if (const svgscene::Attr* area = text.find_attr("data-wexo-area")) {
    const std::string& v = area->value;
    // The value is "width,height". Without a comma the whole string is the width and the height is
    // 0; a part that doesn't parse or isn't finite also counts as 0. Each side is at least 1 in
    // the box: "120,0" at x = 10, y = 20 gives 10, 20 to 130, 21.
    const std::size_t comma = v.find(',');
    double w = 0, h = 0;
    const std::string ws = v.substr(0, comma);
    if (platform::parse_double_prefix(ws.data(), ws.data() + ws.size(), &w) == nullptr || !std::isfinite(w)) w = 0;
    if (comma != std::string::npos) {
      const std::string hs = v.substr(comma + 1);
      if (platform::parse_double_prefix(hs.data(), hs.data() + hs.size(), &h) == nullptr || !std::isfinite(h)) h = 0;
    }
    w = std::max(w, 0.0);
    h = std::max(h, 0.0);
    *box = {x, y, x + std::max(w, 1.0), y + std::max(h, 1.0)};
    return true;
  }
  std::vector<TextRunChunk> chunks;
  std::size_t current = 0;
  double cx = 0, cy = 0;
  if (!te_collect_styled_runs(text, font, anchor, chunks, current, cx, cy)) return false;
  collapse_blanks(root, text, chunks);
  svgscene::Rect out;
  for (const TextRunChunk& chunk : chunks) {
    double width = 0, asc = 0, desc = 0;
    bool any = false;
    for (const TextRunChunk::Run& run : chunk.runs) {
      if (run.text.empty()) continue;
      const TextMeasureMemo::Measure m = measure_run(engine, memo, run.text, run.font);
      width += m.advance;
      // The first non-empty run sets the values and later ones widen them; starting from the
      // initial 0 could stretch the box to the baseline.
      asc = any ? std::min(asc, m.ascent) : m.ascent;
      desc = any ? std::max(desc, m.descent) : m.descent;
      any = true;
    }
    if (!any) continue;
    // Anchor 2 ends the line at x, 1 centres it, and other values start it there: with x = 100 and
    // a width of 40, left is 60, 80 or 100.
    const double left = chunk.anchor == 2 ? chunk.x - width : chunk.anchor == 1 ? chunk.x - width / 2 : chunk.x;
    out.add_point(left, chunk.y + asc);
    out.add_point(left + width, chunk.y + desc);
  }
  if (out.empty()) {
    // Text with nothing to show still gets a place: zero wide at x, y and as high as a space in
    // the base font. The hit slop of 3 on both sides makes that a strip 6 units wide that can be
    // clicked.
    const TextMeasureMemo::Measure space = measure_run(engine, memo, " ", font);
    out = {x, y + space.ascent, x, y + space.descent};
  }
  *box = out;
  return true;
}

// Elements in document order with their world matrix and their font and
// anchor as resolved down the tree; hidden and never-drawn subtrees are
// skipped.
template <typename Visit>
void visit_shown(const svgscene::Node& node, const svgscene::Mat3& parent, const svgscene::TextFont& font,
                 std::int32_t anchor, Visit& visit) {
  // The starting node itself is not visited and its transform is not applied; the caller's
  // `parent` matrix, font and anchor stand for it.
  for (const svgscene::Node& child : node.children) {
    if (child.type != svgscene::NodeType::element) continue;
    if (svgscene::is_hidden(child) || svgscene::is_non_rendering(child)) continue;
    const svgscene::Mat3 world = parent * child.transform();
    svgscene::TextFont f = font;
    std::int32_t a = anchor;
    // Applied before the visit, so the visitor receives the element's own resolved font and need
    // not climb the tree for each text.
    te_apply_font_props(child, f, a);
    visit(child, world, f, a);
    visit_shown(child, world, f, a, visit);
  }
}

}  // namespace

bool te_text_local_box(const svgscene::Node& root, svgscene::TextEngine& engine, const svgscene::Node& text,
                       svgscene::Rect* box) {
  if (!is_text(text) || !engine.ready()) return false;
  svgscene::TextFont font;
  std::int32_t anchor = 0;
  // Resolving the font is skipped for the two kinds of text whose branch doesn't use it.
  if (!te_text_path_child(text) && !text.find_attr("data-wexo-area")) te_resolve_text_font(root, text.id, font, anchor);
  return text_box_with_font(root, engine, text, font, anchor, box);
}

bool te_text_world_box(svgscene::Scene& scene, svgscene::TextEngine& engine, std::uint64_t id, svgscene::Rect* box) {
  const svgscene::Node* node = scene.find(id);
  svgscene::Rect local;
  if (!node || !te_text_local_box(scene.root, engine, *node, &local)) return false;
  const svgscene::Mat3 m = svgscene::world_transform(scene, id);
  svgscene::Rect out;
  // All four corners are mapped, since under rotation or skew two opposite ones don't bound the
  // result. A 10 by 10 box turned by 45 degrees gives a world box about 14.1 across.
  for (svgscene::Point p : {svgscene::Point{local.x0, local.y0}, svgscene::Point{local.x1, local.y0},
                            svgscene::Point{local.x0, local.y1}, svgscene::Point{local.x1, local.y1}}) {
    out.add(m.apply(p));
  }
  *box = out;
  return true;
}

void te_install_text_layout_measure() {
  static std::once_flag once;
  std::call_once(once, [] {
    svgscene::set_text_layout_hook([](const svgscene::Node& root, const svgscene::Node& text, svgscene::Rect& box) {
      // The shared engine is fetched at each call, not captured once, so the hook also copes with
      // there being none: it then reports no box.
      svgscene::TextEngine* engine = wexo_shared_text_engine();
      return engine != nullptr && te_text_local_box(root, *engine, text, &box);
    });
  });
}

std::uint64_t te_text_hit_at_world(svgscene::Scene& scene, svgscene::TextEngine& engine, svgscene::Point world,
                                   TextMeasureMemo* memo) {
  if (!engine.ready()) return 0;
  std::uint64_t hit = 0;
  // Hidden and never-drawn texts cannot be clicked: what is not seen is not picked.
  auto visit = [&](const svgscene::Node& node, const svgscene::Mat3& m, const svgscene::TextFont& font,
                   std::int32_t anchor) {
    if (!is_text(node)) return;
    svgscene::Rect box;
    if (text_box_with_font(scene.root, engine, node, font, anchor, &box, memo)) {
      // The point is brought into the text's space, so a rotated text is tested against its real
      // outline and the slop counts in local units: under a scale of 10, 3 units are 30 in the
      // world.
      const svgscene::Point p = inverse_or_identity(m).apply(world);
      if (box.x0 - kTextHitSlop <= p.x && p.x <= box.x1 + kTextHitSlop && box.y0 - kTextHitSlop <= p.y &&
          p.y <= box.y1 + kTextHitSlop) {
        hit = node.id;
      }
    }
  };
  visit_shown(scene.root, svgscene::Mat3{}, svgscene::TextFont{}, 0, visit);
  return hit;
}

// A frame counts as orphaned only when it has no area partner and its link leads to no text
// element. The visitor returns true on each path, so a rejected element's children are still
// searched.
std::uint64_t te_orphan_area_frame_hit_at_world(svgscene::Scene& scene, svgscene::Point world) {
  std::uint64_t hit = 0;
  auto visit = [&](const svgscene::Node& node, const svgscene::Mat3& m) {
    if (svgscene::local_name(node.tag) != "rect") return true;
    const std::string link = node.attr("data-wexo-area-text");
    // A link needs "#" and at least one character after it; other rectangles are ordinary shapes.
    if (link.size() <= 1 || link.front() != '#') return true;
    if (wexo_area_partner(scene, node) != nullptr) return true;
    // Checked apart from the pairing above: a text that still exists under that id keeps the frame
    // from being an orphan, even if the two don't count as partners.
    const svgscene::Node* text = svgscene::find_element_by_id(scene.root, std::string_view(link).substr(1));
    if (text && is_text(*text)) return true;
    const double w = node.num_attr("width", 0), h = node.num_attr("height", 0);
    if (!(w > 0) || !(h > 0)) return true;
    const double x = node.num_attr("x", 0), y = node.num_attr("y", 0);
    const svgscene::Point p = inverse_or_identity(m).apply(world);
    if (x - kTextHitSlop <= p.x && p.x <= x + w + kTextHitSlop && y - kTextHitSlop <= p.y &&
        p.y <= y + h + kTextHitSlop) {
      hit = node.id;
    }
    return true;
  };
  visit_elements(scene.root, svgscene::Mat3{}, visit);
  return hit;
}

namespace {

// Meant for plain values without padding bytes; padding could make equal values give different
// keys.
template <typename T>
void append_bytes(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

TextMeasureMemo::Measure TextMeasureMemo::measure(svgscene::TextEngine& engine, const std::string& text,
                                                  const svgscene::TextFont& font) {
  constexpr std::size_t kMaxRuns = 65536, kMaxKeyBytes = 16u << 20;
  // Emptied before the lookup, so no measure from another engine is returned. The limits are
  // tested before an insertion, so the last key may carry the total slightly past the byte limit.
  if (engine_ != &engine || measures_.size() >= kMaxRuns || keyBytes_ >= kMaxKeyBytes) {
    measures_.clear();
    keyBytes_ = 0;
    engine_ = &engine;
  }
  // Every field of the request, as bytes (no locale), then the text.
  std::string key = font.family;
  // The terminator keeps the family name apart from the raw bytes after it. A font field that
  // affects measuring must be part of this key, or two different fonts would share one result.
  key.push_back('\0');
  append_bytes(key, font.size);
  append_bytes(key, font.weight);
  append_bytes(key, font.slant);
  append_bytes(key, font.letter_spacing);
  append_bytes(key, font.word_spacing);
  append_bytes(key, font.kerning);
  append_bytes(key, font.width);
  append_bytes(key, font.stretch);
  append_bytes(key, font.scale_x);
  append_bytes(key, font.scale_y);
  append_bytes(key, font.bidi_level);
  append_bytes(key, font.digits);
  append_bytes(key, font.ligatures);
  append_bytes(key, font.discretionary_ligatures);
  const std::uint32_t axes = static_cast<std::uint32_t>(font.variations.size());
  // The count tells where the variations end and the text begins; without it, axis bytes and text
  // bytes could be mistaken for each other.
  append_bytes(key, axes);
  for (const svgscene::FontVariation& v : font.variations) {
    append_bytes(key, v.tag);
    append_bytes(key, v.value);
  }
  key += text;
  if (auto it = measures_.find(key); it != measures_.end()) return it->second;
  const svgscene::TextMeasure m = engine.measure(text, font);
  const Measure out{m.advance, m.ascent, m.descent};
  // Counted before the move below, after which the key's size can't be relied on.
  keyBytes_ += key.size();
  measures_.emplace(std::move(key), out);
  return out;
}

}  // namespace skiabridge
