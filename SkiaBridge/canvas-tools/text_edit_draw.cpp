// The chrome of the text edit session: selection highlight, caret and the
// input method's marked text with its underline, in device pixels. Only
// marked text is shaped here; the rest reads the stored metrics.

#include <algorithm>
#include <cmath>
#include <vector>

#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// The system accent at half alpha.
constexpr std::uint32_t kSelectionColour = 0x803584E4;

// A character that is not a hex digit counts as 0, so a malformed colour still yields a value.
int fill_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void chrome_set_argb(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

// Maps text-local coordinates to world through abs, then to device through the camera. Since
// points are mapped by hand, line widths are not stretched by the text's transform or the zoom.
svgscene::Point chrome_device_point(const cairo_matrix_t& camera, const svgscene::Mat3& abs, double x, double y) {
  const svgscene::Point w = abs.apply({x, y});
  return {camera.xx * w.x + camera.xy * w.y + camera.x0, camera.yx * w.x + camera.yy * w.y + camera.y0};
}

}  // namespace

// The node's own fill ("style" before the attribute), as #rgb or #rrggbb;
// opaque black otherwise.
std::uint32_t te_resolved_fill_colour(const svgscene::Node* node) {
  if (!node) return 0xFF000000;
  std::string fill;
  const std::string style = node->attr("style");
  // The scan does not stop at the first match, so the last fill declaration in the style wins.
  for (std::size_t at = 0; at < style.size();) {
    std::size_t end = style.find(';', at);
    if (end == std::string::npos) end = style.size();
    std::string decl = style.substr(at, end - at);
    const std::size_t colon = decl.find(':');
    if (colon != std::string::npos) {
      std::string key = decl.substr(0, colon);
      // For a key of blanks only, the search gives npos and everything is erased; in the next line
      // npos + 1 wraps to 0, which is a valid position in the now empty string.
      key.erase(0, key.find_first_not_of(" \t"));
      key.erase(key.find_last_not_of(" \t") + 1);
      if (key == "fill") {
        fill = decl.substr(colon + 1);
        fill.erase(0, fill.find_first_not_of(" \t"));
        fill.erase(fill.find_last_not_of(" \t") + 1);
      }
    }
    at = end + 1;
  }
  // A style without a fill, or with an empty one, falls back to the attribute.
  if (fill.empty()) fill = node->attr("fill");
  // Multiplying by 17 doubles a hex digit: 'a' is 10, and 10 * 17 = 170 = 0xAA.
  if (fill.size() == 4 && fill[0] == '#') {
    return 0xFF000000u | static_cast<std::uint32_t>(fill_hex_digit(fill[1]) * 17) << 16 |
           static_cast<std::uint32_t>(fill_hex_digit(fill[2]) * 17) << 8 | static_cast<std::uint32_t>(fill_hex_digit(fill[3]) * 17);
  }
  // Only the first six digits are read, so alpha digits after them are ignored. Colour names and
  // "none" do not start with '#' and end up as the opaque black below.
  if (fill.size() >= 7 && fill[0] == '#') {
    std::uint32_t rgb = 0;
    for (int i = 1; i <= 6; ++i) rgb = rgb << 4 | static_cast<std::uint32_t>(fill_hex_digit(fill[i]));
    return 0xFF000000u | rgb;
  }
  return 0xFF000000;
}

