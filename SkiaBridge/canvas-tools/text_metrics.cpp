/*
 * Turns the edited text, its font and the element's position into line boxes, caret stops and byte
 * offsets, then answers caret and hit questions from that stored result. A rebuild clears the old
 * result and takes one of three routes: text on a path, several placed lines, or a single line.
 * Fonts are resolved by walking down the node's ancestors, while nested tspans and character
 * styles are measured run by run. The byte offsets also go to the editor, so that its caret
 * indexes and the stored stops count the same clusters. The query methods read what the last
 * rebuild left, so they must be given the editor it ran on.
 */
#include "SkiaBridge/canvas-tools/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/values/facade_text.h"
#include "platform/numbers.h"
#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/font_values.h"
#include "vector-engine/text/text_attributes.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_on_path.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace skiabridge {

namespace {

using svgscene::TextFont;

// Swaps start and end for right-to-left text and leaves the middle alone. Applying it twice gives
// the first value back, which lets the same function turn physical into logical and logical into
// physical.
std::int32_t mirror_anchor(std::int32_t a) { return a == 0 ? 2 : a == 2 ? 0 : a; }

// The number the value starts with; false when none or not finite.
bool leading_number(std::string_view text, double* out) {
  const std::string t = svgscene::trim(text);
  double v = 0;
  // Parsing a prefix is enough here: a value such as "12px" yields 12 and the unit is left to the
  // caller. On failure the output keeps its old value, so callers must test the result before they
  // read it.
  if (t.empty() || platform::parse_double_prefix(t.data(), t.data() + t.size(), &v) == nullptr) return false;
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Relative keywords map to fixed weights, whatever weight was inherited. An unknown word or a
// number outside 1 to 1000 returns false and leaves the weight as it was, so callers that ignore
// the result keep the inherited one.
bool read_weight(const std::string& v, std::int32_t& weight) {
  if (v == "normal") {
    weight = 400;
  } else if (v == "bold" || v == "bolder") {
    weight = 700;
  } else if (v == "lighter") {
    weight = 300;
  } else {
    long long n = 0;
    if (!platform::parse_int(v, &n) || n <= 0 || n > 1000) return false;
    weight = static_cast<std::int32_t>(n);
  }
  return true;
}

std::int32_t read_slant(const std::string& v) { return v == "italic" ? 1 : v == "oblique" ? 2 : 0; }

// One measured string: its clusters' widths, boundaries and vertical extent.
struct Measured {
  std::vector<double> widths;
  std::vector<std::size_t> bounds;
  double advance = 0;
  // Both extents are offsets from the baseline with y growing downward: a line's top is its
  // baseline plus the ascent, and its height is the descent minus the ascent.
  double ascent = 0;
  double descent = 0;
};

Measured measure_text(svgscene::TextEngine& engine, const std::string& text, const TextFont& font) {
  Measured m;
  if (text.empty()) {
    // An empty string has no extent of its own, so a space lends its height and the caret still
    // has a line to stand in. The widths stay empty and the single bound 0 yields one caret stop.
    const svgscene::TextMeasure space = engine.measure(" ", font);
    m.ascent = space.ascent;
    m.descent = space.descent;
    m.bounds = {0};
    return m;
  }
  const svgscene::TextMeasure t = engine.measure(text, font);
  m.advance = t.advance;
  m.ascent = t.ascent;
  m.descent = t.descent;
  m.bounds = svgscene::grapheme_offsets(t);
  m.widths = svgscene::grapheme_widths(t);
  return m;
}

// The bounds must cover the string from its first byte to its last. At least two entries are
// required, so the lone bound of an empty string fails and callers deal with that case separately.
bool bounds_consistent(const std::vector<std::size_t>& b, std::size_t length) {
  return b.size() >= 2 && b.front() == 0 && b.back() == length;
}

// Cluster widths measured per run of equal fonts; false when a run's
// clusters do not come back one for one.
template <typename FontOf>
bool measure_runs(svgscene::TextEngine& engine, const std::string& text, const std::vector<std::size_t>& bounds,
                  FontOf font_of, Measured& out) {
  // The caller must pass at least one bound, since the cluster count is the number of bounds less
  // one and would wrap around on an empty list.
  const std::size_t clusters = bounds.size() - 1;
  // Results gather in a separate object and reach the output after the last run succeeds. A
  // failure halfway therefore leaves the caller's plain measurement whole.
  Measured styled;
  styled.ascent = std::numeric_limits<double>::infinity();
  styled.descent = -std::numeric_limits<double>::infinity();
  std::size_t t = 0;
  while (t < clusters) {
    const TextFont font = font_of(t);
    std::size_t end = t + 1;
    while (end < clusters && te_same_run_font(font_of(end), font)) ++end;
    const std::string piece = text.substr(bounds[t], bounds[end] - bounds[t]);
    const svgscene::TextMeasure m = engine.measure(piece, font);
    // Clusters cut at a run's edge can shape differently on their own. If their number changes,
    // the widths would no longer line up with the bounds, so the styled measurement is abandoned.
    if (m.graphemes.size() != end - t) return false;
    for (const svgscene::GraphemeBox& g : m.graphemes) styled.widths.push_back(g.x1 - g.x0);
    // The smallest ascent and the largest descent make a box that encloses the tallest run. With
    // ascents -12 and -20 the line takes -20.
    styled.ascent = std::min(styled.ascent, m.ascent);
    styled.descent = std::max(styled.descent, m.descent);
    styled.advance += m.advance;
    t = end;
  }
  out.widths = std::move(styled.widths);
  out.ascent = styled.ascent;
  out.descent = styled.descent;
  out.advance = styled.advance;
  return true;
}

// Builds the stops as running sums, one more than there are widths. A left edge of 10 with widths
// 5 and 7 gives 10, 15 and 22; no widths gives the left edge alone.
TextLineMetrics line_from(double left, double top, double height, const std::vector<double>& widths) {
  TextLineMetrics line;
  line.top = top;
  line.height = height;
  line.stops.reserve(widths.size() + 1);
  double x = left;
  line.stops.push_back(x);
  for (double w : widths) line.stops.push_back(x += w);
  return line;
}

// With x at 100 and a width of 40, anchor 0 starts at 100, anchor 1 at 80 and anchor 2 at 60.
double left_edge(double x, double width, std::int32_t anchor) {
  return anchor == 1 ? x - width / 2 : anchor == 2 ? x - width : x;
}

// The index in the stops a local x falls on: the nearer end of its interval.
std::size_t stop_index(const std::vector<double>& stops, double x) {
  if (stops.empty() || x <= stops.front()) return 0;
  const std::size_t n = stops.size() - 1;
  if (n == 0) return 0;
  // Starts from the last interval, which then also serves a point beyond the final stop. For stops
  // 0, 10 and 30, x = 50 finds no interval, stays in the last one and lands on index 2.
  std::size_t i = n - 1;
  for (std::size_t k = 0; k < n; ++k) {
    if (x < stops[k + 1]) {
      i = k;
      break;
    }
  }
  // A point exactly halfway goes to the lower stop. With stops 0, 10 and 30, x = 20 gives index 1
  // and x = 21 gives index 2.
  return x > (stops[i] + stops[i + 1]) / 2 ? i + 1 : i;
}

bool is_tspan(const svgscene::Node& n) {
  return n.kind == svgscene::ElementKind::tspan || svgscene::local_name(n.tag) == "tspan";
}

}  // namespace

// Ems scale by the font size and points by 4/3, so "0.1em" at size 20 gives 2 and "3pt" gives 4. A
// number with another ending is taken as it stands, and text without a number gives 0.
double te_spacing_length(std::string_view value, double font_size) {
  const std::string_view v = svgscene::trim_blanks(value);
  if (v == "normal") return 0;
  double n = 0;
  if (!leading_number(v, &n)) return 0;
  double out = n;
  if (v.size() >= 2 && v.substr(v.size() - 2) == "em") {
    out = n * font_size;
  } else if (v.size() >= 2 && v.substr(v.size() - 2) == "pt") {
    out = n * 4.0 / 3.0;
  }
  // The product can overflow even when both factors are finite, so the result is checked again.
  return std::isfinite(out) ? out : 0;
}

std::vector<std::size_t> te_code_point_bounds(std::string_view text) {
  std::vector<std::size_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    out.push_back(i);
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte alone decides the step. A stray continuation byte counts as one position, and
    // the step is cut at the end of the text, so malformed input still advances and ends. Bytes C3
    // A9 61 give the bounds 0, 2 and 3.
    const std::size_t step = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    i = std::min(text.size(), i + step);
  }
  out.push_back(text.size());
  return out;
}

