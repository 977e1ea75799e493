/*
 * Breaks a story into lines at newlines and word spaces, places each baseline as its line is made,
 * and turns the records into anchored output lines. Without wrap boxes, break_paragraph sends its
 * lines through close_line; with them, wrap_paragraph asks find_room for a free stretch before
 * filling a line. Both take the next baseline from the last entry of lines_, so lines must be made
 * in order. Vertical alignment then shifts the baselines before write_output reads them.
 * reflow_area_text tries a registered paragraph engine first, and reflow_area_thread hands each
 * frame's leftover text to the next.
 */
#include "vector-engine/text/area_reflow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

// Built on first use, so it can be set during static initialisation; it holds an empty function
// until then.
AreaParagraphEngine& engine_slot() {
  static AreaParagraphEngine engine;
  return engine;
}

// Newline is absent because paragraphs are split on it before words are scanned. A multi-byte
// space, such as a no-break space, counts as part of a word.
bool is_word_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A letter for hyphenation: ASCII letters and every byte of a multi-byte character.
bool is_letter_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
}

struct Word {
  std::size_t begin;
  std::size_t end;
};

// The words (maximal runs of non-space bytes) of [begin, end), one at a time.
class WordScanner {
 public:
  WordScanner(const std::string& text, std::size_t begin, std::size_t end) : text_(text), at_(begin), end_(end) {}

  std::optional<Word> next() {
    while (at_ < end_ && is_word_space(text_[at_])) ++at_;
    if (at_ >= end_) return std::nullopt;
    const std::size_t begin = at_;
    while (at_ < end_ && !is_word_space(text_[at_])) ++at_;
    return Word{begin, at_};
  }

 private:
  const std::string& text_;
  std::size_t at_;
  std::size_t end_;
};

// A line as the breaking steps build it.
struct LineRec {
  std::size_t paragraph = 0;
  bool first = false;  // first line of its paragraph
  bool last = false;   // last line of its paragraph
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t visible_end = 0;  // end of the last word placed
  double baseline = 0;
  double font_size = 0;
  double line_height = 0;
  double left = 0;
  double right = 0;
  bool hyphenated = false;
};

struct Interval {
  double left;
  double right;
};

// Lays out one frame, once: run moves the result out. It keeps references to the text, attributes
// and measure, which must outlive it.
class Reflow {
 public:
  Reflow(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs, const AreaMeasureFn& measure,
         const AreaStyleHooks* hooks)
      : text_(text), attrs_(attrs), measure_(measure) {
    if (hooks != nullptr && hooks->width && hooks->max_size) hooks_ = hooks;
    left_ = frame.x + attrs.inset_left;
    top_ = frame.y + attrs.inset_top;
    // At least one unit is kept in both directions, so insets larger than the frame can't give a
    // zero or negative measure.
    inner_w_ = std::max(frame.w - attrs.inset_left - attrs.inset_right, 1.0);
    inner_h_ = std::max(frame.h - attrs.inset_top - attrs.inset_bottom, 1.0);
    right_edge_ = left_ + inner_w_;
    // The extra 0.01 absorbs rounding, so a baseline that lands exactly on the inner bottom edge
    // still fits.
    limit_ = top_ + inner_h_ + 0.01;
    ascent_ = 0.8 * attrs.font.size;
    // Measured once in the base font, even when hooks supply the widths of the text itself.
    hyphen_width_ = measure_ ? measure_("-", attrs.font) : 0;
    result_.fit_end = text.size();
  }

