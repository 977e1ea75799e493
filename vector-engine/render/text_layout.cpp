/*
 * Lays out one SVG text element for the text engine and turns such a layout into outline path
 * data. layoutTextBlocks cuts the element's children at each textPath; for each part gather
 * collects the displayed characters and the elements positioning them, placements_of works out
 * each character's position, and build_chunks cuts the characters into chunks and styled spans.
 * walk_text_blocks then goes through the blocks in document order, passing one pen from block to
 * block. text_outline_pieces sets up its own context, runs both steps and finds each outline's
 * source node through the run sink, whose order must match the order of the spans.
 */
#include "vector-engine/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/geometry/svg_lengths.h"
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

// Takes ownership of a pattern reference; null for a null pattern.
PatternRef adopt_pattern(cairo_pattern_t* pattern) {
  if (pattern == nullptr) return nullptr;
  return PatternRef(cairo::Pattern(pattern));
}

// Scales the alpha in the top byte and leaves the colour bits alone: 0x80FF0000 at opacity 0.5 has
// alpha 128 * 0.5 = 64 and gives 0x40FF0000. The clamp keeps the product within the byte.
std::uint32_t with_opacity(std::uint32_t color, double opacity) {
  const double a = static_cast<double>(color >> 24) * std::clamp(opacity, 0.0, 1.0);
  return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (color & 0x00FFFFFFu);
}

// Colour or gradient of one paint of a run.
void set_run_paint(Ctx& ctx, TextPaint& paint, const std::string& ref, std::uint32_t color, double opacity) {
  // A reference that yields no shader falls through to the plain colour, so the run still has a
  // paint. Only shaders really made are counted.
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
  // Outline mode ignores the style: even text without a fill gets a default fill paint, no stroke
  // is kept, and no gradient is looked up or counted.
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
    // Width, dashes and dash offset are scaled by the same factor, so the dash pattern keeps its
    // proportion to the line: with 2, a width of 1.5 and dashes 4 and 2 become 3, 8 and 4. The
    // miter limit is a ratio and stays as it is.
    const double k = ctx.text_stroke_factor;
    TextPaint& p = span.stroke;
    span.has_stroke = true;
    p.stroke = true;
    p.antialias = ctx.antialias();
    p.stroke_width = s.stroke_width * k;
    static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                    CAIRO_LINE_JOIN_BEVEL};
    // The clamps keep style numbers outside 0 to 2 from reading past the tables: a cap of 7 is
    // drawn square, a join of -1 mitered.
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
  // In the Unicode bidirectional algorithm odd levels run right to left, so 1 marks right-to-left
  // text and 0 left-to-right.
  f.bidi_level = s.rtl ? 1 : 0;
  f.digits = s.digits;
  f.ligatures = s.common_ligatures;
  f.discretionary_ligatures = s.discretionary_ligatures;
  return f;
}

