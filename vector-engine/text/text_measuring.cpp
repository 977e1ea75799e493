// Shaping and measuring of the text engine.

#include <map>

#include "vector-engine/text/break_cursor.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/span_layout.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

using text_runs::MeasuringRunHandler;

// Byte offsets where graphemes start, with 0 first and the length last.
std::vector<std::size_t> grapheme_boundaries(const std::string& text) {
  const std::size_t n = text.size();
  std::vector<std::size_t> bounds{0};
  bool done = false;
  if (n > 0) {
    if (UBreakIterator* it = break_iterator_over(BreakKind::character, text)) {
      // Starts after offset 0, which is already listed; the end is left to the shared step below,
      // so it appears once.
      for (int32_t b = ubrk_following(it, 0); b != UBRK_DONE; b = ubrk_next(it)) {
        if (b > 0 && static_cast<std::size_t>(b) < n) bounds.push_back(static_cast<std::size_t>(b));
      }
      done = true;
    }
  }
  if (!done) {
    // Without a break iterator each UTF-8 character counts as a grapheme: "e" with a combining
    // acute gives 0, 1, 3 instead of 0, 3.
    for (std::size_t i = utf8_char_length(text, 0); i < n; i += utf8_char_length(text, i)) bounds.push_back(i);
  }
  if (bounds.back() != n) bounds.push_back(n);
  return bounds;
}

}  // namespace

// Relies on the boxes being contiguous: boxes 0 to 1 and 1 to 3 give 0, 1, 3. One more offset than
// boxes, and a single 0 for empty text.
std::vector<std::size_t> grapheme_offsets(const TextMeasure& measure) {
  if (measure.graphemes.empty()) return {0};
  std::vector<std::size_t> out{measure.graphemes.front().start};
  for (const GraphemeBox& box : measure.graphemes) out.push_back(box.end);
  return out;
}

// Widths include the letter and word spacing and the horizontal scale that measuring applied to
// the boxes.
std::vector<double> grapheme_widths(const TextMeasure& measure) {
  std::vector<double> out;
  out.reserve(measure.graphemes.size());
  for (const GraphemeBox& box : measure.graphemes) out.push_back(box.x1 - box.x0);
  return out;
}

void TextEngine::shape(const char* utf8, std::size_t length, const Font& font, RunHandler& handler,
                       const TextFont& request) const {
  if (!shaper || utf8 == nullptr) return;
  std::vector<hb_feature_t> features;
  const auto feature = [&](const char tag[4], std::uint32_t value) {
    // The range 0 to length applies the feature to the whole text. Only departures from the
    // shaper's defaults are listed, as kerning and standard ligatures are normally on and
    // discretionary ones off.
    features.push_back({HB_TAG(tag[0], tag[1], tag[2], tag[3]), value, 0, static_cast<unsigned>(length)});
  };
  if (!request.kerning) feature("kern", 0);
  if (!request.ligatures) feature("liga", 0);
  if (request.discretionary_ligatures) feature("dlig", 1);
  const wexofont::FontStyle style{request.weight, request.width, request.slant};
  shaper->shape(std::string_view(utf8, length), font, style, request.bidi_level, features, handler);
}

double TextEngine::advance(const std::string& text, const TextFont& request) {
  // Spacing is counted per grapheme and per space, so it needs the full measure. The path below
  // has to give the same advance as measure() does for unspaced text.
  if (request.letter_spacing != 0 || request.word_spacing != 0) return measure(text, request).advance;
  if (!ready() || text.empty()) return 0;
  const Font font = make_font(request);
  const bool substituted = request.digits == 1 || request.digits == 2;
  const std::string shaped = substituted ? substitute_digits(text, request.digits) : text;
  MeasuringRunHandler handler(0, 0);
  if (!shaped.empty()) shape(shaped.data(), shaped.size(), font, handler, request);
  return request.scale_x != 1 ? handler.x * request.scale_x : handler.x;
}