// Empty or missing values leave the inherited setting in place, so calling this from the outermost
// node inward gives inheritance. The size has to be settled before the spacings, because their em
// lengths use this node's own size.
void te_apply_font_props(const svgscene::Node& node, TextFont& font, std::int32_t& anchor) {
  const auto value = [&node](std::string_view name) {
    return svgscene::trim(svgscene::own_presentation_value(node, name));
  };
  double n = 0;
  if (std::string v = value("font-family"); !v.empty()) font.family = v;
  if (leading_number(value("font-size"), &n) && n > 0) font.size = n;
  if (std::string v = value("font-weight"); !v.empty()) read_weight(v, font.weight);
  if (std::string v = value("font-style"); !v.empty()) font.slant = read_slant(v);
  const std::string anchor_value = value("text-anchor");
  if (std::string v = value("letter-spacing"); !v.empty()) font.letter_spacing = te_spacing_length(v, font.size);
  if (std::string v = value("word-spacing"); !v.empty()) font.word_spacing = te_spacing_length(v, font.size);
  if (std::string v = value("font-stretch"); !v.empty()) svgscene::parse_font_stretch(v, font.width, font.stretch);
  if (std::string v = value("font-variation-settings"); !v.empty()) {
    font.variations = svgscene::parse_font_variation_settings(v);
  }
  // The scales are percentages: 150 becomes a factor of 1.5. Zero and negative values are ignored
  // and the inherited factor stays.
  if (leading_number(value("data-wexo-hscale"), &n) && n > 0) font.scale_x = n / 100;
  if (leading_number(value("data-wexo-vscale"), &n) && n > 0) font.scale_y = n / 100;
  if (std::string v = value("font-kerning"); !v.empty()) {
    if (v == "none") font.kerning = false;
    if (v == "auto" || v == "normal") font.kerning = true;
  }
  // Read after font-kerning, so it wins where both are given. Words outside the two lists change
  // nothing.
  if (std::string v = value("data-wexo-kerning"); !v.empty()) {
    if (v == "0" || v == "off" || v == "none") font.kerning = false;
    if (v == "auto" || v == "normal") font.kerning = true;
  }
  // The incoming anchor is physical and was worked out under the parent's direction. That
  // direction has to be saved before this node's own "direction" replaces it, or an inherited
  // anchor would be mirrored back wrongly below.
  const bool rtl_before = font.bidi_level == 1;
  if (std::string v = svgscene::ascii_lower(value("direction")); !v.empty()) {
    if (v == "rtl") font.bidi_level = 1;
    if (v == "ltr") font.bidi_level = 0;
  }
  if (std::string v = value("data-wexo-digits"); !v.empty()) font.digits = svgscene::parse_digit_style(v);
  if (std::string v = value("font-variant-ligatures"); !v.empty()) {
    svgscene::parse_ligatures(v, font.ligatures, font.discretionary_ligatures);
  }
  std::int32_t logical = 0;
  // Without an own text-anchor the inherited one is turned back into start or end, so it follows a
  // change of direction. A left-to-right parent with anchor 0 and a right-to-left child gives
  // logical start, which becomes physical 2.
  if (anchor_value.empty()) {
    logical = rtl_before ? mirror_anchor(anchor) : anchor;
  } else {
    logical = anchor_value == "end" ? 2 : anchor_value == "middle" ? 1 : 0;
  }
  anchor = font.bidi_level == 1 ? mirror_anchor(logical) : logical;
}