namespace {

// The font and paints of a decorating element, with those around it.
std::shared_ptr<const TextDecorationStyle> decoration_style(Ctx& ctx, const ComputedStyle& decorating) {
  auto decoration = std::make_shared<TextDecorationStyle>();
  decoration->font = font_of(decorating);
  // run_paints writes into a span, so a scratch span takes the paints before they are moved out.
  // Gradients used by decorations are therefore counted in the result as well.
  TextSpan painted;
  run_paints(ctx, decorating, painted);
  decoration->has_fill = painted.has_fill;
  decoration->fill = std::move(painted.fill);
  decoration->has_stroke = painted.has_stroke;
  decoration->stroke = std::move(painted.stroke);
  // Recurses outward from one decorating element to the next and ends at the first that has none
  // around it or whose surrounding one draws no lines.
  if (decorating.decorating && decorating.decorating->text_decoration != 0) {
    decoration->outer = decoration_style(ctx, *decorating.decorating);
    decoration->outer_lines = decorating.decorating->text_decoration;
  }
  return decoration;
}

// What a span carries of its style: font, paints, decoration and spacing.
TextSpan styled_span(Ctx& ctx, const ComputedStyle& s) {
  TextSpan span;
  span.font = font_of(s);
  run_paints(ctx, s, span);
  span.preserve_space = s.preserve_space;
  span.decoration = s.text_decoration;
  if (s.text_decoration != 0 && s.decorating) span.decoration_style = decoration_style(ctx, *s.decorating);
  span.transform = s.text_transform;
  span.small_caps = s.small_caps;
  for (const BaselineShiftStep& step : s.baseline_shifts) {
    TextBaselineShift shift;
    shift.kind = step.kind;
    shift.amount = step.amount;
    // Each step starts from the span's own font, so what the step does not replace, such as
    // kerning, variations, scales and ligatures, carries over to the shifted font.
    shift.font = span.font;
    shift.font.family = step.font_family;
    shift.font.size = step.font_size;
    shift.font.weight = step.font_weight;
    shift.font.slant = step.font_style;
    shift.font.width = step.font_width_class;
    shift.font.stretch = step.font_stretch_percent;
    span.shifts.push_back(std::move(shift));
  }
  span.letter_spacing = s.letter_spacing;
  span.word_spacing = s.word_spacing;
  return span;
}

// What a child element of text content is, by its local name.
enum class ContentKind { text_content, text_path, reference, other };

ContentKind content_kind(const Node& node) {
  if (node.kind == ElementKind::tspan) return ContentKind::text_content;
  // The local name drops a namespace prefix, and lowering the case lets "textPath" match
  // "textpath"; names compared below must be in lower case.
  const std::string name = ascii_lower(local_name(node.tag));
  if (name == "tspan" || name == "a" || name == "altglyph") return ContentKind::text_content;
  if (name == "textpath") return ContentKind::text_path;
  if (name == "tref") return ContentKind::reference;
  return ContentKind::other;
}

// The positions, offsets and rotations of one character, as its nearest
// positioned ancestor gives them.
struct CharPlacement {
  // Empty is not the same as 0: an x of 0 still starts a new chunk, while an empty one lets the
  // text run on.
  std::optional<double> x, y;
  double dx = 0, dy = 0;
  std::optional<double> rotate;
};

// The character data of one text node, after white-space handling.
struct TextPiece {
  const Node* node = nullptr;
  std::shared_ptr<const ComputedStyle> style;
  std::string text;                  // display text
  std::vector<std::size_t> starts;  // byte offset of each character, then the length
  std::size_t first_char = 0;        // index of its first character in the block
};

// A positioned element and the characters of its content, [begin, end).
// Its lists are read from `list_start` on: the characters of its content in
// earlier blocks took the values before. Along a path only its rotations
// apply.
struct PositionedRange {
  const Node* element = nullptr;
  std::shared_ptr<const ComputedStyle> style;
  std::size_t begin = 0, end = 0;
  std::size_t list_start = 0;
  bool rotate_only = false;
};

// The content of one block, filled by gather over all its nested elements. `chars` numbers the
// characters across the pieces, and the ranges use the same numbers. `last_was_space` starts out
// true in each block and is handed to span_display_text for each text node in turn.
struct BlockContent {
  std::vector<TextPiece> pieces;
  std::vector<PositionedRange> ranges;  // outermost first
  std::size_t chars = 0;
  bool last_was_space = true;
};

// Whether the element positions its characters, in one pass over its
// attributes; forced lengths are noted.
bool positions_characters(Ctx& ctx, const Node& element) {
  // The loop does not stop at the first positioning attribute, since a forced length may still
  // follow and has to be noted.
  bool positions = false;
  bool forced = false;
  for (const Attr& a : element.attrs) {
    const std::string_view name = local_name(a.qname);
    if (name == "x" || name == "y" || name == "dx" || name == "dy" || name == "rotate") positions |= a.has_value;
    if (name == "textLength" || name == "lengthAdjust") forced = true;
  }
  if (forced) ctx.note("text-advanced");
  return positions;
}

// Gathers the characters below `element` (its children [begin, end)),
// skipping text paths: those are blocks of their own. `list_start` is the
// number of the element's characters in blocks before (a text's, after a
// text path).
void gather(Ctx& ctx, const Node& element, const std::shared_ptr<const ComputedStyle>& style, std::size_t begin,
            std::size_t end, BlockContent& content, std::size_t list_start = 0) {
  // The index is taken before the children add their own ranges. An index is kept rather than a
  // pointer, because the vector may move its elements as it grows.
  const std::size_t range_index = content.ranges.size();
  if (positions_characters(ctx, element)) {
    content.ranges.push_back({&element, style, content.chars, content.chars, list_start});
  }
  for (std::size_t i = begin; i < end && i < element.children.size(); ++i) {
    const Node& child = element.children[i];
    if (child.type == NodeType::element) {
      switch (content_kind(child)) {
        case ContentKind::text_content: {
          // A span not shown, or for other readers' languages, holds no characters.
          const Attr* lang = child.find_attr("systemLanguage");
          // Leaving before the recursion also means that such a span uses up no entries of the
          // position lists around it.
          if (hidden_by_display(child) || (lang != nullptr && !language_matches(lang->value, ctx.language))) break;
          // The nested element lies wholly within this block, so its own lists are read from their
          // first entry and `list_start` stays 0.
          gather(ctx, child, std::make_shared<const ComputedStyle>(resolve_style(*style, child)), 0,
                 child.children.size(), content);
          break;
        }
        case ContentKind::text_path:
        case ContentKind::reference: ctx.note("text-advanced"); break;
        case ContentKind::other: break;
      }
      continue;
    }
    if (child.type != NodeType::text) continue;
    TextPiece piece;
    piece.node = &child;
    piece.style = style;
    TextSpan raw;
    raw.text = decode_char_refs(child.text);
    piece.text = span_display_text(raw, style->preserve_space, content.last_was_space);
    // UTF-8 continuation bytes have the form 10xxxxxx, so any other byte starts a character. "aé"
    // is three bytes long and gives the starts 0 and 1, then the length 3: two characters. An
    // empty text gives just the 0 of its length.
    for (std::size_t b = 0; b < piece.text.size(); ++b) {
      if ((static_cast<unsigned char>(piece.text[b]) & 0xC0) != 0x80) piece.starts.push_back(b);
    }
    piece.starts.push_back(piece.text.size());
    piece.first_char = content.chars;
    content.chars += piece.starts.size() - 1;
    content.pieces.push_back(std::move(piece));
  }
  // Now that the children are in, the range gets its end. The element is compared because, when
  // this one positions nothing, the index may be past the end or belong to a range added by a
  // child.
  if (range_index < content.ranges.size() && content.ranges[range_index].element == &element) {
    content.ranges[range_index].end = content.chars;
  }
}

// The values of a list attribute: lengths against the viewport side, or
// plain numbers; reading stops at the first that is neither.
std::vector<double> list_values(const Ctx& ctx, const Node& element, std::string_view name, LengthAxis axis,
                                double font_size, bool lengths) {
  std::vector<double> out;
  const Attr* a = element.find_attr(name);
  if (a == nullptr || !a->has_value) return out;
  const LengthFrame frame{ctx.viewport_width, ctx.viewport_height, font_size};
  const std::string& text = a->value;
  for (std::size_t i = 0; i < text.size();) {
    // Any run of commas and white space separates two values, so "10,,20" reads as 10 and 20.
    if (text[i] == ',' || is_ascii_space(text[i])) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < text.size() && text[e] != ',' && !is_ascii_space(text[e])) ++e;
    const std::string_view token(text.data() + i, e - i);
    i = e;
    double v = 0;
    if (lengths ? !read_length(token, axis, frame, &v) : !parse_exact_number(token, &v)) break;
    out.push_back(v);
  }
  return out;
}

