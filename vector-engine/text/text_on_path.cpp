/*
 * Lays text along a path by arc length. A shape's path is measured into a geometry, the textPath's
 * attributes become options, and the layout sets the spans on a straight line first, then samples
 * the path under each glyph's centre and moves the whole outline there without bending it. Only
 * decoration lines are bent. Straight-line positions are unscaled until the chunk's scale turns
 * them into arc lengths. The end point and the handles are worked out from the placements a layout
 * reports, so they follow its anchoring and flipping.
 */
#include "vector-engine/text/text_on_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/span_layout.h"

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

// Space, tab, line feed and carriage return.
std::string trim_path_value(std::string_view v) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = v.size();
  while (b < e && blank(v[b])) ++b;
  while (e > b && blank(v[e - 1])) --e;
  return ascii_lower(v.substr(b, e - b));
}

// The advance and spacing are already multiplied by the chunk's horizontal scale, while the
// outline and position are not: the on-path matrix scales those, and scaling them earlier would
// apply it twice.
struct OnPathGlyph {
  std::int32_t span = 0;
  double advance = 0;
  double spacing = 0;  // of the advance, the spacing and offsets before it
  PathData outline;
  bool has_outline = false;
  // What shows the glyph as text: its font, id, place on the line and turn.
  Font font;
  std::uint16_t glyph = 0;
  Point position;
  double rotate = 0;
};

Mat3 rotation(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

// Arc length between the samples of a decoration band along the path.
constexpr double kBandStep = 2;

// A decoration line's band bent along the path: the points of its top edge,
// then its bottom edge backwards, one closed piece for each stretch of the
// path the band stays on. `at` maps a line position and a depth below the
// baseline to the path.
template <class MapFn>
PathData band_along_path(double x0, double x1, double top, double bottom, double step, const MapFn& at) {
  PathData out;
  if (!(x1 > x0) || !(step > 0)) return out;
  // The clamp comes before the cast, so a huge quotient cannot overflow the int and the sample
  // count stays bounded. A width of 101 with step 2 gives ceil(50.5) = 51 steps, each a little
  // under 2.
  const int n = static_cast<int>(std::clamp(std::ceil((x1 - x0) / step), 1.0, 20000.0));
  std::vector<Point> upper, lower;
  const auto flush = [&] {
    // A stretch of one sample has no area and is dropped.
    if (upper.size() >= 2) {
      out.move_to(upper.front());
      for (std::size_t i = 1; i < upper.size(); ++i) out.line_to(upper[i]);
      for (auto it = lower.rbegin(); it != lower.rend(); ++it) out.line_to(*it);
      out.close();
    }
    upper.clear();
    lower.clear();
  };
  for (int k = 0; k <= n; ++k) {
    const double u = x0 + (x1 - x0) * k / n;
    Point a, b;
    // Points are added in pairs, so both edges keep the same length and sample positions.
    if (at(u, top, &a) && at(u, bottom, &b)) {
      upper.push_back(a);
      lower.push_back(b);
    } else {
      // Ending the piece here keeps a straight edge from bridging the part that is off the path;
      // the next pair that succeeds starts a new piece.
      flush();
    }
  }
  flush();
  return out;
}

}  // namespace

TextPathGeom text_path_geometry(const Node& path) {
  PathData d = shape_path(path);
  if (d.segments.empty()) return {};
  const Mat3 m = path.transform();
  // The transform must come before measuring, because scaling changes arc lengths and offsets are
  // counted along the transformed path.
  if (!m.is_identity()) d.transform(m);
  return build_text_path_geom(d, 0.05);
}

