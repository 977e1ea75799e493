// The text editor's caret and selection for point text: moving by keys and
// the pointer, and the rectangles of the caret and the selection, over the
// line records the canvas measured.

#include <algorithm>

#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/word_stops.h"

namespace svgscene {

namespace {

// The boundary nearest x in increasing boundary positions; a click exactly
// on a midpoint goes left.
std::size_t nearest_boundary(const std::vector<double>& p, double x) {
  const std::size_t n = p.size();
  if (n < 2) return 0;
  // The last segment is the default, so a position at or beyond the last boundary needs no case of
  // its own.
  std::size_t s = n - 2;
  if (x <= p[0]) {
    s = 0;
  } else if (x < p[n - 1]) {
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if (p[k] <= x && x < p[k + 1]) {
        s = k;
        break;
      }
    }
  }
  // With boundaries 0, 10 and 30, x = 20 lies exactly in the middle of the second segment and
  // gives 1, while 21 gives 2.
  return x > p[s] + (p[s + 1] - p[s]) * 0.5 ? s + 1 : s;
}

// The value at `at`, the last one beyond the list, 0 for an empty list.
double stop_at(const std::vector<double>& p, std::size_t at) {
  if (p.empty()) return 0;
  return p[std::min(at, p.size() - 1)];
}

}  // namespace

// Flushing comes first, so the index is clamped to the count as it stands afterwards. The
// remembered column of vertical moves is dropped here, as in the other methods that place the
// caret directly.
void TextEditor::set_caret(std::size_t index) {
  flush();
  has_goal_x = false;
  anchor = caret = std::min(index, count());
}

// The anchor may lie after the caret; readers of the selection take the smaller and larger of the
// two.
void TextEditor::set_selection(std::size_t anchor_index, std::size_t caret_index) {
  flush();
  has_goal_x = false;
  anchor = std::min(anchor_index, count());
  caret = std::min(caret_index, count());
}

void TextEditor::select_all() {
  flush();
  has_goal_x = false;
  anchor = 0;
  caret = count();
}

// Kinds 0 and 1 step back and forward, 2 and 3 go to the start and end of the line. Bit 1 of the
// flags extends the selection, bit 2 steps by words. An unknown kind leaves caret and anchor
// alone, though the flush and the dropped column have already happened.
void TextEditor::move_horizontal(int kind, unsigned flags) {
  flush();
  has_goal_x = false;
  const bool extend = (flags & 1u) != 0;
  const bool by_word = (flags & 2u) != 0;
  const std::size_t n = count();
  const std::size_t c = std::min(caret, n);
  std::size_t result = c;
  switch (kind) {
    case 0:
      // Without extending, a selection collapses to its near edge and goes no further: from 3 to
      // 7, kind 0 gives 3 and kind 1 gives 7. This holds for word steps too.
      if (!extend && anchor != caret) {
        anchor = caret = std::min(anchor, caret);
        return;
      }
      // Word stops are found in bytes while the caret counts characters, hence the conversion both
      // ways.
      if (by_word) result = index_at_byte(previous_word_stop(content, byte_offset(c)));
      else result = c > 0 ? c - 1 : 0;
      break;
    case 1:
      if (!extend && anchor != caret) {
        anchor = caret = std::max(anchor, caret);
        return;
      }
      if (by_word) {
        if (c < n) result = index_at_byte(next_word_stop(content, byte_offset(c)));
      } else {
        result = std::min(c + 1, n);
      }
      break;
    case 2:
      result = line_starts.empty() ? 0 : line_range(focus_line(c)).start;
      break;
    case 3: {
      if (line_starts.empty()) {
        result = 0;
      } else {
        const LineSpan line = line_range(focus_line(c));
        result = line.start + line.length;
      }
      break;
    }
    default:
      return;
  }
  caret = result;
  if (!extend) anchor = result;
}

// Moves by one line while aiming at a remembered x. That x is taken on the first of a run of
// vertical moves and kept afterwards, so passing through a short line does not lose the column.
void TextEditor::move_vertical(bool down, bool extend, const std::vector<CanvasTextLine>& lines) {
  flush();
  const std::size_t c = std::min(caret, count());
  std::size_t line = focus_line(c);
  if (!lines.empty()) line = std::min(line, lines.size() - 1);
  const LineSpan span = line_range(line);
  if (!has_goal_x) {
    // Stops are indexed from the start of their line, so the line's start is subtracted from the
    // caret. Without a record for the line the x is 0.
    goal_x = line < lines.size() ? stop_at(lines[line].stops, c >= span.start ? c - span.start : 0) : 0;
    has_goal_x = true;
  }
  const std::size_t line_count = std::max<std::size_t>(line_starts.size(), 1);
  // There is no line to go to at either end, so down on the last line goes to its end and up on
  // the first goes to the start of the text. The remembered x survives both.
  if (down && line + 1 >= line_count) {
    caret = span.start + span.length;
  } else if (!down && line == 0) {
    caret = 0;
  } else {
    const std::size_t target = down ? line + 1 : line - 1;
    // A target line with fewer than two measured stops has nothing to aim at, so the caret goes to
    // its start.
    const std::size_t s = target < lines.size() && lines[target].stops.size() >= 2
                              ? nearest_boundary(lines[target].stops, goal_x)
                              : 0;
    const LineSpan to = line_range(target);
    // The records may hold more stops than the line has characters; the limit keeps the caret from
    // running into the next line.
    caret = to.start + std::min(s, to.length);
  }
  if (!extend) anchor = caret;
}