// Ranges come outermost first, so a nested element overwrites the values of those around it, and
// where its list is too short the outer values stay. With x="10 20 30" on a text of three
// characters and x="50" on a tspan around the second, the characters get 10, 50 and 30.
std::vector<CharPlacement> placements_of(const Ctx& ctx, const BlockContent& content) {
  std::vector<CharPlacement> placed(content.chars);
  for (const PositionedRange& range : content.ranges) {
    const double size = range.style->font_size;
    const std::size_t n = range.end - range.begin;
    const auto values = [&](std::string_view name, LengthAxis axis) {
      if (range.rotate_only) return std::vector<double>{};
      return list_values(ctx, *range.element, name, axis, size, true);
    };
    const std::vector<double> xs = values("x", LengthAxis::x);
    const std::vector<double> ys = values("y", LengthAxis::y);
    const std::vector<double> dxs = values("dx", LengthAxis::x);
    const std::vector<double> dys = values("dy", LengthAxis::y);
    const std::vector<double> turns = list_values(ctx, *range.element, "rotate", LengthAxis::other, size, false);
    for (std::size_t i = 0; i < n; ++i) {
      CharPlacement& p = placed[range.begin + i];
      // Counts characters from the start of the element, not of the block: after three characters
      // in earlier blocks, the first one here takes the fourth entry of each list.
      const std::size_t k = range.list_start + i;
      if (k < xs.size()) p.x = xs[k];
      if (k < ys.size()) p.y = ys[k];
      if (k < dxs.size()) p.dx = dxs[k];
      if (k < dys.size()) p.dy = dys[k];
      // The last rotation goes on for the rest of the element's characters.
      if (!turns.empty()) p.rotate = turns[std::min(k, turns.size() - 1)];
    }
  }
  return placed;
}