  AreaReflow run() {
    std::size_t start = 0;
    for (std::size_t paragraph = 0; !stopped_; ++paragraph) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string::npos) end = text_.size();
      // Pushed before breaking, because the breaking steps and close_line index styles_ by
      // paragraph number.
      styles_.push_back(attrs_.para_style(paragraph));
      if (attrs_.wrap_boxes.empty()) break_paragraph(paragraph, start, end);
      else wrap_paragraph(paragraph, start, end);
      // A final newline opens one more, empty paragraph: for "a\n" the first ends at 1, the next
      // starts and ends at 2, and only then does the loop stop. Empty text gives one empty
      // paragraph.
      if (end >= text_.size()) break;
      start = end + 1;
    }
    if (attrs_.wrap_boxes.empty()) finish_breaking();
    align_vertically();
    write_output();
    return std::move(result_);
  }

 private:
  // ---- measuring ----

  double measure_area_range(std::size_t begin, std::size_t end) const {
    if (begin >= end) return 0;
    // The hooks count bytes from the start of the whole story, so the base is added to both ends.
    if (hooks_ != nullptr) return hooks_->width(begin + hooks_->base, end + hooks_->base, attrs_.font);
    if (!measure_) return 0;
    return measure_(text_.substr(begin, end - begin), attrs_.font);
  }

  // The last qualifying break inside the word whose line, hyphen included,
  // still fits `available`; none for words under five characters.
  std::optional<std::size_t> area_hyphen_break(std::size_t line_start, std::size_t word_begin, std::size_t word_end,
                                               double available) const {
    if (hyphen_width_ < 0) return std::nullopt;
    std::vector<std::size_t> starts;
    for (std::size_t p = word_begin; p < word_end; p += utf8_char_length(text_, p)) starts.push_back(p);
    if (starts.size() < 5) return std::nullopt;
    std::optional<std::size_t> best;
    // At least two characters stay on each side of the break. In "layout", with six characters, k
    // runs from 2 to 4 and tries "la", "lay" and "layo".
    for (std::size_t k = 2; k + 2 <= starts.size(); ++k) {
      if (!is_letter_byte(text_[starts[k - 1]]) || !is_letter_byte(text_[starts[k]])) continue;
      // The prefixes only get longer from here, so the search ends with the last one that fitted.
      if (measure_area_range(line_start, starts[k]) + hyphen_width_ > available) break;
      best = starts[k];
    }
    return best;
  }

  // ---- breaking without exclusions ----

  void break_paragraph(std::size_t paragraph, std::size_t p_begin, std::size_t p_end) {
    const AreaParaStyle& st = styles_[paragraph];
    const double available = std::max(inner_w_ - st.indent_left - st.indent_right, 1.0);
    WordScanner words(text_, p_begin, p_end);
    std::optional<Word> word = words.next();
    // A paragraph without words still makes one line, which keeps its height and gives the caret a
    // place. Its spaces count as visible.
    if (!word) {
      close_line({.paragraph = paragraph, .first = true, .begin = p_begin, .end = p_end, .visible_end = p_end});
      return;
    }
    std::size_t s = p_begin;
    bool first = true;
    std::size_t on_line = 0;
    std::size_t visible = p_begin;
    for (; word; word = words.next()) {
      const double fit = first ? available - st.indent_first : available;
      // The whole line is measured again from its start for each word, so spaces between words and
      // kerning across them are included, which a sum of word widths would miss.
      const double width = measure_area_range(s, word->end);
      if (on_line == 0 && width > fit) {
        if (!break_by_characters(paragraph, available, st, *word, s, first)) return;
        on_line = 1;
        visible = word->end;
      } else if (on_line > 0 && width > fit) {
        const std::optional<std::size_t> cut =
            st.hyphenate != 0 ? area_hyphen_break(s, word->begin, word->end, fit) : std::nullopt;
        // With a cut, the head of the word stays and the rest opens the next line. Without one,
        // the line's range runs up to the next word, so the spaces between belong to it although
        // visible_end stops before them.
        const std::size_t end = cut.value_or(word->begin);
        if (!close_line({.paragraph = paragraph,
                         .first = first,
                         .begin = s,
                         .end = end,
                         .visible_end = cut.value_or(visible),
                         .hyphenated = cut.has_value()})) {
          return;
        }
        s = end;
        first = false;
        // The rest of the word, or the whole word, may still be too wide for an empty line. The
        // first-line indent no longer applies, so it is compared with the full available width.
        if (measure_area_range(s, word->end) > available) {
          if (!break_by_characters(paragraph, available, st, *word, s, first)) return;
        }
        on_line = 1;
        visible = word->end;
      } else {
        ++on_line;
        visible = word->end;
      }
    }
    // The last line runs to the paragraph's end, so trailing spaces stay in its range while
    // visible_end marks the last word.
    close_line({.paragraph = paragraph, .first = first, .begin = s, .end = p_end, .visible_end = visible});
  }

  // Cuts a word too wide for a line into pieces of whole characters, each
  // piece but the last a line of its own; the last stays on the line that
  // starts at `s`. False when placing stopped.
  bool break_by_characters(std::size_t paragraph, double available, const AreaParaStyle& st, const Word& word,
                           std::size_t& s, bool& first) {
    // Only a positive first-line indent narrows the pieces: with 100 available, an indent of 20
    // gives 80 and one of -20 still gives 100. The width is fixed before the loop and used for
    // each piece.
    const double piece_width = std::max(available - std::max(first ? st.indent_first : 0.0, 0.0), 1.0);
    // After a hyphen cut the line starts inside the word, so the pieces start at the cut and not
    // at the word's beginning.
    std::size_t pos = std::max(word.begin, s);
    for (;;) {
      const std::size_t piece_start = pos;
      // One character is taken before measuring, so each piece moves forward even when a single
      // character is wider than the line.
      pos += utf8_char_length(text_, pos);
      while (pos < word.end) {
        const std::size_t next = pos + utf8_char_length(text_, pos);
        if (measure_area_range(piece_start, next) > piece_width) break;
        pos = next;
      }
      if (pos >= word.end) return true;
      if (!close_line({.paragraph = paragraph, .first = first, .begin = s, .end = pos, .visible_end = pos})) {
        return false;
      }
      s = pos;
      first = false;
    }
  }

  // Gives the line its size and baseline and places it, unless it falls
  // below the frame: then it and everything after it overflow. Lines are
  // placed as they are made, so breaking stops at the first that overflows.
  bool close_line(LineRec line) {
    const AreaParaStyle& st = styles_[line.paragraph];
    line.font_size = attrs_.font.size;
    if (hooks_ != nullptr) {
      const double largest = hooks_->max_size(line.begin + hooks_->base, line.end + hooks_->base, attrs_.font);
      if (largest > 0) line.font_size = largest;
    }
    line.line_height = st.leading_auto ? auto_leading(line.font_size) : st.leading;
    // The first baseline lies 0.8 of the line's font size below the top, whatever the leading.
    // With top 0, size 10 and leading 12 the baselines are 8, 20 and 32.
    if (lines_.empty()) {
      ascent_ = 0.8 * line.font_size;
      line.baseline = top_ + ascent_;
    } else {
      const LineRec& previous = lines_.back();
      line.baseline = previous.baseline + line.line_height;
      // Space between paragraphs is the sum of the earlier one's space after and this one's space
      // before; the first line of the frame gets neither.
      if (line.first) line.baseline += styles_[previous.paragraph].space_after + st.space_before;
    }
    line.left = left_ + st.indent_left + (line.first ? st.indent_first : 0.0);
    line.right = right_edge_ - st.indent_right;
    // Recorded even when it will overflow, because finish_breaking needs to see which paragraph
    // the line after the last placed one belongs to.
    lines_.push_back(line);
    if (line.baseline > limit_) {
      result_.overflow = true;
      result_.fit_end = line.begin;
      stopped_ = true;
      return false;
    }
    ++placed_;
    return true;
  }

  // The flags must be set before the overflowing line is dropped. If two lines are placed and a
  // third overflows, the second is a last line only when the third starts another paragraph.
  void finish_breaking() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      lines_[i].last = i + 1 == lines_.size() || lines_[i + 1].paragraph != lines_[i].paragraph;
    }
    lines_.resize(placed_);
  }

  // ---- breaking around exclusions ----

  void wrap_paragraph(std::size_t paragraph, std::size_t p_begin, std::size_t p_end) {
    const AreaParaStyle& st = styles_[paragraph];
    // Taken from the base font, so larger character styles don't raise the line height around
    // exclusions; the hooks only affect widths on this path.
    const double line_height = st.leading_auto ? auto_leading(attrs_.font.size) : st.leading;
    WordScanner words(text_, p_begin, p_end);
    std::optional<Word> word = words.next();
    std::size_t s = p_begin;
    bool first = true;
    // The body runs once before the word is tested, so a blank paragraph still takes up a line.
    do {
      double baseline = top_ + ascent_;
      if (!lines_.empty()) {
        const LineRec& previous = lines_.back();
        baseline = previous.baseline + line_height;
        if (first) baseline += styles_[previous.paragraph].space_after + st.space_before;
      }
      // The search may lower the baseline past a box. The line keeps the lowered value, and the
      // next line counts from there.
      const std::optional<Interval> room = find_room(baseline, line_height, st);
      if (!room) {
        result_.overflow = true;
        result_.fit_end = s;
        stopped_ = true;
        return;
      }
      LineRec line{.paragraph = paragraph, .first = first, .begin = s, .visible_end = s};
      line.baseline = baseline;
      line.font_size = attrs_.font.size;
      line.line_height = line_height;
      line.left = room->left + (first ? st.indent_first : 0.0);
      line.right = room->right;
      const double available = std::max(room->right - line.left, 1.0);
      std::size_t on_line = 0;
      std::size_t end = p_end;
      while (word) {
        const std::size_t word_begin = std::max(word->begin, s);
        if (measure_area_range(s, word->end) <= available) {
          ++on_line;
          line.visible_end = word->end;
          word = words.next();
          continue;
        }
        if (on_line > 0) {
          const std::optional<std::size_t> cut =
              st.hyphenate != 0 ? area_hyphen_break(s, word_begin, word->end, available) : std::nullopt;
          if (cut) {
            line.visible_end = *cut;
            line.hyphenated = true;
            // Shortens the pending word to what follows the hyphen, so the next line begins with
            // that remainder.
            word->begin = *cut;
          }
          end = cut.value_or(word_begin);
        } else {
          // Even the first word is too wide, so it is cut by characters. Taking one before
          // measuring ensures progress in a very narrow stretch.
          std::size_t pos = word_begin + utf8_char_length(text_, word_begin);
          while (pos < word->end) {
            const std::size_t next = pos + utf8_char_length(text_, pos);
            if (measure_area_range(s, next) > available) break;
            pos = next;
          }
          line.visible_end = pos;
          end = pos;
          // Reached with the whole word taken when it is a single character wider than the room;
          // the scanner then moves on.
          if (pos >= word->end) word = words.next();
          else word->begin = pos;
        }
        break;
      }
      // No words are left, so this is the paragraph's last line and it takes in the trailing
      // spaces.
      if (!word) {
        line.last = true;
        end = p_end;
        if (on_line == 0 && line.visible_end == s) line.visible_end = p_end;
      }
      line.end = end;
      lines_.push_back(line);
      ++placed_;
      s = end;
      first = false;
    } while (word);
  }

  // The widest free stretch of the band of a line whose baseline starts at
  // `baseline`, moving down a line height at a time until one is wide enough;
  // none when the baseline passes the frame's bottom first.
  std::optional<Interval> find_room(double& baseline, double line_height, const AreaParaStyle& st) const {
    // A leading of zero or less would never move the band.
    const double step = line_height > 0 ? line_height : 1.0;
    // A stretch narrower than the font size, or than one unit, isn't worth a line.
    const double need = std::max(attrs_.font.size, 1.0);
    std::vector<Interval> free;
    for (;;) {
      // The finite test also stops a NaN baseline, for which the comparison with the limit is
      // false.
      if (baseline > limit_ || !std::isfinite(baseline)) return std::nullopt;
      const double band_top = baseline - ascent_;
      const double band_bottom = band_top + line_height;
      free.clear();
      const Interval whole{left_ + st.indent_left, right_edge_ - st.indent_right};
      if (whole.right > whole.left) free.push_back(whole);
      // Room can only open once an exclusion that overlaps the band has been
      // passed, so the band moves by as many whole steps as that takes.
      double steps = std::numeric_limits<double>::infinity();
      for (const AreaFrame& box : attrs_.wrap_boxes) {
        // Written as negated comparisons so that a NaN width or height is skipped together with
        // zero and negative ones.
        if (!(box.w > 0) || !(box.h > 0)) continue;
        const double box_bottom = box.y + box.h;
        if (band_bottom <= box.y || box_bottom <= band_top) continue;
        // With a band top at 10, a box bottom at 45 and a step of 12, three steps are needed,
        // moving the top to 46. The smallest count over the overlapping boxes is used, since
        // passing the nearest one may already open room.
        steps = std::min(steps, std::max(1.0, std::ceil((box_bottom - band_top) / step)));
        subtract(free, box.x, box.x + box.w);
      }
      const Interval* widest = nullptr;
      for (const Interval& iv : free) {
        if (widest == nullptr || iv.right - iv.left > widest->right - widest->left) widest = &iv;
      }
      if (widest != nullptr && widest->right - widest->left >= need) return *widest;
      // If no box overlaps, steps is still infinite and the next pass gives up: the column itself
      // is too narrow, and moving down wouldn't widen it.
      const double moved = baseline + steps * step;
      // A step too small to change a large baseline would repeat forever, so the search ends.
      if (!(moved > baseline)) return std::nullopt;
      baseline = moved;
    }
  }

  // Cuts x0 to x1 out of each interval, leaving up to two parts: 0 to 100 without 30 to 50 becomes
  // 0 to 30 and 50 to 100.
  static void subtract(std::vector<Interval>& free, double x0, double x1) {
    std::vector<Interval> out;
    out.reserve(free.size() + 1);
    for (const Interval& iv : free) {
      if (x1 <= iv.left || x0 >= iv.right) {
        out.push_back(iv);
        continue;
      }
      if (x0 > iv.left) out.push_back({iv.left, x0});
      if (x1 < iv.right) out.push_back({x1, iv.right});
    }
    free = std::move(out);
  }

  // ---- placing ----

  void align_vertically() {
    const std::string& v = attrs_.valign;
    if (v == "top" || lines_.empty()) return;
    const double first = lines_.front().baseline;
    const double last = lines_.back().baseline;
    // The block reaches from the first line's ascent to one leading below the last line's top.
    // With top 0, height 100, ascent 8, leading 12 and baselines 8, 20 and 32 it is 36 high,
    // leaving 64: center adds 32, bottom 64, and justify adds 0, 32 and 64.
    const double free = (top_ + inner_h_) - (first - ascent_ + attrs_.leading + (last - first));
    // Text as tall as the frame or taller stays at the top instead of being pushed upwards.
    if (!(free > 0)) return;
    const std::size_t n = lines_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (v == "center") lines_[i].baseline += free / 2;
      else if (v == "bottom") lines_[i].baseline += free;
      else if (v == "justify" && n >= 2) lines_[i].baseline += free * static_cast<double>(i) / static_cast<double>(n - 1);
    }
  }

  void write_output() {
    // In SVG, start and end swap sides for right-to-left text, so "end" at the left x keeps the
    // line to the right of it.
    const std::string default_anchor = attrs_.rtl ? "end" : "";
    // Reached only when not even the first line could be placed, since a blank paragraph makes a
    // line too. fit_end is then 0, so the whole text is passed on.
    if (lines_.empty()) {
      const AreaParaStyle first = attrs_.para_style(0);
      AreaLine line;
      line.x = left_ + first.indent_left + first.indent_first;
      line.y = top_ + 0.8 * attrs_.font.size - attrs_.baseline;
      line.anchor = default_anchor;
      line.font_size = attrs_.font.size;
      line.line_height = attrs_.leading;
      result_.lines.push_back(std::move(line));
      result_.placeholder = true;
      return;
    }
    result_.lines.reserve(lines_.size());
    for (const LineRec& rec : lines_) {
      const std::string& align = styles_[rec.paragraph].align;
      AreaLine line;
      line.anchor = default_anchor;
      line.x = rec.left;
      // The "jc" and "jr" settings centre or right-align only the paragraph's last line; their
      // other lines start at the left edge.
      if (align == "c" || (align == "jc" && rec.last)) {
        line.anchor = "middle";
        line.x = (rec.left + rec.right) / 2;
      } else if (align == "r" || (align == "jr" && rec.last)) {
        line.anchor = attrs_.rtl ? "" : "end";
        line.x = rec.right;
      }
      std::size_t text_end = rec.last ? rec.end : rec.visible_end;
      // Trailing spaces are kept on a last line at the default anchor, but would shift a centred
      // or right-aligned line, so there the text stops at the last word.
      if (line.anchor != default_anchor) text_end = rec.visible_end;
      text_end = std::min(std::max(text_end, rec.begin), text_.size());
      line.text = text_.substr(std::min(rec.begin, text_.size()), text_end - std::min(rec.begin, text_.size()));
      line.y = rec.baseline - attrs_.baseline;
      line.font_size = rec.font_size;
      line.line_height = rec.line_height;
      // The range covers the spaces left out of the text and doesn't count the added hyphen, so it
      // can't be derived from the text's length.
      line.begin = rec.begin;
      line.end = rec.end;
      if (rec.hyphenated) {
        line.text += '-';
        line.hyphenated = true;
      }
      result_.lines.push_back(std::move(line));
    }
  }

  const std::string& text_;
  const AreaAttrs& attrs_;
  const AreaMeasureFn& measure_;
  const AreaStyleHooks* hooks_ = nullptr;
  double left_ = 0;
  double top_ = 0;
  double inner_w_ = 1;
  double inner_h_ = 1;
  double right_edge_ = 1;
  double limit_ = 0;
  // Based on the base font size until close_line replaces it with the first line's own; vertical
  // alignment uses it to find the top of the block.
  double ascent_ = 0;
  double hyphen_width_ = 0;
  std::vector<AreaParaStyle> styles_;  // by paragraph, as far as reached
  std::vector<LineRec> lines_;
  // Lines that fit the frame; without exclusions lines_ can hold one more until finish_breaking
  // trims it.
  std::size_t placed_ = 0;
  bool stopped_ = false;
  AreaReflow result_;
};

}  // namespace

