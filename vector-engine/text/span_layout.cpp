/*
 * Turns styled spans into positioned glyph runs and decoration lines. layout_spans cuts the list
 * into groups of neighbours that pass shapes_together and lays them out in text order, because the
 * pen, the spacing total and the last-was-space flag go from one group to the next. layout_group
 * joins a group's text, shapes it, then deals the glyphs back to their spans by byte position,
 * adding the spacing and offsets. decoration_rects turns the stored decorations into rectangles
 * for a given origin.
 */
#include "vector-engine/text/span_layout.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene::text_runs {

namespace {

constexpr double kSmallCapsScale = 0.7;
constexpr double kSuperscriptEm = 0.4;
constexpr double kSubscriptEm = 0.2;

// Right-to-left text, or text that may hold some, is shaped span by span:
// its glyphs come back in visual order.
bool may_hold_rtl(const std::string& text) {
  // Continuation bytes end at 0xBF, so only lead bytes can match. The test is coarse: CJK text
  // matches too and merely loses shaping across spans.
  for (unsigned char c : text) {
    if (c >= 0xD6) return true;  // lead bytes from U+0590 on
  }
  return false;
}

// The order of the axes counts: the same settings listed differently compare unequal, which only
// costs the spans their joint shaping.
bool same_variations(const std::vector<FontVariation>& a, const std::vector<FontVariation>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].tag != b[i].tag || a[i].value != b[i].value) return false;
  }
  return true;
}

}  // namespace

// Spacing, dx, dy, rotation, baseline shifts and paints are not compared, because they are handled
// per span after shaping. A new font property that affects shaping must be added here, or a group
// would take its first span's value throughout.
bool shapes_together(const TextSpan& a, const TextSpan& b) {
  const TextFont& f = a.font;
  const TextFont& g = b.font;
  return !a.small_caps && !b.small_caps && f.bidi_level == 0 && g.bidi_level == 0 && f.family == g.family &&
         f.size == g.size && f.weight == g.weight && f.slant == g.slant && f.kerning == g.kerning &&
         f.width == g.width && f.stretch == g.stretch && f.scale_x == g.scale_x && f.scale_y == g.scale_y &&
         f.digits == g.digits && f.ligatures == g.ligatures && f.discretionary_ligatures == g.discretionary_ligatures &&
         same_variations(f.variations, g.variations) && !a.text.empty() && !b.text.empty() && !may_hold_rtl(a.text) &&
         !may_hold_rtl(b.text);
}