// The chunks of a block: a chunk starts at each character with an absolute
// position, a span at each text node and wherever an offset or rotation
// begins. `x` and `y` are the pen; `positioned` is false until a position
// is known (after a text path).
void build_chunks(Ctx& ctx, const BlockContent& content,
                  std::vector<TextChunk>& chunks, double& y, bool positioned) {
  const std::vector<CharPlacement> placed = placements_of(ctx, content);
  TextChunk* chunk = nullptr;
  bool y_known = positioned;
  auto start_chunk = [&](const CharPlacement* p, const ComputedStyle& style) {
    chunks.push_back({});
    // Adding a chunk may move the others, so the pointer is taken afresh after each push; a
    // pointer from before must not be used.
    chunk = &chunks.back();
    chunk->anchor = effective_anchor(style);
    if (p != nullptr && p->y) {
      y = *p->y;
      y_known = true;
    }
    chunk->x = p != nullptr && p->x ? *p->x : 0;
    // A chunk without an x of its own goes on where the one before it ended. The first chunk of a
    // positioned block has none before it and stays at x 0; after a text path it goes on from the
    // pen instead.
    chunk->continue_x = (p == nullptr || !p->x) && (chunks.size() > 1 || !positioned);
    chunk->y = y;
    // After a text path y stays open until some character gives one; from then on later chunks of
    // the block know theirs.
    chunk->continue_y = !y_known;
  };
  double chunk_dy = 0;  // the pen's y below the chunk's
  for (const TextPiece& piece : content.pieces) {
    const ComputedStyle& style = *piece.style;
    TextSpan* span = nullptr;
    double rotate = 0;
    auto open_span = [&](double dx) {
      chunk->spans.push_back(styled_span(ctx, style));
      span = &chunk->spans.back();
      // The two offsets differ in kind: dx belongs to this span alone, while dy is the sum within
      // the chunk. Offsets of dy 2 and then 3 in one chunk give spans with dy 2 and 5.
      span->dx = dx;
      span->dy = chunk_dy;
      span->rotate = rotate;
      // One entry for each span, in the order they are opened. text_outline_pieces finds source
      // nodes by counting spans, so a span added elsewhere without an entry would shift all later
      // sources.
      if (ctx.run_sink != nullptr) ctx.run_sink->push_back(piece.node);
    };
    const std::size_t count = piece.starts.size() - 1;
    if (count == 0) {
      // A text node left without characters still gets an empty span, and a chunk when none is
      // open, so it keeps its place in the run sink.
      if (chunk == nullptr) start_chunk(nullptr, style);
      open_span(0);
      continue;
    }
    std::size_t c = 0;
    while (c < count) {
      const CharPlacement& p = placed[piece.first_char + c];
      const double turn = p.rotate.value_or(0);
      if (chunk == nullptr || p.x || p.y) {
        start_chunk(&p, style);
        chunk_dy = 0;
        span = nullptr;
      }
      chunk_dy += p.dy;
      // A span carries one dx and one rotation, so a change in either needs a new one. With dx="0
      // 4", "abc" becomes the spans "a" and "bc"; with rotate="10 20" it is cut in the same place,
      // as the third character keeps the rotation of the second.
      if (span == nullptr || p.dx != 0 || p.dy != 0 || turn != rotate) {
        rotate = turn;
        open_span(p.dx);
      }
      // The characters after it that start nothing go along at once.
      std::size_t e = c + 1;
      while (e < count) {
        const CharPlacement& q = placed[piece.first_char + e];
        if (q.x || q.y || q.dx != 0 || q.dy != 0 || q.rotate.value_or(0) != rotate) break;
        ++e;
      }
      // Characters c to e are cut out by their byte offsets. The extra last entry of `starts`
      // makes this work for e == count too.
      span->text.append(piece.text, piece.starts[c], piece.starts[e] - piece.starts[c]);
      c = e;
    }
  }
  y += chunk_dy;
}