double parse_offset_length(const std::string& value, bool& ok, double path_length) {
  ok = false;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = value.size();
  while (b < e && blank(value[b])) ++b;
  while (e > b && blank(value[e - 1])) --e;
  const std::string_view v(value.data() + b, e - b);
  if (v.empty()) return 0;
  double number = 0;
  std::size_t used = 0;
  if (!parse_leading_number(v, &number, &used) || used == 0 || !std::isfinite(number)) return 0;
  std::string unit;
  for (char c : v.substr(used)) {
    // Blanks between number and unit are dropped, so "5 mm" reads like "5mm".
    if (!is_ascii_space(c)) unit.push_back(c);
  }
  unit = ascii_lower(unit);
  ok = true;
  // With a path length of 400, "25%" gives 400 * 25 * 0.01 = 100.
  if (unit == "%") return path_length * number * 0.01;
  // Absolute units count 96 user units to the inch, so 12pt is 12 * 96 / 72 = 16.
  if (unit == "pt") return number * 96 / 72;
  if (unit == "pc") return number * 16;
  if (unit == "mm") return number * 96 / 25.4;
  if (unit == "cm") return number * 96 / 2.54;
  if (unit == "in") return number * 96;
  return number;
}

TextPathOpts text_path_options(const Node& text_path, std::int32_t anchor, double path_length) {
  TextPathOpts opts;
  opts.anchor = anchor;
  bool ok = false;
  const double start = parse_offset_length(text_path.attr("startOffset"), ok, path_length);
  if (ok) opts.start_offset = start;
  const double end = parse_offset_length(text_path.attr("data-wexo-tp-end"), ok, path_length);
  // A negative end is ignored, which keeps the default of -1 as the one sign for no limit. A
  // negative start is accepted.
  if (ok && end >= 0) opts.end_offset = end;

  const std::string align = trim_path_value(text_path.attr("data-wexo-tp-align"));
  const std::string baseline = trim_path_value(text_path.attr("dominant-baseline"));
  // The order decides between conflicting attributes: an align of "descender" with a baseline of
  // "hanging" gives 1, and "center" with "ideographic" gives 2.
  if (align == "ascender") {
    opts.align = 1;
  } else if (baseline == "text-before-edge" || baseline == "hanging") {
    opts.align = 1;
  } else if (align == "descender") {
    opts.align = 2;
  } else if (baseline == "text-after-edge" || baseline == "ideographic") {
    opts.align = 2;
  } else if (align == "center" || baseline == "central" || baseline == "middle") {
    opts.align = 3;
  }

  // A side of "right" flips whatever the other attribute says; that one is read only otherwise,
  // and only "1" flips.
  if (trim_path_value(text_path.attr("side")) == "right") {
    opts.flip = true;
  } else {
    opts.flip = trim_path_value(text_path.attr("data-wexo-tp-flip")) == "1";
  }
  return opts;
}

bool text_path_point_at(const TextPathGeom& geom, double s, double& x, double& y, double& angle) {
  if (!(geom.total > 0) || !std::isfinite(s) || s < 0 || s > geom.total) return false;
  if (geom.measures) {
    const std::vector<TextPathContour>& contours = geom.measures->contours;
    if (contours.empty()) return false;
    const TextPathContour* chosen = nullptr;
    // Searching from the back finds the last contour that starts at or before s. With contours of
    // length 100 and 50, s = 99 falls in the first and s = 100 at the start of the second.
    for (auto it = contours.rbegin(); it != contours.rend(); ++it) {
      if (it->start <= s) {
        chosen = &*it;
        break;
      }
    }
    double d = 0;
    if (chosen == nullptr) {
      chosen = &contours.front();
    } else {
      // The contour starts come from a running sum, so rounding can put the rest slightly past the
      // contour's own length.
      d = std::min(s - chosen->start, chosen->contour.length());
    }
    Point position, tangent;
    if (!chosen->contour.pos_tan(d, &position, &tangent)) return false;
    x = position.x;
    y = position.y;
    angle = std::atan2(tangent.y, tangent.x);
    return true;
  }
  const std::vector<TextPathSegment>& segments = geom.segments;
  if (segments.empty()) return false;
  // Finds the first piece that starts after s; the one before it holds s. This needs the pieces in
  // ascending order of start, as the builder appends them.
  auto it = std::upper_bound(segments.begin(), segments.end(), s,
                             [](double v, const TextPathSegment& seg) { return v < seg.start; });
  const TextPathSegment& seg = it == segments.begin() ? segments.front() : *std::prev(it);
  // The builder keeps only pieces of positive length, so the division is defined. A piece starting
  // at 10 with length 4 gives t = 0.75 for s = 13.
  const double t = std::clamp((s - seg.start) / seg.length, 0.0, 1.0);
  x = seg.x0 + seg.dx * t;
  y = seg.y0 + seg.dy * t;
  angle = std::atan2(seg.dy, seg.dx);
  return true;
}