void TextEditSession::draw(cairo_t* cr, const cairo_matrix_t& camera) const {
  svgscene::Scene* s = scene();
  if (!editor_ || !s || !cr) return;
  const double scale = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  // Both ends go through the transform, so the caret leans with rotated or skewed text while its
  // width stays two view points.
  const auto caretLine = [&](double x, double top, double height) {
    const svgscene::Point a = chrome_device_point(camera, abs_, x, top);
    const svgscene::Point b = chrome_device_point(camera, abs_, x, top + height);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 2 * scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
  };
  // Filled as a four-sided path because a rotated or skewed rectangle is no longer aligned with
  // the device axes.
  const auto fillRect = [&](const svgscene::TextRect& r) {
    const svgscene::Point p[4] = {chrome_device_point(camera, abs_, r.x, r.y),
                                  chrome_device_point(camera, abs_, r.x + r.width, r.y),
                                  chrome_device_point(camera, abs_, r.x + r.width, r.y + r.height),
                                  chrome_device_point(camera, abs_, r.x, r.y + r.height)};
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
    chrome_set_argb(cr, kSelectionColour);
    cairo_fill(cr);
  };
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  const bool range = editor_->anchor != editor_->caret;
  // Marked text comes before the other layouts, so no selection highlight is drawn while it is
  // present.
  if (hasMarkedText()) {
    svgscene::TextEngine* e = engine();
    const double x = metrics_.teFocusCaretLocalX(editor_.get());
    const double baseline = metrics_.teFocusLineBaselineY(editor_.get());
    const TextLineMetrics* line = metrics_.teFocusLineMetrics(editor_.get());
    // Without line metrics the line is estimated from the font size: size 20 on a baseline at 100
    // gives a top of 80 and a height of 24.
    const double top = line ? line->top : baseline - metrics_.teFont.size;
    const double height = line ? line->height : metrics_.teFont.size * 1.2;
    const std::uint32_t colour = te_resolved_fill_colour(s->find(node_));
    // Stays 0 when the engine is not ready, which leaves the underline without length and the
    // caret at the start of the marked text.
    double width = 0;
    if (e && e->ready()) {
      svgscene::TextChunk chunk;
      chunk.x = x;
      chunk.y = baseline;
      svgscene::TextSpan span;
      span.text = marked_;
      span.font = metrics_.teFont;
      span.has_fill = true;
      span.fill.color = colour;
      span.preserve_space = true;
      chunk.spans.push_back(std::move(span));
      cairo_save(cr);
      cairo_matrix_t m = camera;
      const cairo_matrix_t local = {abs_.a, abs_.b, abs_.c, abs_.d, abs_.e, abs_.f};
      // cairo applies the first operand first, so the text goes from local to world and then
      // through the camera. This matrix replaces the current one, and the restore after drawing is
      // needed because the underline is given in device coordinates.
      cairo_matrix_multiply(&m, &local, &camera);
      cairo_set_matrix(cr, &m);
      e->draw_runs(cr, {chunk});
      cairo_restore(cr);
      width = e->advance(marked_, metrics_.teFont);
    }
    const svgscene::Point u0 = chrome_device_point(camera, abs_, x, top + height);
    const svgscene::Point u1 = chrome_device_point(camera, abs_, x + width, top + height);
    cairo_new_path(cr);
    cairo_move_to(cr, u0.x, u0.y);
    cairo_line_to(cr, u1.x, u1.y);
    chrome_set_argb(cr, colour);
    cairo_set_line_width(cr, scale);
    cairo_stroke(cr);
    double cx = x;
    if (markedSelLoc_ != 0 && e && e->ready()) {
      // markedSelLoc_ is counted in UTF-16 units while marked_ is walked as UTF-8, so the position
      // is converted to a byte offset. For a two-byte letter followed by a four-byte emoji,
      // position 1 gives byte 2 and position 3 gives byte 6.
      std::size_t units = markedSelLoc_, bytes = 0;
      while (bytes < marked_.size() && units > 0) {
        const unsigned char c = static_cast<unsigned char>(marked_[bytes]);
        // The lead byte gives the sequence length; a four-byte character takes two UTF-16 units.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        const std::size_t u = len == 4 ? 2 : 1;
        // A position inside a surrogate pair stops before the character, so the prefix measured
        // below never splits it.
        if (u > units) break;
        units -= u;
        bytes = std::min(marked_.size(), bytes + len);
      }
      cx += e->advance(marked_.substr(0, bytes), metrics_.teFont);
    }
    // Drawn without consulting caretVisible_, unlike the carets in the other branches.
    caretLine(cx, top, height);
  } else if (metrics_.teTextPath) {
    const std::vector<WexoTPCaret>& stops = metrics_.teTPCaret;
    if (!stops.empty()) {
      const std::size_t n = stops.size();
      if (range) {
        // Both ends are clamped to the last stop. The check for an empty list above matters here,
        // because n - 1 would wrap around at n = 0.
        const std::size_t lo = std::min(std::min(editor_->anchor, editor_->caret), n - 1);
        const std::size_t hi = std::min(std::max(editor_->anchor, editor_->caret), n - 1);
        for (std::size_t k = lo; k < hi && k + 1 < n; ++k) {
          // Each step is highlighted as its own parallelogram: the top and bottom of stop k, and
          // the same two points shifted by the baseline distance to the next stop. The highlight
          // thus follows the path piece by piece.
          const double dx = stops[k + 1].baseX - stops[k].baseX, dy = stops[k + 1].baseY - stops[k].baseY;
          const svgscene::Point p[4] = {chrome_device_point(camera, abs_, stops[k].topX, stops[k].topY),
                                        chrome_device_point(camera, abs_, stops[k].topX + dx, stops[k].topY + dy),
                                        chrome_device_point(camera, abs_, stops[k].bottomX + dx, stops[k].bottomY + dy),
                                        chrome_device_point(camera, abs_, stops[k].bottomX, stops[k].bottomY)};
          cairo_new_path(cr);
          cairo_move_to(cr, p[0].x, p[0].y);
          for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].x, p[i].y);
          cairo_close_path(cr);
          chrome_set_argb(cr, kSelectionColour);
          cairo_fill(cr);
        }
      } else if (caretVisible_) {
        // The stop's own top and bottom points are used, so the caret takes the path's slant at
        // that position.
        const WexoTPCaret& c = stops[std::min(editor_->caret, n - 1)];
        const svgscene::Point a = chrome_device_point(camera, abs_, c.topX, c.topY);
        const svgscene::Point b = chrome_device_point(camera, abs_, c.bottomX, c.bottomY);
        cairo_new_path(cr);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, 2 * scale);
        cairo_stroke(cr);
      }
    }
  } else if (metrics_.teArea) {
    // A range that yields no rectangles falls through to the caret, so the position still shows.
    const std::vector<svgscene::TextRect> rects = range ? editor_->area_selection_rects() : std::vector<svgscene::TextRect>{};
    if (!rects.empty()) {
      for (const svgscene::TextRect& r : rects) fillRect(r);
    } else if (caretVisible_) {
      if (std::optional<svgscene::CaretRect> caret = editor_->area_caret_rect()) caretLine(caret->x, caret->top, caret->height);
    }
  } else if (!metrics_.teMulti || metrics_.teML.lines.empty()) {
    const std::optional<svgscene::TextRect> sel = range ? editor_->line_selection_rect(metrics_.teMetrics) : std::nullopt;
    if (sel) {
      fillRect(*sel);
    } else if (caretVisible_) {
      const svgscene::CaretRect caret = editor_->line_caret_rect(metrics_.teMetrics);
      caretLine(caret.x, caret.top, caret.height);
    }
  } else {
    // The highlight and the caret both read the same stored lines, so they agree on where each
    // line sits.
    const std::vector<svgscene::TextRect> rects =
        range ? editor_->multiline_selection_rects(metrics_.teML.lines) : std::vector<svgscene::TextRect>{};
    if (!rects.empty()) {
      for (const svgscene::TextRect& r : rects) fillRect(r);
    } else if (caretVisible_) {
      const svgscene::CaretRect caret = editor_->caret_geometry(metrics_.teML.lines);
      caretLine(caret.x, caret.top, caret.height);
    }
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