// Depth-first from `from`: the element ancestors of `target` below `from`,
// outermost first.
bool chain_to(const Node& from, const Node& target, std::vector<const Node*>& chain) {
  // An element is put on the chain before its subtree is searched and taken off when the target is
  // not there, so a failed search leaves the chain as it was. Neither `from` nor `target` is put
  // on it.
  for (const Node& child : from.children) {
    if (child.type != NodeType::element) continue;
    if (&child == &target) return true;
    chain.push_back(&child);
    if (chain_to(child, target, chain)) return true;
    chain.pop_back();
  }
  return false;
}

// The text element is one line: its last collapsible spaces go.
void drop_line_end_spaces(std::vector<TextBlock>& blocks) {
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
    for (auto chunk = block->chunks.rbegin(); chunk != block->chunks.rend(); ++chunk) {
      for (auto span = chunk->spans.rbegin(); span != chunk->spans.rend(); ++span) {
        // The qualified name is needed, as this function hides the one of the same name in
        // svgscene. Spans are visited from the last one backwards until that function returns
        // true, across chunks and blocks.
        if (svgscene::drop_line_end_spaces(span->text, span->preserve_space)) return;
      }
    }
  }
}

}  // namespace

void walk_text_blocks(Ctx& ctx, std::vector<TextBlock>& blocks, const StraightBlock& straight, const PathBlock& along) {
  Point pen{0, 0};
  for (TextBlock& block : blocks) {
    if (block.text_path == nullptr) {
      if (!block.chunks.empty()) {
        TextChunk& first = block.chunks.front();
        if (first.continue_x) first.x = pen.x;
        if (first.continue_y) first.y = pen.y;
        // The callback thus gets a first chunk with a settled position. Later chunks keep their
        // flags, since only the engine learns where the chunk before them ends.
        first.continue_x = first.continue_y = false;
      }
      straight(block, &pen);
      continue;
    }
    const Node* target = ctx.lookup(href_id(*block.text_path));
    const TextPathGeom geom = target != nullptr ? text_path_geometry(*target) : TextPathGeom{};
    // Written as a negation so that a length that is not a number is skipped as well. A skipped
    // path leaves the pen alone, and the next block goes on from where the last drawn one ended.
    if (!(geom.total > 0)) {
      ctx.note("text-advanced");
      continue;
    }
    TextChunk joined = join_chunks(block.chunks, effective_anchor(block.path_style));
    if (joined.spans.empty()) continue;
    const TextPathOpts opts = text_path_options(*block.text_path, joined.anchor, geom.total);
    along(block, *target, joined, geom, opts, &pen);
  }
}