void te_resolve_text_font(const svgscene::Node& root, std::uint64_t id, TextFont& font, std::int32_t& anchor) {
  std::vector<const svgscene::Node*> path;
  // Depth-first over element children, keeping the way down.
  const auto walk = [&](const auto& self, const svgscene::Node& node) -> bool {
    // A node that is not an element stays off the path but its element children are still
    // searched, so the walk can begin at a root that carries no properties itself.
    if (node.type == svgscene::NodeType::element) path.push_back(&node);
    if (node.id == id && node.type == svgscene::NodeType::element) return true;
    for (const svgscene::Node& child : node.children) {
      if (child.type == svgscene::NodeType::element && self(self, child)) return true;
    }
    // A branch without the node takes itself off again, so on success the path holds the ancestors
    // and the node, outermost first.
    if (node.type == svgscene::NodeType::element) path.pop_back();
    return false;
  };
  // When the id is not found, the font and anchor stay as the caller passed them.
  if (!walk(walk, root)) return;
  for (const svgscene::Node* step : path) te_apply_font_props(*step, font, anchor);
}

// Works on a copy, so the base font can serve the next cluster. Keys that are absent or unusable
// keep the base value.
TextFont te_font_with_char_style(const TextFont& base, const svgscene::StyleMap& style) {
  TextFont f = base;
  const auto get = [&style](const char* key) -> std::string {
    const auto it = style.find(key);
    return it == style.end() ? std::string() : it->second;
  };
  double n = 0;
  if (std::string v = get("ff"); !v.empty()) f.family = v;
  if (leading_number(get("fs"), &n) && n > 0) f.size = n;
  if (std::string v = get("fw"); !v.empty()) read_weight(v, f.weight);
  if (std::string v = get("fi"); !v.empty()) f.slant = read_slant(v);
  // Tracking is in thousandths of an em and is computed after "fs", so it scales with the new
  // size: 50 at size 20 gives 1 unit. Zero and negative values are accepted here, unlike for the
  // size.
  if (leading_number(get("ts"), &n)) f.letter_spacing = n / 1000 * f.size;
  return f;
}

