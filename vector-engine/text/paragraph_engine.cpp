/*
 * Breaks area text into lines with Pango and places them in a frame. Each text between line feeds
 * gets its own Pango layout, which decides the breaks; the baselines are then computed here from
 * line heights and paragraph spacing, and lines past the bottom are cut. The reflow callback turns
 * that result into area lines, and the range query lays the same text out again to get caret and
 * selection rectangles. Input this engine does not handle gives a result without success, which
 * both callers pass on as false. Offsets are bytes into the whole text, whereas Pango's count from
 * the paragraph's start.
 */
#include "vector-engine/text/paragraph_engine.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/numbers.h"
#include "platform/utf8.h"
#include "vector-engine/text/area_measure.h"
#include "vector-engine/text/font_values.h"

namespace svgscene {

namespace {

// Pango units per user unit, held as a double so that dividing Pango's integers by it keeps the
// fraction.
constexpr double kUnit = PANGO_SCALE;

// Pango resolves fonts on a thread of its own, from a queue of matches and
// sorts. The map is released at exit only once that queue is drained: a sort
// of a new pattern is queued behind everything asked before, and walking
// the fonts of its fontset waits for it.
struct FontMapHolder {
  PangoFontMap* map = pango_cairo_font_map_new();

  // The destructor releases the map, so a copy would release it twice.
  FontMapHolder() = default;
  FontMapHolder(const FontMapHolder&) = delete;
  FontMapHolder& operator=(const FontMapHolder&) = delete;
  ~FontMapHolder() {
    if (map == nullptr) return;
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* last = pango_font_description_from_string("Sans 1px");
    if (PangoFontset* fontset = pango_context_load_fontset(context, last, pango_language_from_string("und"))) {
      // Returning FALSE makes the walk go on through every font of the set; TRUE would end it at
      // the first one.
      pango_fontset_foreach(fontset, [](PangoFontset*, PangoFont*, gpointer) -> gboolean { return FALSE; }, nullptr);
      g_object_unref(fontset);
    }
    pango_font_description_free(last);
    g_object_unref(context);
    g_object_unref(map);
  }
};

// Made once and released at exit: fonts resolve through fontconfig as the
// text engine's do.
PangoFontMap* font_map() {
  // A null map is handed out as it is, and paragraph_engine_available then reports false.
  static const FontMapHolder holder;
  return holder.map;
}

// The justified alignments; they differ only in how paragraph_line_anchor treats a paragraph's
// last line.
bool is_justified(const std::string& align) { return align == "jl" || align == "jc" || align == "jr" || align == "ja"; }

bool is_family_trim(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\''; }

// The family list without quotes and blanks around each name; "Sans" when
// nothing remains.
std::string family_list(std::string_view families) {
  std::string out;
  while (true) {
    const std::size_t comma = families.find(',');
    // Without a comma the count is npos, which takes the whole rest. Empty names are skipped, so
    // the list "Open Sans", , 'Arial' becomes Open Sans,Arial.
    std::string_view name = families.substr(0, comma);
    while (!name.empty() && is_family_trim(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_family_trim(name.back())) name.remove_suffix(1);
    if (!name.empty()) {
      if (!out.empty()) out += ',';
      out += name;
    }
    if (comma == std::string_view::npos) break;
    families.remove_prefix(comma + 1);
  }
  return out.empty() ? "Sans" : out;
}

// Owns the objects shared by all paragraphs of one call. The layouts hold their own references to
// the context and attributes and copy the font description, so they outlive this struct.
struct PangoObjects {
  PangoContext* context = nullptr;
  PangoFontDescription* font = nullptr;
  PangoAttrList* attrs = nullptr;

  PangoObjects() = default;
  PangoObjects(const PangoObjects&) = delete;
  PangoObjects& operator=(const PangoObjects&) = delete;
  ~PangoObjects() {
    if (attrs != nullptr) pango_attr_list_unref(attrs);
    if (font != nullptr) pango_font_description_free(font);
    if (context != nullptr) g_object_unref(context);
  }
};

// The frame's one text style: its font as the measuring callback reads it,
// less what a paragraph layout does not use (scale, digits, ligatures,
// direction).
void set_up_style(PangoObjects& p, const AreaFont& area_font) {
  const TextFont f = area_text_font(area_font);
  p.context = pango_font_map_create_context(font_map());
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting and glyph position rounding off, advances stay fractional and line breaks do not
  // depend on snapping to whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(p.context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(p.context, FALSE);

  p.font = pango_font_description_new();
  pango_font_description_set_family(p.font, family_list(area_font.family).c_str());
  // An absolute size is in device units, not points, so no resolution enters: size 12 is passed as
  // 12 * 1024.
  pango_font_description_set_absolute_size(p.font, f.size * kUnit);
  pango_font_description_set_weight(p.font, static_cast<PangoWeight>(std::clamp(f.weight, 1, 1000)));
  pango_font_description_set_style(p.font, f.slant == 1   ? PANGO_STYLE_ITALIC
                                           : f.slant == 2 ? PANGO_STYLE_OBLIQUE
                                                          : PANGO_STYLE_NORMAL);
  // Widths run from 1 to 9 and Pango's stretch values from 0 to 8, so the normal width 5 becomes
  // 4, PANGO_STRETCH_NORMAL.
  pango_font_description_set_stretch(p.font, static_cast<PangoStretch>(std::clamp(f.width, 1, 9) - 1));
  std::string variations;
  // Builds Pango's comma-separated axis list: a stretch of 87.5 gives "wdth=87.5", and the font's
  // own axes follow it.
  const auto add_axis = [&variations](const std::string& tag, double value) {
    if (!variations.empty()) variations += ',';
    variations += tag + '=' + platform::format_shortest(value);
  };
  if (f.stretch != 100) add_axis("wdth", f.stretch);
  for (const FontVariation& v : f.variations) add_axis(axis_tag_string(v.tag), v.value);
  if (!variations.empty()) pango_font_description_set_variations(p.font, variations.c_str());

  p.attrs = pango_attr_list_new();
  // New attributes span the whole text unless given a range, so one of each is enough. The list
  // takes ownership of what is inserted. A spacing of 0.5 becomes 512 Pango units.
  if (f.letter_spacing != 0) {
    pango_attr_list_insert(p.attrs,
                           pango_attr_letter_spacing_new(static_cast<int>(std::lround(f.letter_spacing * kUnit))));
  }
  if (!f.kerning) pango_attr_list_insert(p.attrs, pango_attr_font_features_new("kern 0"));
}

// Moves the end back over trailing blanks, never past begin, so a line of blanks only becomes
// empty. A line feed needs no test because paragraphs end before theirs.
std::size_t trimmed_end(const std::string& text, std::size_t begin, std::size_t end) {
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                         text[end - 1] == '\v' || text[end - 1] == '\f')) {
    --end;
  }
  return end;
}

// The laid-out line of a placed line and where its baseline sits in the
// paragraph's layout, in user units.
PangoLayoutLine* pango_line(const ParagraphLayout& p, std::size_t line, double* baseline) {
  PangoLayoutIter* iter = pango_layout_get_iter(p.layout.get());
  // Stops at the last line if the index is too large. The line found belongs to the layout, so it
  // stays valid after the iterator is freed.
  for (std::size_t k = 0; k < line && pango_layout_iter_next_line(iter);) ++k;
  PangoLayoutLine* found = pango_layout_iter_get_line_readonly(iter);
  *baseline = pango_layout_iter_get_baseline(iter) / kUnit;
  pango_layout_iter_free(iter);
  return found;
}

}  // namespace