TextChunk join_chunks(std::vector<TextChunk>& chunks, std::int32_t anchor) {
  // The positions and anchors of the single chunks are dropped here; what remains of the placement
  // is the offset and rotation each span carries. The spans are moved out one by one, so the old
  // chunks keep their number of spans but not their contents.
  TextChunk joined{0, 0, anchor, {}};
  for (TextChunk& c : chunks) {
    for (TextSpan& span : c.spans) joined.spans.push_back(std::move(span));
  }
  return joined;
}

std::int32_t effective_anchor(const ComputedStyle& style) {
  if (!style.rtl) return style.text_anchor;
  // Swaps 0 and 2 and leaves other values, such as the 1 for middle, unchanged.
  return style.text_anchor == 0 ? 2 : (style.text_anchor == 2 ? 0 : style.text_anchor);
}

std::vector<TextBlock> layoutTextBlocks(Ctx& ctx, const Node& text, const ComputedStyle& style) {
  std::vector<TextBlock> blocks;
  const auto text_style = std::make_shared<const ComputedStyle>(style);
  const LengthFrame frame{ctx.viewport_width, ctx.viewport_height, style.font_size};
  double y = length_attr(text, "y", LengthAxis::y, frame, 0);
  bool after_path = false;
  // The text's characters in the blocks so far: its lists go on counting.
  std::size_t chars_before = 0;
  std::size_t i = 0;
  const std::size_t n = text.children.size();
  while (i < n) {
    // Finds the run of children [i, j) before the next textPath. Text, textPath, tspan as children
    // thus give a line block, a path block and a second line block.
    std::size_t j = i;
    while (j < n && !(text.children[j].type == NodeType::element && text.children[j].kind != ElementKind::tspan &&
                      content_kind(text.children[j]) == ContentKind::text_path)) {
      ++j;
    }
    if (j > i) {
      BlockContent content;
      gather(ctx, text, text_style, i, j, content, chars_before);
      chars_before += content.chars;
      TextBlock block;
      build_chunks(ctx, content, block.chunks, y, !after_path);
      // A part without any text node makes no chunks and is dropped; having no spans, it left
      // nothing in the run sink either.
      if (!block.chunks.empty()) blocks.push_back(std::move(block));
    }
    if (j < n) {
      const Node& path = text.children[j];
      TextBlock block;
      // A pointer into the document, not a copy, so the text element must outlive the returned
      // blocks.
      block.text_path = &path;
      block.path_style = resolve_style(style, path);
      BlockContent content;
      gather(ctx, path, std::make_shared<const ComputedStyle>(block.path_style), 0, path.children.size(), content);
      // The text's rotations turn the glyphs on the path too, on top of
      // the path's direction.
      if (text.find_attr("rotate") != nullptr) {
        // Put in front as the outermost range, so rotations given inside the path still win. The
        // list goes on counting: with two characters before the path and rotate="5 10 15", the
        // first glyph on it takes 15.
        content.ranges.insert(content.ranges.begin(), {&text, text_style, 0, content.chars, chars_before, true});
      }
      chars_before += content.chars;
      // A position inside the path must not change the running y of the text, so build_chunks gets
      // a throwaway one.
      double ignored = 0;
      build_chunks(ctx, content, block.chunks, ignored, true);
      // Unlike a line block, a path block is kept even when empty; walk_text_blocks passes over
      // it.
      blocks.push_back(std::move(block));
      after_path = true;
    }
    i = j + 1;
  }
  drop_line_end_spaces(blocks);
  return blocks;
}

}  // namespace renderer