void set_area_paragraph_engine(AreaParagraphEngine engine) { engine_slot() = std::move(engine); }

bool has_area_paragraph_engine() { return static_cast<bool>(engine_slot()); }

AreaReflow reflow_area_text(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                            const AreaMeasureFn& measure, const AreaStyleHooks* hooks) {
  if (attrs.skia_engine && engine_slot()) {
    // A separate record, so whatever a declining engine wrote into it is dropped before the
    // standard reflow runs.
    AreaReflow laid_out;
    if (engine_slot()(text, frame, attrs, measure, hooks, &laid_out)) return laid_out;
  }
  return Reflow(text, frame, attrs, measure, hooks).run();
}

AreaThreadReflow reflow_area_thread(const std::string& text, const std::vector<AreaFrame>& frames,
                                    const std::vector<AreaAttrs>& attrs, const AreaMeasureFn& measure,
                                    const AreaStyleHooks* hooks) {
  AreaThreadReflow out;
  const std::size_t n = std::min(frames.size(), attrs.size());
  std::string remaining = text;
  for (std::size_t i = 0; i < n; ++i) {
    // Later frames count bytes from the start of their own remainder, so the hooks, whose base is
    // fixed, would style the wrong characters.
    AreaReflow r = reflow_area_text(remaining, frames[i], attrs[i], measure, i == 0 ? hooks : nullptr);
    AreaFrameFlow flow;
    flow.text = remaining;
    flow.lines = std::move(r.lines);
    flow.fit_end = r.fit_end;
    flow.overflow = r.overflow;
    flow.placeholder = r.placeholder;
    // If the first of two frames fits 60 of 100 bytes, the second gets the last 40 and counts from
    // 0 again. The clamp matters because substr throws when its start is past the end.
    remaining = remaining.substr(std::min<std::uint64_t>(r.fit_end, remaining.size()));
    out.frames.push_back(std::move(flow));
  }
  if (!out.frames.empty()) out.overflow = out.frames.back().overflow && !remaining.empty();
  return out;
}

}  // namespace svgscene