// Numbers are compared exactly. That suits fonts derived from the same inputs by the same steps,
// and a tiny difference merely splits a run in two.
bool te_same_run_font(const TextFont& a, const TextFont& b) {
  return a.family == b.family && a.size == b.size && a.weight == b.weight && a.slant == b.slant &&
         a.letter_spacing == b.letter_spacing && a.width == b.width && a.stretch == b.stretch &&
         a.variations == b.variations && a.scale_x == b.scale_x && a.scale_y == b.scale_y && a.kerning == b.kerning;
}

namespace {

// The first value of a "dx" or "dy" list as a length in user units: a plain
// number or pixels, ems and exes of the font; 0 for anything else.
double first_offset(const svgscene::Node& node, const char* name, const TextFont& font) {
  const svgscene::Attr* a = node.find_attr(name);
  if (a == nullptr) return 0;
  double v = 0;
  std::size_t used = 0;
  if (!svgscene::parse_leading_number(a->value, &v, &used) || !std::isfinite(v)) return 0;
  const std::string_view unit = svgscene::trim_blanks(std::string_view(a->value).substr(used));
  const std::string_view first = unit.substr(0, unit.find_first_of(" ,"));
  if (first.empty() || first == "px") return v;
  // For a font of size 20, "1.5em" moves by 30. An ex counts as half an em, so "2ex" moves by 20.
  if (first == "em") return v * font.size;
  if (first == "ex") return v * font.size / 2;
  return 0;
}

}  // namespace

bool te_collect_styled_runs(const svgscene::Node& node, const TextFont& font, std::int32_t anchor,
                            std::vector<TextRunChunk>& chunks, std::size_t& current, double& x, double& y) {
  // The position and the current chunk are shared by reference through the whole recursion. A
  // tspan that sets just "y" therefore keeps the x reached before it.
  const bool has_x = node.find_attr("x") != nullptr;
  const bool has_y = node.find_attr("y") != nullptr;
  if (has_x) x = node.num_attr("x", x);
  if (has_y) y = node.num_attr("y", y);
  // A node with a position of its own opens a chunk, and so does the first node visited, so there
  // is a chunk to append to before any text is reached.
  if (has_x || has_y || chunks.empty()) {
    // A line placed by its offset from the one before ("x" and "dy")
    // starts where SVG puts it.
    x += first_offset(node, "dx", font);
    y += first_offset(node, "dy", font);
    chunks.push_back({x, y, anchor, {}});
    current = chunks.size() - 1;
  }
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::text) {
      // Text goes to the chunk opened last, even when a nested tspan opened it. Text that follows
      // such a tspan in its parent therefore joins the tspan's chunk but keeps the parent's font.
      chunks[current].runs.push_back({svgscene::decode_char_refs(child.text), font});
      continue;
    }
    if (child.type != svgscene::NodeType::element) continue;
    const std::string_view name = svgscene::local_name(child.tag);
    // These elements take their text or its placement from elsewhere, so the gathering stops. The
    // chunks may be partly filled by then and callers must discard them on false.
    if (name == "textPath" || name == "textpath" || name == "tref" || name == "altGlyph") return false;
    if (!is_tspan(child)) continue;
    TextFont child_font = font;
    std::int32_t child_anchor = anchor;
    te_apply_font_props(child, child_font, child_anchor);
    if (!te_collect_styled_runs(child, child_font, child_anchor, chunks, current, x, y)) return false;
  }
  return true;
}