bool paragraph_engine_available() { return font_map() != nullptr; }

// From here on area reflow can call paragraph_engine_reflow; remove_paragraph_engine puts an empty
// function in its place.
void install_paragraph_engine() { set_area_paragraph_engine(paragraph_engine_reflow); }

void remove_paragraph_engine() { set_area_paragraph_engine({}); }

ParagraphLayoutResult layout_area_paragraphs(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                                             const AreaStyleHooks* hooks) {
  ParagraphLayoutResult r;
  // Refuses a caller that brings both a width and a size hook, because the layouts below carry a
  // single style for the whole frame.
  if (!attrs.skia_engine || (hooks != nullptr && hooks->width && hooks->max_size)) return r;
  // The size test is written negated so that NaN is refused along with zero and negative sizes.
  // Word spacing is refused because set_up_style does not apply it.
  if (!paragraph_engine_available() || !(attrs.font.size > 0) || attrs.font.word_spacing_px() != 0) return r;
  // Pango requires valid UTF-8.
  if (!platform::is_valid_utf8(text) || text.find('\0') != std::string::npos) return r;

  r.left = frame.x + attrs.inset_left;
  // At least one unit remains even when the insets exceed the frame, so the layouts get a positive
  // width.
  r.inner_width = std::max(frame.w - attrs.inset_left - attrs.inset_right, 1.0);
  r.top = frame.y + attrs.inset_top;
  r.inner_height = std::max(frame.h - attrs.inset_top - attrs.inset_bottom, 1.0);
  PangoObjects pango;
  set_up_style(pango, attrs.font);

  std::vector<ParagraphLineRef> lines;
  std::size_t start = 0;
  // One round per paragraph. Text ending in a line feed gets a last empty paragraph: "a\n" gives
  // the ranges 0 to 1 and 2 to 2. Empty text gives one empty paragraph.
  for (std::size_t j = 0;; ++j) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ParagraphLayout para;
    para.style = attrs.para_style(j);
    // No first-line indent is passed to the layouts, so one paragraph that has it makes the whole
    // text refused.
    if (para.style.indent_first != 0) return ParagraphLayoutResult{};
    para.start = start;
    para.end = end;
    para.width = std::max(r.inner_width - para.style.indent_left - para.style.indent_right, 1.0);
    para.layout.reset(pango_layout_new(pango.context), g_object_unref);
    PangoLayout* layout = para.layout.get();
    pango_layout_set_font_description(layout, pango.font);
    pango_layout_set_attributes(layout, pango.attrs);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, static_cast<int>(std::lround(para.width * kUnit)));
    pango_layout_set_justify(layout, is_justified(para.style.align) ? TRUE : FALSE);
    // The line feed is left out, and Pango's indexes therefore count from this paragraph's start.
    pango_layout_set_text(layout, text.data() + start, static_cast<int>(end - start));

    const int count = pango_layout_get_line_count(layout);
    std::size_t begin = start;
    // Runs at least once, so that every paragraph, even an empty one, has a line to carry its
    // spacing and a caret.
    for (int k = 0; k < std::max(count, 1); ++k) {
      ParagraphLineRef line;
      line.paragraph = j;
      line.line = static_cast<std::size_t>(k);
      line.first = k == 0;
      line.begin = begin;
      line.font_size = attrs.font.size;
      double ascent_descent = 0;
      if (PangoLayoutLine* pl = count > 0 ? pango_layout_get_line_readonly(layout, k) : nullptr) {
        const std::size_t line_end = start + static_cast<std::size_t>(pl->start_index + pl->length);
        // Each line begins where the one before it ended, and the clamp keeps its end inside the
        // paragraph and not before its begin.
        line.end = std::clamp(line_end, begin, end);
        PangoRectangle logical;
        pango_layout_line_get_extents(pl, nullptr, &logical);
        ascent_descent = logical.height / kUnit;
      } else {
        line.end = end;
      }
      line.visible_end = trimmed_end(text, begin, line.end);
      // Every line but a paragraph's last must cover some bytes; otherwise the whole layout is
      // refused.
      if (k + 1 < count && line.end <= line.begin) return ParagraphLayoutResult{};
      // Automatic leading takes the line's logical height. Without one it falls back to 1.2 times
      // the font size, rounded to hundredths: 12.34 gives 14.81.
      line.line_height = para.style.leading_auto
                             ? (ascent_descent > 0 ? ascent_descent : std::round(attrs.font.size * 1.2 * 100) / 100)
                             : attrs.leading;
      begin = line.end;
      lines.push_back(line);
    }
    if (!lines.empty()) lines.back().last = true;
    r.paragraphs.push_back(std::move(para));
    if (end >= text.size()) break;
    start = end + 1;
  }

  r.ascent = 0.8 * attrs.font.size;
  r.fit_end = text.size();
  // The small allowance keeps rounding from cutting a line that just fits. With top 10, font size
  // 10, line height 12 and inner height 20 the baselines are 18, 30 and 42 against a limit of
  // 30.01, so two lines stay.
  const double limit = r.top + r.inner_height + 0.01;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ParagraphLineRef& line = lines[i];
    if (i == 0) {
      // The first line sits at the ascent below the top; its line height and its paragraph's space
      // before are not used.
      line.baseline = r.top + r.ascent;
    } else {
      line.baseline = lines[i - 1].baseline + line.line_height;
      // The space after the previous paragraph and the space before this one are added together;
      // the larger does not replace the other.
      if (line.first) {
        line.baseline += r.paragraphs[lines[i - 1].paragraph].style.space_after +
                         r.paragraphs[line.paragraph].style.space_before;
      }
    }
    if (line.baseline > limit) {
      r.overflow = true;
      // The offset is taken before the resize, which destroys the line this reference points to.
      // If the first line already overflows, no lines remain and the result is still a success.
      r.fit_end = line.begin;
      lines.resize(i);
      break;
    }
  }
  r.lines = std::move(lines);
  r.success = true;
  return r;
}