bool text_path_nearest(const TextPathGeom& geom, double& s, double& x, double& y, double& angle, double px,
                       double py) {
  const double length = geom.total;
  if (!std::isfinite(px) || !std::isfinite(py) || !(length > 0)) return false;
  const auto distance_at = [&](double arc) {
    double qx = 0, qy = 0, a = 0;
    // A failed sample counts as infinitely far, so it can't become the best one.
    if (!text_path_point_at(geom, std::clamp(arc, 0.0, length), qx, qy, a)) return std::numeric_limits<double>::infinity();
    return std::hypot(qx - px, qy - py);
  };
  const double ceiling = std::ceil(length);
  // About one sample per unit within fixed bounds: a length of 10 takes 64 steps, 1000.5 takes
  // 1001, and 10000 takes 4000 steps of 2.5.
  const int n = static_cast<int>(std::clamp(ceiling, 64.0, 4000.0));
  const double step = length / n;
  double best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= n; ++k) {
    const double arc = k * step;
    const double d = distance_at(arc);
    // The strict comparison keeps the smallest arc length when several samples are equally near.
    if (d < best_distance) {
      best_distance = d;
      best = arc;
    }
  }
  if (!std::isfinite(best_distance)) return false;
  double lo = std::max(best - step, 0.0);
  double hi = std::min(best + step, length);
  // A ternary search between the best sample's neighbours. Each round drops a third of the
  // interval, so a width of 2 falls below 1e-4 after about 25 rounds. It relies on the distance
  // having a single low point in there; the dense sampling before it picks the right bend.
  for (int round = 0; round < 60 && hi - lo > 1e-4; ++round) {
    const double width = hi - lo;
    const double t1 = lo + width / 3;
    const double t2 = hi - width / 3;
    if (distance_at(t1) > distance_at(t2)) {
      lo = t1;
    } else {
      hi = t2;
    }
  }
  s = (lo + hi) / 2;
  return text_path_point_at(geom, s, x, y, angle);
}

// With an ascent of -8 and a descent of 2, align 1 gives 8, align 2 gives -2 and align 3 gives 3.
double text_path_baseline_shift(std::int32_t align, double ascent, double descent) {
  switch (align) {
    case 1: return -ascent;
    case 2: return -descent;
    case 3: return -(ascent + descent) / 2;
    default: return 0;
  }
}