// The language runs the construction of a local static once, even when several threads arrive
// first together. That covers the construction only, not later calls on the engine.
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

  // These counts are thrown away, but the context needs a result to point to, as making a gradient
  // paint adds to it. The result, the frame and the sink are all held by pointer and must live as
  // long as the context.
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

  // Styles inherit, so they are resolved from the root down: for svg, g, text the order is svg,
  // then g from the chain, then the text. When the text is the root itself, it must not be
  // resolved a second time.
  ComputedStyle style = resolve_style(ComputedStyle{}, *svg);
  for (const Node* node : chain) style = resolve_style(style, *node);
  if (svg != &text) style = resolve_style(style, text);
  if (!style.visible) return pieces;

  ViewBox vb;
  // List values such as x and dx are measured against this viewport. It takes the size of the view
  // box where there is one, otherwise the width and height attributes, with 0 for a missing one.
  if (read_view_box(*svg, &vb)) {
    ctx.viewport_width = vb.width;
    ctx.viewport_height = vb.height;
  } else {
    ctx.viewport_width = svg->num_attr("width", 0);
    ctx.viewport_height = svg->num_attr("height", 0);
  }
  std::vector<TextBlock> blocks = layoutTextBlocks(ctx, text, style);
  // Where each block's spans begin in the run sink: spans of blocks that are
  // not drawn still took their places.
  std::unordered_map<const TextBlock*, std::size_t> first_source;
  std::size_t count = 0;
  // Blocks with 2, 3 and 1 spans begin at 0, 2 and 5. The map is keyed by address, so `blocks`
  // must not grow or be reordered before the walk is over.
  for (const TextBlock& block : blocks) {
    first_source[&block] = count;
    for (const TextChunk& c : block.chunks) count += c.spans.size();
  }
  const auto source_at = [&](std::size_t i) { return i < sink.size() ? sink[i] : nullptr; };
  walk_text_blocks(
      ctx, blocks,
      [&](TextBlock& block, Point* pen) {
        std::size_t next = first_source[&block];
        std::vector<std::vector<const Node*>> sources(block.chunks.size());
        for (std::size_t c = 0; c < block.chunks.size(); ++c) {
          // Repeats the order in which build_chunks opened the spans, so that a run's chunk and
          // span numbers lead straight to its node.
          for (std::size_t r = 0; r < block.chunks[c].spans.size(); ++r) sources[c].push_back(source_at(next++));
        }
        for (TextOutlineRun& run : engine.collect_text_runs(block.chunks, pen)) {
          std::string d = write_path_data(run.path);
          if (d.empty()) continue;
          const Node* source = run.chunk < sources.size() && run.span < sources[run.chunk].size()
                                   ? sources[run.chunk][run.span]
                                   : nullptr;
          pieces.push_back({source, std::move(d), std::move(run.fill), std::move(run.fill_opacity)});
        }
      },
      [&](TextBlock& block, const Node&, const TextChunk& joined, const TextPathGeom& geom, const TextPathOpts& opts,
          Point* pen) {
        // The path's content was joined into one chunk, so a run's span number counts through the
        // whole block and only the block's start is added: base 2 and span 1 read sink entry 3.
        const std::size_t base = first_source[&block];
        std::vector<TextOutlineRun> runs;
        std::vector<GlyphPlacement> placements;
        engine.layout_on_path(nullptr, joined, geom, opts, &placements, &runs);
        for (const TextOutlineRun& run : runs) {
          std::string d = write_path_data(run.path);
          if (d.empty()) continue;
          pieces.push_back({source_at(base + run.span), std::move(d), {}, {}});
        }
        // The end point comes from the glyph placements, not from the pieces, so the pen moves on
        // even when no run gave path data.
        text_path_end_point(geom, opts, placements, pen);
      });
  return pieces;
}

}  // namespace svgscene