ParagraphLineAnchor paragraph_line_anchor(const ParagraphLayoutResult& result, const ParagraphLineRef& line) {
  ParagraphLineAnchor a;
  // A paragraph index outside the result gives the default anchor.
  if (line.paragraph >= result.paragraphs.size()) return a;
  const ParagraphLayout& p = result.paragraphs[line.paragraph];
  const std::string& align = p.style.align;
  a.left = result.left + p.style.indent_left;
  // With left 0, inner width 100 and indents of 10 and 20 the edges are 10 and 80, so a centred
  // line is anchored at 45.
  const double right = result.left + result.inner_width - p.style.indent_right;
  a.x = a.left;
  const bool justified = is_justified(align);
  // Only lines before a paragraph's last are stretched. The last line of "jc" is centred and that
  // of "jr" set right, by the branches below.
  if (justified && !line.last) {
    a.justify_width = p.width;
  } else if (align == "c" || (justified && align == "jc")) {
    a.anchor = "middle";
    a.x = (a.left + right) / 2;
  } else if (align == "r" || (justified && align == "jr")) {
    a.anchor = "end";
    a.x = right;
  }
  return a;
}

bool paragraph_engine_reflow(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                             const AreaMeasureFn&, const AreaStyleHooks* hooks, AreaReflow* out) {
  if (out == nullptr) return false;
  const ParagraphLayoutResult r = layout_area_paragraphs(text, frame, attrs, hooks);
  // Nothing has been written to the output yet, so a refusal leaves it untouched.
  if (!r.success) return false;
  std::vector<AreaLine> lines;
  for (const ParagraphLineRef& ref : r.lines) {
    const ParagraphLineAnchor a = paragraph_line_anchor(r, ref);
    AreaLine line;
    line.x = a.x;
    line.anchor = a.anchor;
    line.justify_width = a.justify_width;
    line.y = ref.baseline - attrs.baseline;
    // A paragraph's last line keeps its trailing blanks, and wrapped lines lose theirs. Centred
    // and right-aligned lines lose them in either case, since blanks would shift the visible text;
    // begin and end still cover them.
    std::size_t shown = ref.last ? ref.end : ref.visible_end;
    if (!a.anchor.empty()) shown = std::min(shown, ref.visible_end);
    line.text = text.substr(ref.begin, shown - ref.begin);
    line.begin = ref.begin;
    line.end = ref.end;
    line.font_size = ref.font_size;
    line.line_height = ref.line_height;
    lines.push_back(std::move(line));
  }
  out->placeholder = false;
  // Happens when even the first baseline lies below the limit. The caller then gets one line
  // without text at the first line's place, flagged as a placeholder.
  if (lines.empty()) {
    const AreaParaStyle first = attrs.para_style(0);
    AreaLine line;
    line.x = r.left + first.indent_left + first.indent_first;
    line.y = r.top + r.ascent - attrs.baseline;
    line.font_size = attrs.font.size;
    line.line_height = attrs.leading;
    lines.push_back(std::move(line));
    out->placeholder = true;
  }
  out->lines = std::move(lines);
  out->fit_end = r.fit_end;
  out->overflow = r.overflow;
  return true;
}