void TextEditMetrics::resolveTextFontFor(const svgscene::Scene* scene, std::uint64_t id, TextFont& font,
                                         std::int32_t& anchor) {
  font = TextFont{};
  anchor = 0;
  if (scene) te_resolve_text_font(scene->root, id, font, anchor);
}

void TextEditMetrics::adoptBounds(svgscene::TextEditor& editor, std::vector<std::size_t> bounds) {
  // Offsets that do not span the content would place carets outside it or make its end
  // unreachable. Code point starts take their place, and for empty content they come to the single
  // offset 0.
  if (!bounds_consistent(bounds, editor.content.size())) bounds = te_code_point_bounds(editor.content);
  teGraphemeBytes = std::move(bounds);
  editor.metrics_forward(teGraphemeBytes);
}

void TextEditMetrics::rebuildTextMetrics(const svgscene::Scene* scene, svgscene::TextEditor* editor,
                                         svgscene::TextEngine& engine) {
  // Everything is emptied before the early return, so a missing editor, a read-only one or an
  // engine that is not ready leaves no stale stops behind. The font, anchor and position are
  // inputs and stay untouched.
  teMetrics = {};
  teML = {};
  teMLBaseline.clear();
  teGraphemeBytes.clear();
  teTPCaret.clear();
  teMulti = false;
  if (!editor || !editor->editable || !engine.ready()) return;
  if (teTextPath || editor->on_path) {
    rebuildTextPathMetrics(scene, *editor, engine);
    return;
  }
  // Area text skips the multi-line route and is measured below as one line; its hits are answered
  // by the editor instead.
  if (!teArea && !editor->is_area) {
    teMulti = editor->multiline;
    if (teMulti) {
      rebuildPointLineMetrics(scene, *editor, engine);
      return;
    }
  }
  const std::string& content = editor->content;
  Measured m = measure_text(engine, content, teFont);
  if (!content.empty() && editor->has_runs() && m.bounds.size() >= 2 && bounds_consistent(m.bounds, content.size())) {
    const std::vector<std::size_t> bounds = m.bounds;
    // The plain measurement supplies the clusters and the runs then replace their widths and
    // extents. The result can be ignored because a failure leaves the plain values. Styles are
    // looked up through byte offsets, which are converted to the editor's index.
    measure_runs(
        engine, content, bounds,
        [&](std::size_t t) { return te_font_with_char_style(teFont, editor->char_style_at(editor->index_at_byte(bounds[t]))); },
        m);
  }
  // With the baseline at 100, an ascent of -16 and a descent of 4, the line's top is 84 and its
  // height 20.
  teMetrics = line_from(left_edge(teElemX, m.advance, teAnchor), teElemY + m.ascent, m.descent - m.ascent, m.widths);
  adoptBounds(*editor, m.bounds);
}