// Each output and the canvas may be null; without a canvas nothing is drawn and the result is 0,
// which makes this the dry run for the handles and outlines. The outputs are cleared before the
// early returns, so a caller never sees entries from a former layout.
std::int32_t TextEngine::layout_on_path(cairo_t* canvas, const TextChunk& chunk, const TextPathGeom& geom,
                                        const TextPathOpts& opts, std::vector<GlyphPlacement>* placements,
                                        std::vector<TextOutlineRun>* runs) {
  if (placements) placements->clear();
  if (runs) runs->clear();
  if (!ready() || !(geom.total > 0) || chunk.spans.empty()) return 0;

  // The first span's font sets the shift for the whole chunk, so spans of different sizes keep a
  // common baseline.
  const FontMetrics first = make_font(chunk.spans.front().font).metrics();
  const double align_shift = text_path_baseline_shift(opts.align, first.ascent, first.descent);

  std::vector<OnPathGlyph> glyphs;
  double pen = 0;
  // The chunk's horizontal and vertical scale: advances along the path
  // stretch, and each glyph with them about its own place on the line.
  const Point scale = text_runs::chunk_scale(chunk);
  // Along a path even a span with nothing to show adds its spacing.
  double end_spacing = 0;
  const std::vector<text_runs::SpanLayout> layouts =
      text_runs::layout_spans(*this, chunk.spans, 0, true, &pen, &end_spacing);
  for (std::size_t si = 0; si < layouts.size(); ++si) {
    const text_runs::SpanLayout& layout = layouts[si];
    if (!layout.laid_out) continue;
    for (const text_runs::CollectedRun& run : layout.runs) {
      for (const text_runs::CollectedGlyph& g : run.glyphs) {
        // Glyphs of all spans go into one list, because a glyph's end is read from the start of
        // the next one, even across a span boundary.
        OnPathGlyph& glyph = glyphs.emplace_back();
        glyph.span = static_cast<std::int32_t>(si);
        glyph.advance = g.position.x * scale.x;
        glyph.spacing = g.spacing * scale.x;
        glyph.has_outline = text_runs::append_turned_glyph(run.font, g.glyph, g.position, layout.rotate, &glyph.outline);
        glyph.font = run.font;
        glyph.glyph = g.glyph;
        glyph.position = g.position;
        glyph.rotate = layout.rotate;
      }
    }
  }
  if (glyphs.empty()) return 0;

  const double total = pen * scale.x;
  // With a total of 120 and a start offset of 200, anchor 1 puts the text's start at 140 and
  // anchor 2 at 80.
  const double anchor_shift = chunk.anchor == 1 ? total / 2 : (chunk.anchor == 2 ? total : 0);
  const double base = opts.start_offset - anchor_shift;
  std::int32_t drawn = 0;
  if (canvas) cairo_save(canvas);
  const bool as_text = canvas != nullptr && text_runs::records_vectors(canvas);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    OnPathGlyph& glyph = glyphs[i];
    GlyphPlacement placement;
    placement.span = glyph.span;
    placement.advance_start = glyph.advance;
    placement.advance_end = i + 1 < glyphs.size() ? glyphs[i + 1].advance : total;
    // The glyph's middle over its own advance: the spacing after it is not
    // part of the glyph.
    const double spacing_after = (i + 1 < glyphs.size() ? glyphs[i + 1].spacing : end_spacing * scale.x) - glyph.spacing;
    const double own = placement.advance_end - placement.advance_start - spacing_after;
    const double centre = placement.advance_start + own / 2;
    placement.centre = centre;
    const double s = base + centre;
    // s runs in reading direction; flipping mirrors it, so on a path of 300 an s of 40 is sampled
    // at 260.
    placement.arc = opts.flip ? geom.total - s : s;
    double x = 0, y = 0, angle = 0;
    // The end limit is compared with s, not the mirrored arc, and the small margin absorbs
    // rounding. A glyph that fails here still gets its entry in the placements, with placed false.
    placement.placed = (opts.end_offset < 0 || s <= opts.end_offset + 1e-9) &&
                       text_path_point_at(geom, placement.arc, x, y, angle);
    if (placement.placed) {
      if (opts.flip) angle += kPi;
      placement.x = x;
      placement.y = y;
      placement.angle = angle;
    }
    if (placement.placed && glyph.has_outline && (canvas || runs)) {
      // Read from right to left: scale the glyph in line coordinates, bring its centre to the
      // origin and shift it across the line, turn it to the path's direction, then move it to the
      // path point. The scale has to come first because centre is already scaled.
      const Mat3 on_path = Mat3::translate(x, y) * rotation(angle) * Mat3::translate(-centre, align_shift) *
                           Mat3::scale(scale.x, scale.y);
      glyph.outline.transform(on_path);
      if (canvas) {
        const std::size_t index = static_cast<std::size_t>(glyph.span) < chunk.spans.size()
                                      ? static_cast<std::size_t>(glyph.span)
                                      : 0;
        const TextSpan& span = chunk.spans[index];
        bool painted = false;
        // Fill comes before stroke, so the stroke lies on top.
        for (const TextPaint* paint : {span.has_fill ? &span.fill : nullptr, span.has_stroke ? &span.stroke : nullptr}) {
          if (paint == nullptr) continue;
          if (as_text && !paint->stroke) {
            cairo_save(canvas);
            // The paint is set before the matrix, because Cairo ties a pattern to the user space
            // in force when it becomes the source; set afterwards, a gradient would turn with each
            // glyph.
            apply_text_paint(canvas, *paint);
            const cairo_matrix_t m = to_cairo_matrix(on_path);
            cairo_transform(canvas, &m);
            const bool shown =
                text_runs::show_glyph_as_text(canvas, glyph.font, glyph.glyph, glyph.position, glyph.rotate);
            // The matrix must be undone before the path fallback, whose outline has already been
            // transformed.
            cairo_restore(canvas);
            if (shown) {
              painted = true;
              continue;
            }
          }
          cairo_new_path(canvas);
          append_cairo_path(canvas, glyph.outline);
          cairo_set_fill_rule(canvas, CAIRO_FILL_RULE_WINDING);
          apply_text_paint(canvas, *paint);
          // This has to follow apply_text_paint, which sets the antialiasing itself and would
          // overwrite it.
          if (edging.load(std::memory_order_relaxed) == Edging::alias) cairo_set_antialias(canvas, CAIRO_ANTIALIAS_NONE);
          if (paint->stroke) {
            cairo_stroke(canvas);
          } else {
            cairo_fill(canvas);
          }
          painted = true;
        }
        if (painted) {
          // Counts a glyph once, even when it is both filled and stroked.
          placement.drawn = true;
          ++drawn;
        }
      }
      // The outline is moved away here, so this must stay after the drawing.
      if (runs && !glyph.outline.segments.empty()) {
        runs->push_back({0, static_cast<std::uint32_t>(glyph.span), std::move(glyph.outline), {}, {}});
      }
    }
    if (placements) placements->push_back(placement);
  }

  // Underlines and strike-throughs follow the path under their glyphs.
  const auto on_path_point = [&](double u, double depth, Point* out) {
    const double s = base + u * scale.x;
    if (opts.end_offset >= 0 && s > opts.end_offset + 1e-9) return false;
    double x = 0, y = 0, angle = 0;
    if (!text_path_point_at(geom, opts.flip ? geom.total - s : s, x, y, angle)) return false;
    if (opts.flip) angle += kPi;
    // The offset goes along the normal (-sin, cos). With scale 1 and no shift, a depth of 3 lands
    // at (x, y + 3) for angle 0 and at (x, y - 3) after half a turn, matching the turned glyphs.
    const double w = depth * scale.y + align_shift;
    *out = {x - std::sin(angle) * w, y + std::cos(angle) * w};
    return true;
  };
  for (std::size_t si = 0; si < layouts.size() && (canvas || runs); ++si) {
    for (const text_runs::Decoration& d : layouts[si].decorations) {
      // Only the flag bits 1 and 4 are followed along the path: flags of 7 are reduced to 5, and
      // flags of 2 are skipped.
      if ((d.flags & 5) == 0) continue;
      text_runs::Decoration lines = d;
      lines.flags &= 5;
      PathData band;
      for (const text_runs::DecorationRect& r : text_runs::decoration_rects(lines, {0, 0})) {
        // The step is in unscaled line units, so it is divided by the scale to stay near 2 on the
        // path: a scale of 4 gives 0.5. The lower bound avoids dividing by zero.
        PathData piece = band_along_path(r.x0, r.x1, r.y0, r.y1, kBandStep / std::max(scale.x, 1e-3), on_path_point);
        band.segments.insert(band.segments.end(), piece.segments.begin(), piece.segments.end());
      }
      if (band.segments.empty()) continue;
      if (canvas) {
        cairo_save(canvas);
        for (const TextPaint* paint : {d.has_fill ? &d.fill : nullptr, d.has_stroke ? &d.stroke : nullptr}) {
          if (paint == nullptr) continue;
          cairo_new_path(canvas);
          append_cairo_path(canvas, band);
          cairo_set_fill_rule(canvas, CAIRO_FILL_RULE_WINDING);
          apply_text_paint(canvas, *paint);
          paint->stroke ? cairo_stroke(canvas) : cairo_fill(canvas);
        }
        cairo_restore(canvas);
      }
      if (runs) runs->push_back({0, static_cast<std::uint32_t>(si), std::move(band), {}, {}});
    }
  }
  if (canvas) cairo_restore(canvas);
  return canvas ? drawn : 0;
}