TextMeasure TextEngine::measure(const std::string& text, const TextFont& request) {
  TextMeasure m;
  if (!ready()) return m;
  const Font font = make_font(request);
  FontMetrics metrics = font.metrics();
  m.ascent = metrics.ascent;
  m.descent = metrics.descent;

  std::vector<std::size_t> byte_map;
  const bool substituted = request.digits == 1 || request.digits == 2;
  // Substituted digits take two bytes instead of one, so offsets shift: in "1a" the "a" moves from
  // byte 1 to byte 2. The map leads from offsets in `text` to offsets in `shaped`.
  const std::string shaped = substituted ? substitute_digits(text, request.digits, &byte_map) : text;
  MeasuringRunHandler handler(0, 0);
  if (!shaped.empty()) shape(shaped.data(), shaped.size(), font, handler, request);
  m.advance = handler.x;
  // Another font may have supplied the glyphs, so the metrics of the font the handler recorded
  // replace the requested font's. Empty text keeps the latter.
  if (handler.has_font) {
    metrics = handler.font.metrics();
    m.ascent = metrics.ascent;
    m.descent = metrics.descent;
  }

  // The x of each cluster's first glyph, by cluster.
  std::map<std::uint32_t, double> first_x;
  // emplace ignores a key already present, so the first glyph delivered for a cluster sets its x.
  for (const text_runs::MeasuredGlyph& g : handler.glyphs) first_x.emplace(g.cluster, g.x);
  // Takes an offset in the original text. An offset inside a cluster is interpolated by bytes: for
  // a ligature of 3 bytes at x 0, followed by a cluster at x 30, offsets 1 and 2 give 10 and 20.
  // The last cluster is interpolated towards the text's end and the full advance.
  const auto x_at = [&](std::size_t i) -> double {
    if (substituted && i < byte_map.size()) i = byte_map[i];
    if (i == 0) return 0;
    if (i >= shaped.size()) return m.advance;
    if (first_x.empty()) return 0;
    auto exact = first_x.find(static_cast<std::uint32_t>(i));
    if (exact != first_x.end()) return exact->second;
    auto above = first_x.lower_bound(static_cast<std::uint32_t>(i));
    if (above == first_x.begin()) return 0;
    const auto low = std::prev(above);
    const auto high = std::next(low);
    const double c_high = high == first_x.end() ? static_cast<double>(shaped.size()) : high->first;
    const double x_high = high == first_x.end() ? m.advance : high->second;
    return low->second + (x_high - low->second) * (static_cast<double>(i) - low->first) / (c_high - low->first);
  };

  if (!text.empty()) {
    // Boundaries come from the original text, not the substituted one, so the boxes carry the
    // caller's byte offsets.
    const std::vector<std::size_t> bounds = grapheme_boundaries(text);
    m.graphemes.reserve(bounds.size() - 1);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      m.graphemes.push_back({bounds[k], bounds[k + 1], x_at(bounds[k]), x_at(bounds[k + 1])});
    }
  }

  const double letter = request.letter_spacing;
  // Each grapheme's spacing falls inside its own box, the last one's too: two graphemes 10 wide
  // with spacing 2 become 0 to 12 and 12 to 24, advance 24.
  if (letter != 0 && !m.graphemes.empty()) {
    for (std::size_t k = 0; k < m.graphemes.size(); ++k) {
      m.graphemes[k].x0 += letter * static_cast<double>(k);
      m.graphemes[k].x1 += letter * static_cast<double>(k + 1);
    }
    m.advance = m.graphemes.back().x1;
  }
  const double word = request.word_spacing;
  if (word != 0 && !m.graphemes.empty()) {
    double offset = 0;
    for (GraphemeBox& box : m.graphemes) {
      box.x0 += offset;
      // The offset grows between the two edges, so the space itself widens: "a b" at 10 each with
      // word spacing 5 gives 0 to 10, 10 to 25 and 25 to 35. Only a one-byte space counts.
      if (box.end - box.start == 1 && box.start < text.size() && text[box.start] == ' ') offset += word;
      box.x1 += offset;
    }
    m.advance = m.graphemes.back().x1;
  }
  // Scaling comes after the spacing, so the spacing is scaled as well: an advance of 24 at scale
  // 0.5 becomes 12.
  if (request.scale_x != 1) {
    for (GraphemeBox& box : m.graphemes) {
      box.x0 *= request.scale_x;
      box.x1 *= request.scale_x;
    }
    m.advance *= request.scale_x;
  }
  if (request.scale_y != 1) {
    m.ascent *= request.scale_y;
    m.descent *= request.scale_y;
  }
  return m;
}

Rect TextEngine::line_box(const std::vector<TextChunk>& chunks, Point* end) {
  Rect box;
  // Returns before `end` is written, so the caller's point keeps its value.
  if (!ready()) return box;
  Point pen_end{0, 0};
  for (const TextChunk& chunk : chunks) {
    // A continued axis starts where the previous chunk's pen ended, or at 0 for the first chunk.
    const Point at{chunk.continue_x ? pen_end.x : chunk.x, chunk.continue_y ? pen_end.y : chunk.y};
    double advance = 0;
    const std::vector<text_runs::SpanLayout> layouts = text_runs::layout_spans(*this, chunk.spans, 0, false, &advance);
    const double left = at.x + text_runs::anchor_offset(chunk.anchor, advance);
    const Point scale = text_runs::chunk_scale(chunk);
    // Scales about the chunk's origin, not its left edge: with the origin at 100, an x of 80 at
    // scale 2 lands on 60.
    const auto add = [&](double x, double y) { box.add_point(at.x + (x - at.x) * scale.x, at.y + (y - at.y) * scale.y); };
    for (std::size_t k = 0; k < layouts.size(); ++k) {
      if (!layouts[k].laid_out) continue;
      const TextSpan& span = chunk.spans[k];
      const FontMetrics m = make_font(span.font).metrics();
      // Ascent and descent are both added to this baseline, so they are signed offsets from it.
      const double base = at.y + span.dy - text_runs::span_shift(*this, span);
      add(left + layouts[k].start, base + m.ascent);
      add(left + layouts[k].end, base + m.descent);
    }
    // The next chunk's y continues from the last span's dy but not from its baseline shift. With
    // left at 80, an advance of 40 and no scaling, the pen ends at 120.
    pen_end = {at.x + (left + advance - at.x) * scale.x, at.y + (chunk.spans.empty() ? 0 : chunk.spans.back().dy * scale.y)};
  }
  if (end != nullptr) *end = pen_end;
  return box;
}

}  // namespace svgscene