std::size_t TextEditor::hit_grapheme(const CanvasTextLine& line, double x) const {
  return nearest_boundary(line.stops, x);
}

// The caret is used directly as an index into the stops, so this suits a line whose stops start at
// the beginning of the text.
CaretRect TextEditor::line_caret_rect(const CanvasTextLine& line) const {
  return {stop_at(line.stops, caret), line.top, line.height};
}

// Gives no rectangle for an empty selection, or when its end has no measured stop.
std::optional<TextRect> TextEditor::line_selection_rect(const CanvasTextLine& line) const {
  const std::size_t lo = std::min(anchor, caret);
  const std::size_t hi = std::max(anchor, caret);
  if (lo == hi || hi >= line.stops.size()) return std::nullopt;
  return TextRect{line.stops[lo], line.top, line.stops[hi] - line.stops[lo], line.height};
}

// Picks the line whose height contains y, top included and bottom excluded, or else the nearest
// one. For lines at 0 to 10 and 14 to 24, y = 12 is 2 away from both and the earlier line stays.
// Only lines that have both a record and a place in the text are considered.
std::size_t TextEditor::line_index_at(const std::vector<CanvasTextLine>& lines, double y) const {
  const std::size_t n = std::min(lines.size(), std::max<std::size_t>(line_starts.size(), 1));
  std::size_t best = 0;
  double best_distance = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const CanvasTextLine& line = lines[k];
    if (line.top <= y && y < line.top + line.height) return k;
    const double distance = y < line.top ? line.top - y : y - (line.top + line.height);
    if (k == 0 || distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

// Chooses the line by y first, then the boundary by x within it. The limit to the line's length
// keeps a click past the end on the same line.
std::size_t TextEditor::hit_caret(const std::vector<CanvasTextLine>& lines, double x, double y) const {
  if (lines.empty() || line_starts.empty()) return 0;
  const std::size_t line = line_index_at(lines, y);
  const LineSpan span = line_range(line);
  return span.start + std::min(nearest_boundary(lines[line].stops, x), span.length);
}

// Caret and line are both clamped, so records with fewer lines than the text still give a
// rectangle on the last one. Without records the result is a default rectangle.
CaretRect TextEditor::caret_geometry(const std::vector<CanvasTextLine>& lines) const {
  if (lines.empty()) return {};
  const std::size_t c = std::min(caret, count());
  const std::size_t line = std::min(focus_line(c), lines.size() - 1);
  const std::size_t start = line_starts.empty() ? 0 : line_range(line).start;
  return {stop_at(lines[line].stops, c >= start ? c - start : 0), lines[line].top, lines[line].height};
}

// Gives one rectangle for each line the selection touches, measured between the stops of the
// selected part.
std::vector<TextRect> TextEditor::multiline_selection_rects(const std::vector<CanvasTextLine>& lines) const {
  std::vector<TextRect> rects;
  if (anchor == caret || lines.empty()) return rects;
  const std::size_t lo = std::min(std::min(anchor, caret), count());
  const std::size_t hi = std::min(std::max(anchor, caret), count());
  const std::size_t first = std::min(focus_line(lo), lines.size() - 1);
  const std::size_t last = std::min(focus_line(hi), lines.size() - 1);
  if (last < first) return rects;
  for (std::size_t k = first; k <= last && k < lines.size(); ++k) {
    const LineSpan span = line_range(k);
    const std::size_t s = span.start;
    const std::size_t e = span.start + span.length;
    const std::size_t a = std::max(s, lo);
    const std::size_t b = std::min(e, hi);
    // Only lines with no overlap are skipped. An equal start and end passes, so an empty line
    // inside the selection adds a rectangle of zero width.
    if (b < a) continue;
    const std::vector<double>& v = lines[k].stops;
    const double xa = stop_at(v, a - s);
    // For a line covering 5 to 9 and a selection of 7 to 12, a is 7 and b is 9, so the rectangle
    // runs from stop 2 to stop 4.
    rects.push_back({xa, lines[k].top, stop_at(v, b - s) - xa, lines[k].height});
  }
  return rects;
}

}  // namespace svgscene