bool text_path_end_point(const TextPathGeom& geom, const TextPathOpts& opts,
                         const std::vector<GlyphPlacement>& placements, Point* out) {
  if (placements.empty() || !(geom.total > 0)) return false;
  const GlyphPlacement& last = placements.back();
  const double rest = last.advance_end - last.centre;
  // The last glyph's remaining advance is added in reading direction, which means towards smaller
  // arcs when flipped. A centre of 15 and an advance end of 23 move an arc of 115 to 123, or a
  // flipped 185 to 177.
  const double arc = std::clamp(opts.flip ? last.arc - rest : last.arc + rest, 0.0, geom.total);
  double x = 0, y = 0, angle = 0;
  if (!text_path_point_at(geom, arc, x, y, angle)) return false;
  *out = {x, y};
  return true;
}

TextPathBrackets text_path_brackets(TextEngine& engine, const TextChunk& chunk, const TextPathGeom& geom,
                                    const TextPathOpts& opts) {
  TextPathBrackets b;
  const double length = geom.total;
  if (!engine.ready() || !(length > 0)) return b;
  std::vector<GlyphPlacement> placements;
  engine.layout_on_path(nullptr, chunk, geom, opts, &placements, nullptr);
  if (placements.empty()) return b;
  const double advance = placements.back().advance_end;
  const GlyphPlacement& p = placements.front();
  // Undoes the flip and the centre offset of the first glyph, which gives back the layout's own
  // start without repeating its anchor rule. A start offset of 200 with 120 of centred text gives
  // 140, so start_shift is -60.
  const double start = (opts.flip ? length - p.arc : p.arc) - p.centre;
  b.valid = true;
  b.path_length = length;
  b.advance = advance;
  b.start_offset = opts.start_offset;
  b.end_offset = opts.end_offset;
  b.start_shift = start - opts.start_offset;
  b.flip = opts.flip;
  const double end = opts.end_offset >= 0 && opts.end_offset < start + advance ? opts.end_offset : start + advance;
  const double visible = end - start;
  b.half_length = visible / 2;
  // Clamping keeps the handles on the path when the text runs past either end.
  const auto arc_of = [&](double a) { return std::clamp(opts.flip ? length - a : a, 0.0, length); };
  b.start_arc = arc_of(start);
  b.middle_arc = arc_of(start + visible / 2);
  b.end_arc = arc_of(end);
  const auto sample = [&](double arc, TextPathHandle& handle) {
    double x = 0, y = 0, angle = 0;
    if (!text_path_point_at(geom, arc, x, y, angle)) return;
    handle = {x, y, opts.flip ? angle + kPi : angle};
  };
  sample(b.start_arc, b.start);
  sample(b.middle_arc, b.middle);
  sample(b.end_arc, b.end);
  return b;
}

std::vector<TextOutlineRun> text_path_outline_runs(TextEngine& engine, const TextChunk& chunk,
                                                   const TextPathGeom& geom, const TextPathOpts& opts) {
  std::vector<TextOutlineRun> runs;
  if (!engine.ready() || !(geom.total > 0)) return runs;
  engine.layout_on_path(nullptr, chunk, geom, opts, nullptr, &runs);
  return runs;
}

}  // namespace svgscene