void TextEditMetrics::rebuildPointLineMetrics(const svgscene::Scene* scene, svgscene::TextEditor& editor,
                                              svgscene::TextEngine& engine) {
  teML = {};
  teMLBaseline.clear();
  teGraphemeBytes.clear();
  const svgscene::Node* node = scene ? scene->find(editor.node_id) : nullptr;
  // With the node gone the line list stays empty, and the query methods test for that before they
  // index into it.
  if (!node) return;
  const std::string& content = editor.content;
  struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
    double x = 0;
    double y = 0;
    TextFont font;
    std::int32_t anchor = 0;
    const svgscene::Node* tspan = nullptr;
  };
  std::vector<Line> lines;
  // A trailing newline produces an empty last line and empty content produces one empty line, so
  // the list has at least one entry. "ab\n" gives the byte ranges 0 to 2 and 3 to 3.
  for (std::size_t start = 0;;) {
    const std::size_t nl = content.find('\n', start);
    Line line;
    line.start = start;
    line.end = nl == std::string::npos ? content.size() : nl;
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::vector<Line> tspans;
  for (const svgscene::Node& child : node->children) {
    if (child.type != svgscene::NodeType::element) continue;
    if (!is_tspan(child) || !child.find_attr("x") || !child.find_attr("y")) {
      // One child that is not a fully positioned tspan makes the pairing of children with lines
      // unreliable, so the whole list is dropped rather than matched in part.
      tspans.clear();
      break;
    }
    Line t;
    t.x = child.num_attr("x", 0);
    t.y = child.num_attr("y", 0);
    t.font = teFont;
    t.anchor = teAnchor;
    te_apply_font_props(child, t.font, t.anchor);
    t.tspan = &child;
    tspans.push_back(t);
  }
  // Lines pair with tspans by order, and that is trusted only when the counts agree. Otherwise
  // line i sits i leadings below the element: with y = 50 and a leading of 24, the third line is
  // at 98.
  const bool matched = tspans.size() == lines.size();
  const double leading = editor.line_leading();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (matched) {
      line.x = tspans[i].x;
      line.y = tspans[i].y;
      line.font = tspans[i].font;
      line.anchor = tspans[i].anchor;
      line.tspan = tspans[i].tspan;
    } else {
      line.x = teElemX;
      line.y = teElemY + static_cast<double>(i) * leading;
      line.font = teFont;
      line.anchor = teAnchor;
    }
  }
  std::vector<std::size_t> all_bounds;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string text = content.substr(line.start, line.end - line.start);
    Measured m = measure_text(engine, text, line.font);
    // Widths and bounds must pair up, or the stops would drift from the byte offsets. On a
    // mismatch the line is measured one code point at a time, which restores one width per
    // interval at the cost of shaping across them.
    if (!text.empty() && (!bounds_consistent(m.bounds, text.size()) || m.bounds.size() != m.widths.size() + 1)) {
      m.bounds = te_code_point_bounds(text);
      m.widths.clear();
      for (std::size_t k = 0; k + 1 < m.bounds.size(); ++k) {
        m.widths.push_back(engine.advance(text.substr(m.bounds[k], m.bounds[k + 1] - m.bounds[k]), line.font));
      }
    }
    const bool has_elements = line.tspan &&
        std::any_of(line.tspan->children.begin(), line.tspan->children.end(),
                    [](const svgscene::Node& c) { return c.type == svgscene::NodeType::element; });
    if (!text.empty() && matched && has_elements && m.bounds.size() >= 2) {
      std::vector<TextRunChunk> chunks;
      std::size_t current = 0;
      double x = line.x, y = line.y;
      const bool ok = te_collect_styled_runs(*line.tspan, line.font, line.anchor, chunks, current, x, y);
      std::vector<std::pair<std::size_t, TextFont>> run_starts;  // byte start within the line, font
      std::string joined;
      for (const TextRunChunk& c : chunks) {
        for (const TextRunChunk::Run& r : c.runs) {
          run_starts.push_back({joined.size(), r.font});
          joined += r.text;
        }
      }
      // The run starts are byte offsets into the joined text, so they apply to this line only if
      // both strings are identical. While the scene and the editor differ, the line keeps its
      // plain measurement.
      if (ok && !run_starts.empty() && joined == text) {
        const std::vector<std::size_t> bounds = m.bounds;
        measure_runs(
            engine, text, bounds,
            [&](std::size_t t) {
              // Picks the last run that starts at or before the cluster. A cluster that spans two
              // runs takes the font of the first, and an empty run gives way to the one that
              // starts at the same byte.
              std::size_t r = 0;
              while (r + 1 < run_starts.size() && run_starts[r + 1].first <= bounds[t]) ++r;
              return run_starts[r].second;
            },
            m);
      }
    }
    // The width is summed from the same widths that make the stops, so the anchor places exactly
    // the span the carets cover.
    double width = 0;
    for (double w : m.widths) width += w;
    teML.lines.push_back(line_from(left_edge(line.x, width, line.anchor), line.y + m.ascent, m.descent - m.ascent, m.widths));
    teMLBaseline.push_back(line.y);
    for (std::size_t k = 0; k + 1 < m.bounds.size(); ++k) all_bounds.push_back(line.start + m.bounds[k]);
    // The line's end is the stop before its newline and the next line's start is the stop after
    // it, so a newline takes one caret step. "ab\ncd" gives 0, 1, 2, 3, 4 and 5.
    if (i + 1 < lines.size()) all_bounds.push_back(line.end);
  }
  all_bounds.push_back(content.size());
  if (!teML.lines.empty()) teMetrics = teML.lines.front();
  adoptBounds(editor, std::move(all_bounds));
}

