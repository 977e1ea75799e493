// The text editor's caret and selection inside area text: each query lays
// the edited frame out afresh and measures prefixes of its lines.

#include <algorithm>
#include <cmath>

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {

namespace {

// The bytes of the story a line shows: a hyphen the layout added is not part
// of the story.
std::size_t line_end(const AreaLine& line) {
  // A line that begins at byte 40 and shows "exam-" with an added hyphen ends at 44, not 45.
  // Without this, carets and selections would reach one byte into the next line.
  const std::size_t shown = line.text.size() - (line.hyphenated && !line.text.empty() ? 1 : 0);
  return static_cast<std::size_t>(line.begin) + shown;
}

// The x where a line of width w starts, from its anchor point.
double line_left(const AreaLine& line, double w) {
  // For x = 100 and w = 40 the left edge is 80 with anchor "middle", 60 with "end" and 100
  // otherwise.
  if (line.anchor == "middle") return line.x - w / 2;
  if (line.anchor == "end") return line.x - w;
  return line.x;
}

// The last line starting at or before byte b, the first when b precedes all.
std::size_t line_of_byte(const std::vector<AreaLine>& lines, std::size_t b) {
  // Relies on lines being in story order. With starts at 0, 12 and 25, byte 12 belongs to the
  // second line, so a caret on a shared boundary appears at the start of the later line.
  std::size_t at = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].begin <= b) at = k;
  }
  return at;
}

}  // namespace

// Lays out content in this frame's box alone, without following the thread. The result is empty
// when the editor holds no area text, cannot measure or has lost its element, and callers have to
// handle that.
std::optional<AreaReflow> TextEditor::lay_out_own_frame() const {
  if (!is_area || !area_measure || element() == nullptr) return std::nullopt;
  const AreaStyleHooks hooks = areaStyleHooks();
  return reflow_area_text(content, area_frame(node_id), area_attrs(node_id), area_measure,
                          hooks.width ? &hooks : nullptr);
}

std::optional<CaretRect> TextEditor::area_caret_rect() const {
  const std::optional<AreaReflow> layout = lay_out_own_frame();
  if (!layout || layout->lines.empty()) return std::nullopt;
  const AreaFont font = area_attrs(node_id).font;
  const std::size_t b = byte_offset(caret);
  const AreaLine& line = layout->lines[line_of_byte(layout->lines, b)];
  const std::size_t start = line.begin;
  const std::size_t end = start + line.text.size();
  // The caret's byte is clamped to the line, so a caret in text that the line does not show, such
  // as a space dropped at the break, stays at the line's end.
  const double w = measure_range(start, std::clamp(b, start, end), font);
  const double size = max_font_size(start, end, font);
  // The box starts 0.8 of the size above the baseline: with a baseline at 100 and size 20, it runs
  // from 84 to 104. The size is the largest on the line, so the caret's height does not vary along
  // it.
  return CaretRect{line_left(line, measure_range(start, end, font)) + w, line.y - 0.8 * size, size};
}

// Finds the character boundary nearest to x by measuring ever longer prefixes from the line's
// start. Points left of the line give its first boundary, points right of it the last.
std::size_t TextEditor::area_caret_at_x(const AreaLine& line, const AreaAttrs& attrs, double x) const {
  const std::size_t e = std::min(line_end(line), content.size());
  const std::size_t s = std::min<std::size_t>(line.begin, e);
  const double w = measure_range(s, e, attrs.font);
  const double d = x - line_left(line, w);
  if (d <= 0) return index_at_byte(s);
  if (d >= w) return index_at_byte(e);
  double prev = 0;
  for (std::size_t i = index_at_byte(s) + 1;; ++i) {
    const std::size_t b = byte_offset(i);
    const double h = measure_range(s, std::min(b, e), attrs.font);
    // The switch happens halfway through a character. With prefix widths 10 and 22 the midpoint is
    // 16, so d = 15 gives the boundary after the first character and d = 17 the one after the
    // second.
    if (d < (prev + h) / 2) return i - 1;
    // Ends the search once the prefix covers the line, which keeps the otherwise open loop finite.
    if (b >= e) return i;
    prev = h;
  }
}

// Picks the line by distance to its baseline, then the character by x. Points above or below the
// text thus land on an outer line, and a tie keeps the earlier one. Without any lines the caret
// goes to 0.
std::size_t TextEditor::area_hit_caret(double x, double y) const {
  if (!is_area || !area_measure) return caret;
  const std::optional<AreaReflow> layout = lay_out_own_frame();
  if (!layout || layout->lines.empty()) return 0;
  const std::vector<AreaLine>& lines = layout->lines;
  std::size_t nearest = 0;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (std::fabs(y - lines[k].y) < std::fabs(y - lines[nearest].y)) nearest = k;
  }
  return area_caret_at_x(lines[nearest], area_attrs(node_id), x);
}

void TextEditor::area_move_vertical(bool down, bool extend) {
  if (!is_area || !area_measure || element() == nullptr) return;
  flush();
  const std::optional<AreaReflow> layout = lay_out_own_frame();
  if (!layout || layout->lines.empty()) return;
  const std::vector<AreaLine>& lines = layout->lines;
  const std::size_t c = byte_offset(caret);
  const std::size_t line = c < lines.front().begin ? 0 : line_of_byte(lines, c);
  // The column is taken from the caret on the first vertical move and kept for the next ones, so
  // passing through a short line does not pull the caret left for good.
  if (!has_goal_x) {
    const std::optional<CaretRect> rect = area_caret_rect();
    goal_x = rect ? rect->x : 0;
    has_goal_x = true;
  }
  std::size_t target = 0;
  if (down && line + 1 < lines.size()) {
    target = area_caret_at_x(lines[line + 1], area_attrs(node_id), goal_x);
  } else if (!down && line > 0) {
    target = area_caret_at_x(lines[line - 1], area_attrs(node_id), goal_x);
  } else {
    // Beyond the first or last line the caret jumps to the start or end of the text, and the
    // remembered column is dropped, so the next move takes a new one.
    target = down ? count() : 0;
    has_goal_x = false;
  }
  caret = target;
  if (!extend) anchor = target;
}

// Gives one box for each line that shares bytes with the selection, whichever of anchor and caret
// comes first. Lines outside it and empty lines have from >= to and add nothing.
std::vector<TextRect> TextEditor::area_selection_rects() const {
  std::vector<TextRect> rects;
  if (!is_area || !area_measure || anchor == caret) return rects;
  const std::optional<AreaReflow> layout = lay_out_own_frame();
  if (!layout) return rects;
  const AreaFont font = area_attrs(node_id).font;
  const std::size_t b0 = byte_offset(std::min(anchor, caret));
  const std::size_t b1 = byte_offset(std::max(anchor, caret));
  for (const AreaLine& line : layout->lines) {
    const std::size_t s = line.begin;
    const std::size_t e = line_end(line);
    const std::size_t from = std::max(s, b0);
    const std::size_t to = std::min(b1, e);
    if (from >= to) continue;
    const double height = max_font_size(s, e, font);
    // Both edges are measured from the line's start. Prefix widths of 12 and 40 on a line whose
    // left edge is 5 give a box at x = 17 that is 28 wide.
    const double a = measure_range(s, from, font);
    const double b = measure_range(s, to, font);
    rects.push_back({line_left(line, measure_range(s, e, font)) + a, line.y - 0.8 * height, b - a, height});
  }
  return rects;
}

}  // namespace svgscene