namespace {

// One element's lines: `style`'s font and paints, the span's own without.
Decoration decoration_of(TextEngine& engine, const TextSpan& span, std::int32_t lines,
                         const TextDecorationStyle* style, double shift) {
  Decoration d;
  d.flags = lines;
  d.shift = shift;
  d.dy = span.dy;
  const TextFont& request = style != nullptr ? style->font : span.font;
  const FontMetrics metrics = engine.make_font(request).metrics();
  const double size = request.size;
  // Values the font does not give come from the size: at size 16 the underline lies 1.6 below the
  // baseline and is 1 thick. The ascent is negative, so 0.35 of it puts the line-through above the
  // baseline.
  d.underline_position = metrics.underline_position_valid ? metrics.underline_position : 0.1 * size;
  d.underline_thickness = metrics.underline_thickness_valid ? metrics.underline_thickness : size / 16;
  d.strikeout_position = metrics.strikeout_position_valid ? metrics.strikeout_position : 0.35 * metrics.ascent;
  d.strikeout_thickness = metrics.strikeout_thickness_valid ? metrics.strikeout_thickness : size / 16;
  d.overline_position = metrics.ascent;
  if (style != nullptr) {
    d.has_fill = style->has_fill;
    d.fill = style->fill;
    d.has_stroke = style->has_stroke;
    d.stroke = style->stroke;
  } else {
    d.has_fill = span.has_fill;
    d.fill = span.fill;
    d.has_stroke = span.has_stroke;
    d.stroke = span.stroke;
  }
  return d;
}

std::vector<Decoration> span_decorations(TextEngine& engine, const TextSpan& span, double shift) {
  std::vector<Decoration> out;
  if (span.decoration == 0) return out;
  out.push_back(decoration_of(engine, span, span.decoration, span.decoration_style.get(), shift));
  // outer_lines belongs to s->outer, not to s, hence the pairing. The walk goes from inner to
  // outer, and the reverse below puts the outermost first.
  for (const TextDecorationStyle* s = span.decoration_style.get(); s != nullptr && s->outer; s = s->outer.get()) {
    if (s->outer_lines != 0) out.push_back(decoration_of(engine, span, s->outer_lines, s->outer.get(), shift));
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Lays out spans [first, last), which shape together, from pen `pen`;
// returns the pen after them. `spacing` is the spacing in the pen, before
// them and then after them.
double layout_group(TextEngine& engine, const std::vector<TextSpan>& spans, std::size_t first, std::size_t last,
                    double pen, bool& last_was_space, bool empty_spans_space, double& spacing,
                    std::vector<SpanLayout>& out) {
  // Each span's display text, joined; `offsets` holds where each begins.
  std::string text;
  std::vector<std::size_t> offsets;
  for (std::size_t k = first; k < last; ++k) {
    std::string piece = span_display_text(spans[k], spans[k].preserve_space, last_was_space);
    apply_text_transform(piece, spans[k].transform);
    piece = substitute_digits(piece, spans[k].font.digits);
    // Taken after the transforms, since these can change the byte count: an ASCII digit takes one
    // byte, an Arabic-Indic digit two.
    offsets.push_back(text.size());
    text += piece;
  }
  offsets.push_back(text.size());
  const auto span_of = [&](std::size_t byte) {
    // The closing total is left out of the search, and of equal offsets the last wins, so an empty
    // span never owns a byte. With offsets 0, 3, 3, 5, byte 3 finds no larger start and gives
    // index 3 - 1 = 2, the third span.
    const auto it = std::upper_bound(offsets.begin(), offsets.end() - 1, byte);
    return first + static_cast<std::size_t>(it - offsets.begin()) - 1;
  };
  if (text.empty()) {
    if (empty_spans_space) {
      for (std::size_t k = first; k < last; ++k) {
        pen += spans[k].letter_spacing;
        spacing += spans[k].letter_spacing;
      }
    }
    return pen;
  }

  // The first span's font serves the whole group, as shapes_together has matched the others to it.
  // That test also refuses small capitals, so a small-caps group is a single span.
  const TextSpan& lead = spans[first];
  const Font font = engine.make_font(lead.font);
  // Pieces shaped one after another; clusters are counted in `text` (each
  // piece's own clusters plus where the piece begins).
  struct Piece {
    std::string text;
    Font font;
    std::size_t offset;
  };
  std::vector<Piece> pieces;
  if (lead.small_caps) {
    TextFont small_request = lead.font;
    small_request.size = lead.font.size * small_caps_scale(font.metrics());
    const Font small_font = engine.make_font(small_request);
    std::size_t offset = 0;
    for (SmallCapsPiece& p : small_caps_pieces(text)) {
      // Read before the string is moved away below.
      const std::size_t length = p.text.size();
      pieces.push_back({std::move(p.text), p.small ? small_font : font, offset});
      offset += length;
    }
  } else {
    pieces.push_back({text, font, 0});
  }

  CollectRunHandler handler({pen, 0});
  std::vector<std::size_t> run_piece;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    engine.shape(pieces[k].text.data(), pieces[k].text.size(), pieces[k].font, handler, lead.font);
    // A shape call may add several runs; resize gives only the new entries k and leaves those of
    // earlier pieces alone.
    run_piece.resize(handler.runs.size(), k);
  }

  std::vector<double> shift(last - first);
  for (std::size_t k = first; k < last; ++k) shift[k - first] = span_shift(engine, spans[k]);

  // Per span, the pen where it begins (before its dx) and its runs.
  std::vector<double> begins(last - first, NAN);
  std::vector<std::vector<CollectedRun>> runs(last - first);
  // What spacing and dx have added so far to the shaped positions. With letter spacing 2 and word
  // spacing 5, "a b" gets 0 at a, 2 at the space, 2 + 2 + 5 = 9 at b and 11 at the end pen.
  double extra = 0;
  bool space_before = false;
  bool first_glyph = true;
  std::size_t previous_cluster = 0;
  std::size_t previous_span = first;
  for (std::size_t r = 0; r < handler.runs.size(); ++r) {
    const Piece& piece = pieces[run_piece[r]];
    for (const CollectedGlyph& glyph : handler.runs[r].glyphs) {
      const std::size_t cluster = piece.offset + glyph.cluster;
      const std::size_t k = span_of(cluster);
      const TextSpan& span = spans[k];
      // Tested for inequality, as clusters can run backwards in right-to-left text. Glyphs that
      // share a cluster get no spacing between them.
      const bool new_cluster = first_glyph || cluster != previous_cluster;
      if (!first_glyph && new_cluster) {
        extra += spans[previous_span].letter_spacing;
        if (space_before) extra += spans[previous_span].word_spacing;
      }
      // The beginning is recorded after the previous span's spacing but before this span's dx. The
      // dx then stays in `extra`, so it moves the group's later spans too.
      if (std::isnan(begins[k - first])) {
        // Spans between with nothing to show may still space the text.
        for (std::size_t e = first_glyph ? first : previous_span + 1; e < k && empty_spans_space; ++e) {
          extra += spans[e].letter_spacing;
        }
        begins[k - first] = first_glyph ? pen : glyph.position.x + extra;
        extra += span.dx;
      }
      if (new_cluster) {
        space_before = span.word_spacing != 0 && cluster < text.size() && text[cluster] == ' ';
      }
      first_glyph = false;
      previous_cluster = cluster;
      previous_span = k;
      std::vector<CollectedRun>& own = runs[k - first];
      // A shaped run that crosses a span boundary is split here. The size is compared as well,
      // because small capitals can share the typeface of the full ones.
      if (own.empty() || own.back().font.typeface() != handler.runs[r].font.typeface() ||
          own.back().font.size() != handler.runs[r].font.size()) {
        own.push_back({handler.runs[r].font, {}});
      }
      CollectedGlyph placed = glyph;
      // y runs down while the shift is positive up, so dy is added and the shift subtracted.
      placed.position = {glyph.position.x + extra, glyph.position.y + span.dy - shift[k - first]};
      placed.spacing = spacing + extra;
      own.back().glyphs.push_back(placed);
    }
  }
  // No further cluster follows to trigger the last one's spacing, so it is added here.
  double end_pen =
      handler.pen.x + extra + spans[previous_span].letter_spacing + (space_before ? spans[previous_span].word_spacing : 0);
  for (std::size_t e = previous_span + 1; e < last && empty_spans_space; ++e) end_pen += spans[e].letter_spacing;
  spacing += end_pen - handler.pen.x;

  // A span's end is where the next span with glyphs begins.
  double next_begin = end_pen;
  // Going backwards, each span's end is already known. Begins of 10, none and 30 with an end pen
  // of 50 give 30 to 50, then 10 to 30: the skipped span leaves next_begin as it was.
  for (std::size_t k = last; k-- > first;) {
    SpanLayout& layout = out[k];
    if (std::isnan(begins[k - first])) continue;
    layout.laid_out = true;
    layout.start = begins[k - first];
    layout.end = next_begin;
    layout.rotate = spans[k].rotate;
    layout.runs = std::move(runs[k - first]);
    layout.decorations = span_decorations(engine, spans[k], shift[k - first]);
    for (Decoration& d : layout.decorations) {
      d.x_start = layout.start;
      d.x_end = layout.end;
    }
    next_begin = layout.start;
  }
  return end_pen;
}

}  // namespace

std::vector<DecorationRect> decoration_rects(const Decoration& d, Point origin) {
  std::vector<DecorationRect> rects;
  const double left = origin.x + d.x_start;
  const double right = origin.x + d.x_end;
  // The span's own baseline: origin y 100, shift 6 and dy 2 give 96.
  const double b = origin.y - d.shift + d.dy;
  const auto thick = [](double t) { return t > 0 ? t : 1.0; };
  if (d.flags & 1) {
    const double top = b + d.underline_position;
    rects.push_back({left, top, right, top + thick(d.underline_thickness)});
  }
  if (d.flags & 4) {
    const double h = thick(d.strikeout_thickness);
    const double top = b + d.strikeout_position - d.strikeout_thickness;
    rects.push_back({left, top, right, top + h});
  }
  if (d.flags & 2) {
    // Decoration holds no overline thickness, so the underline's serves.
    const double top = b + d.overline_position;
    rects.push_back({left, top, right, top + thick(d.underline_thickness)});
  }
  return rects;
}

double span_shift(TextEngine& engine, const TextSpan& span) {
  double total = 0;
  // Superscripts and subscripts use the shift's own font, not the span's. Without font offsets, a
  // superscript at size 20 adds 8, a length of 3 nested in it makes 11, and a subscript at size 20
  // takes off 4.
  for (const TextBaselineShift& s : span.shifts) {
    if (s.kind == 3) {
      total += s.amount;
    } else if (s.kind == 1 || s.kind == 2) {
      const FontMetrics m = engine.make_font(s.font).metrics();
      if (s.kind == 1) {
        total += m.superscript_offset_valid ? m.superscript_offset : kSuperscriptEm * s.font.size;
      } else {
        total -= m.subscript_offset_valid ? m.subscript_offset : kSubscriptEm * s.font.size;
      }
    }
  }
  return total;
}

double small_caps_scale(const FontMetrics& metrics) {
  // The test also keeps the divisor above 0. Heights of 500 and 700 give about 0.71, 200 and 700
  // are raised to 0.4, and a ratio of 2 or more falls back to the default.
  if (metrics.x_height > 0 && metrics.cap_height > metrics.x_height / 2) {
    return std::clamp(metrics.x_height / metrics.cap_height, 0.4, 1.0);
  }
  return kSmallCapsScale;
}

Point chunk_scale(const TextChunk& chunk) {
  if (chunk.spans.empty()) return {1, 1};
  const auto valid = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
  return {valid(chunk.spans.front().font.scale_x), valid(chunk.spans.front().font.scale_y)};
}

double anchor_offset(std::int32_t anchor, double advance) {
  // An advance of 100 gives -50 for the middle and -100 for the end; other anchor values count as
  // start.
  if (anchor == 1) return -0.5 * advance;
  if (anchor == 2) return -advance;
  return 0;
}

std::vector<SpanLayout> layout_spans(TextEngine& engine, const std::vector<TextSpan>& spans, double start,
                                     bool empty_spans_space, double* end, double* end_spacing) {
  std::vector<SpanLayout> out(spans.size());
  // The chunk begins as though a space came before it.
  bool last_was_space = true;
  double pen = start;
  double spacing = 0;
  std::size_t i = 0;
  while (i < spans.size()) {
    // Comparing neighbours is enough, since the properties that must be equal then agree along the
    // whole group. A span that matches nothing forms its own group, so the loop always advances.
    std::size_t j = i + 1;
    while (j < spans.size() && shapes_together(spans[j - 1], spans[j])) ++j;
    pen = layout_group(engine, spans, i, j, pen, last_was_space, empty_spans_space, spacing, out);
    i = j;
  }
  if (end != nullptr) *end = pen;
  if (end_spacing != nullptr) *end_spacing = spacing;
  return out;
}

bool append_turned_glyph(const Font& font, std::uint16_t glyph, Point position, double degrees, PathData* out) {
  if (degrees == 0) return font.append_glyph_path(glyph, position, out);
  // Built at the origin in a path of its own, so that the turn is about the glyph's position and
  // leaves outlines already in `out` alone. If the glyph gives no outline, `out` stays unchanged
  // here.
  PathData turned;
  if (!font.append_glyph_path(glyph, {0, 0}, &turned)) return false;
  turned.transform(Mat3::translate(position.x, position.y) * Mat3::rotate(degrees));
  out->segments.insert(out->segments.end(), turned.segments.begin(), turned.segments.end());
  return true;
}

}  // namespace svgscene::text_runs