void TextEditMetrics::rebuildTextPathMetrics(const svgscene::Scene* scene, svgscene::TextEditor& editor,
                                             svgscene::TextEngine& engine) {
  teMetrics = {};
  teTPCaret.clear();
  teGraphemeBytes.clear();
  if (!scene || !scene->find(editor.node_id)) return;
  // Offsets are set before the path is resolved, so the caret still maps to bytes when there is no
  // usable path. Code points are used here, not measured clusters.
  adoptBounds(editor, te_code_point_bounds(editor.content));
  TextPathRun run;
  if (!te_text_path_run(scene->root, engine, editor.node_id, run)) return;
  std::vector<svgscene::GlyphPlacement> glyphs;
  engine.layout_on_path(nullptr, run.chunk, run.geom, run.opts, &glyphs, nullptr);
  const svgscene::TextMeasure m = engine.measure(run.content.empty() ? std::string(" ") : run.content, run.font);
  const double s = svgscene::text_path_baseline_shift(run.opts.align, m.ascent, m.descent);
  const double a = s + m.ascent;
  const double d = s + m.descent;
  // Flipped text runs against the path's direction, so the step from a glyph's middle to its edges
  // changes sign.
  const double f = run.opts.flip ? -1 : 1;
  const std::size_t stops = editor.count() + 1;
  for (std::size_t i = 0; i < stops; ++i) {
    double dist = std::max(0.0, run.opts.start_offset);
    double angle = 0;
    if (!glyphs.empty()) {
      const svgscene::GlyphPlacement& g = glyphs[std::min(i, glyphs.size() - 1)];
      const double half = (g.advance_end - g.advance_start) / 2;
      // A glyph's arc is its middle. With arc 50 and a half advance of 4, the caret before it is
      // at 46, and after the last glyph at 54; flipped, the two change places.
      dist = i < glyphs.size() ? g.arc - f * half : g.arc + f * half;
      angle = g.angle;
    }
    double px = 0, py = 0, tangent = 0;
    if (svgscene::text_path_point_at(run.geom, dist, px, py, tangent)) {
      // The clamped branch that follows serves a stop that has run off the path: it is held at the
      // nearer end and takes its angle from the tangent there, turned half round for flipped text.
      if (glyphs.empty()) angle = 0;
    } else if (svgscene::text_path_point_at(run.geom, std::clamp(dist, 0.0, run.geom.total), px, py, tangent)) {
      angle = tangent + (run.opts.flip ? M_PI : 0);
    } else {
      // Repeating the previous stop keeps the list in step with the caret indexes.
      if (!teTPCaret.empty()) teTPCaret.push_back(teTPCaret.back());
      continue;
    }
    const double sn = std::sin(angle), cs = std::cos(angle);
    // The ends lie on the normal through the path point. At (100, 50) with angle 0, a = -16 and d
    // = 4, the caret runs from (100, 34) to (100, 54).
    teTPCaret.push_back({px - a * sn, py + a * cs, px - d * sn, py + d * cs, px, py});
  }
  if (!teTPCaret.empty()) {
    teMetrics.top = teTPCaret.front().topY;
    teMetrics.height = std::max(d - a, 1.0);
    teMetrics.stops = {teTPCaret.front().baseX};
  }
}

// The result is never null: without multi-line data it is the single line's metrics. It points
// into this object, so it must not be kept across a rebuild.
const TextLineMetrics* TextEditMetrics::teFocusLineMetrics(const svgscene::TextEditor* editor) const {
  if (teMulti && editor && !teML.lines.empty()) {
    const std::size_t line = std::min(editor->focus_line(editor->caret), teML.lines.size() - 1);
    return &teML.lines[line];
  }
  return &teMetrics;
}