bool paragraph_range_rects(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                           std::size_t begin, std::size_t end, std::vector<TextRect>* out) {
  if (end < begin || out == nullptr || end > text.size()) return false;
  const ParagraphLayoutResult r = layout_area_paragraphs(text, frame, attrs, nullptr);
  if (!r.success) return false;
  out->clear();
  for (const ParagraphLineRef& line : r.lines) {
    // A caret matches both ends of a line, so it is found at the end of the text and in an empty
    // paragraph. A selection is half open, so a line it merely touches is skipped.
    const bool overlaps = begin == end ? line.begin <= begin && begin <= line.end : begin < line.end && line.begin < end;
    if (!overlaps) continue;
    const ParagraphLayout& p = r.paragraphs[line.paragraph];
    double pango_baseline = 0;
    PangoLayoutLine* pl = pango_line(p, line.line, &pango_baseline);
    const double x_offset = r.left + p.style.indent_left;
    // Shifts from the layout's own vertical coordinates to the frame, where this line's baseline
    // was computed separately.
    const double y_offset = line.baseline - pango_baseline;
    if (begin == end) {
      PangoRectangle caret;
      pango_layout_get_cursor_pos(p.layout.get(), static_cast<int>(begin - p.start), &caret, nullptr);
      out->push_back({x_offset + caret.x / kUnit, y_offset + caret.y / kUnit, 0, caret.height / kUnit});
      // The first matching line settles the caret, so there is at most one rectangle, of zero
      // width.
      return true;
    }
    if (pl == nullptr) continue;
    PangoRectangle logical;
    pango_layout_line_get_extents(pl, nullptr, &logical);
    // The extents are relative to the baseline and normally start above it: a baseline of 18 and a
    // logical y of -9 give a top of 9.
    const double top = line.baseline + logical.y / kUnit;
    int* ranges = nullptr;
    int n = 0;
    // Both ends are clipped to the line, because Pango stretches a range that passes a line's end
    // to the edge of the layout.
    const int from = static_cast<int>(std::max(line.begin, begin) - p.start);
    const int to = static_cast<int>(std::min(line.end, end) - p.start);
    pango_layout_line_get_x_ranges(pl, from, to, &ranges, &n);
    // Text of mixed direction can give several pieces for one range; each is a pair of left and
    // right positions.
    for (int k = 0; k < n; ++k) {
      const double x0 = ranges[2 * k] / kUnit;
      const double x1 = ranges[2 * k + 1] / kUnit;
      out->push_back({x_offset + x0, top, x1 - x0, logical.height / kUnit});
    }
    // Pango allocates the array and leaves freeing it to the caller.
    g_free(ranges);
  }
  // Also reached with no rectangles, when the range lies wholly in text cut off by the overflow.
  return true;
}

}  // namespace svgscene