double TextEditMetrics::teFocusLineBaselineY(const svgscene::TextEditor* editor) const {
  if (teMulti && editor && !teMLBaseline.empty()) {
    return teMLBaseline[std::min(editor->focus_line(editor->caret), teMLBaseline.size() - 1)];
  }
  return teElemY;
}

double TextEditMetrics::teFocusCaretLocalX(const svgscene::TextEditor* editor) const {
  if (!editor) return teElemX;
  if (teMulti && !teML.lines.empty()) {
    const std::size_t line = std::min(editor->focus_line(editor->caret), teML.lines.size() - 1);
    const std::vector<double>& stops = teML.lines[line].stops;
    if (stops.empty()) return teElemX;
    const std::size_t first = line < editor->line_starts.size() ? editor->line_starts[line] : 0;
    // Stops count from the line's start while the caret counts through the whole text. With a line
    // starting at index 3, caret 4 reads stop 1.
    const std::size_t in_line = editor->caret > first ? editor->caret - first : 0;
    return stops[std::min(in_line, stops.size() - 1)];
  }
  const std::vector<double>& stops = teMetrics.stops;
  if (stops.empty()) return teElemX;
  return stops[std::min<std::size_t>(editor->caret, stops.size() - 1)];
}

std::size_t TextEditMetrics::teHitToCaretAtLocal(const svgscene::TextEditor* editor, svgscene::Point p) const {
  if (!editor) return 0;
  if (teArea || editor->is_area) return editor->area_hit_caret(p.x, p.y);
  if (teTextPath || editor->on_path) {
    std::size_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < teTPCaret.size(); ++i) {
      const double dx = teTPCaret[i].baseX - p.x, dy = teTPCaret[i].baseY - p.y;
      // A strict comparison lets the earliest stop win a tie, which matters where stops were
      // repeated or held at the path's end.
      if (dx * dx + dy * dy < best_d) {
        best_d = dx * dx + dy * dy;
        best = i;
      }
    }
    return best;
  }
  if (teMulti && !teML.lines.empty()) {
    std::size_t line = teML.lines.size();
    for (std::size_t i = 0; i < teML.lines.size(); ++i) {
      // The bottom edge belongs to the next line, so touching lines do not both claim it. Where
      // boxes overlap, the upper line wins.
      if (teML.lines[i].top <= p.y && p.y < teML.lines[i].top + teML.lines[i].height) {
        line = i;
        break;
      }
    }
    // A point above, below or between the boxes goes to the line with the smallest vertical gap,
    // so a click outside the text still finds a caret.
    if (line == teML.lines.size()) {
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < teML.lines.size(); ++i) {
        const TextLineMetrics& l = teML.lines[i];
        const double d = p.y < l.top ? l.top - p.y : std::max(0.0, p.y - (l.top + l.height));
        if (d < best_d) {
          best_d = d;
          line = i;
        }
      }
    }
    const std::size_t first = line < editor->line_starts.size() ? editor->line_starts[line] : 0;
    // The last position of a line is the one before its newline. With lines starting at 0 and 3
    // the first is capped at 2, so a click far to the right does not jump to the next line.
    const std::size_t limit =
        line + 1 < editor->line_starts.size() ? editor->line_starts[line + 1] - 1 : editor->count();
    return std::min(first + stop_index(teML.lines[line].stops, p.x), limit);
  }
  return stop_index(teMetrics.stops, p.x);
}

std::size_t TextEditMetrics::caretJSIndex(const svgscene::TextEditor* editor) const {
  if (!editor || teGraphemeBytes.empty()) return 0;
  std::size_t bytes = teGraphemeBytes[std::min(editor->caret, teGraphemeBytes.size() - 1)];
  bytes = std::min(bytes, editor->content.size());
  const std::string_view prefix = std::string_view(editor->content).substr(0, bytes);
  // Counts UTF-16 units before the caret: a two-byte letter adds 1 and a four-byte character adds
  // 2. If the prefix is not valid UTF-8, the byte count is returned instead.
  return is_valid_utf8(prefix) ? svgscene::utf16_units(prefix, 0, prefix.size()) : bytes;
}

}  // namespace skiabridge
