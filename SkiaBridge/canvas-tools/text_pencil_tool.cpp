/*
 * Turns a freehand stroke into text written along it. While the stroke records, each overlay draw
 * measures the raw polyline, asks sliceForLength for the piece of text that fits and lays it out
 * in device space. At release, commit fits a smooth path, slices again by that path's length and
 * hands the result to the drawing host. Both routes go through ensureMetrics, which keeps the
 * shaped widths between calls. The settings come from the drawing host at each use, and within the
 * tool only commit moves their cursor.
 */
#include "SkiaBridge/canvas-tools/text_pencil_tool.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/effects/curve_fitting.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_on_path.h"
#include "vector-engine/text/text_path_geom.h"

namespace skiabridge {

namespace {

// Applied to the fitted path in world units and to the preview polyline in device units.
constexpr double kPathTolerance = 0.05;

// Blank text has to return before the substr, which needs a valid first position. " #fff\n" has
// its first mark at 1 and its last at 4, so four characters are kept.
std::string trimmed(std::string_view text) {
  constexpr std::string_view blank = " \t\n\r";
  const std::size_t first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blank) - first + 1));
}

// Gives -1 for anything that is not a hex digit, which callers test before shifting the value in.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fewer than two points give 0, which sliceForLength answers with no slice.
double polyline_length(const std::vector<WexoPoint>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
  return length;
}

// Reads the family and size through the same accessors as the key in ensureMetrics, so a cached
// measurement and the font it was made with agree on the fallbacks.
svgscene::TextFont pencil_font(const TextPencilSettings& settings) {
  svgscene::TextFont font;
  font.family = settings.family();
  font.size = settings.size();
  return font;
}

}  // namespace

void TextPencilSettings::setText(const std::string& value) {
  // Handing over the same text again must not move the cursor, or a text half written would start
  // over.
  if (value == text) return;
  text = value;
  resetCursor();
}

void TextPencilSettings::setStart(std::int64_t value) {
  // Clamped before the comparison, so -5 against a start of 0 counts as no change and the cursor
  // stays.
  value = std::max<std::int64_t>(value, 0);
  if (value == start) return;
  start = value;
  cursor = startIndex();
}

const std::string& TextPencilSettings::family() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string helvetica = "Helvetica";
  return fontFamily.empty() ? helvetica : fontFamily;
}

std::optional<std::string> TextPencilSettings::fillToken() const {
  std::string token = fillHex ? trimmed(*fillHex) : std::string();
  if (token.empty()) return std::nullopt;
  return token;
}

std::uint32_t text_pencil_colour(std::string_view token, std::uint32_t fallback) {
  if (token.size() < 4 || token[0] != '#') return fallback;
  const std::string_view digits = token.substr(1);
  std::uint32_t rgb = 0;
  // "#FF3B30" gives 0xFF3B30 before the alpha is added. Four or five digits match neither branch
  // and give the fallback.
  if (digits.size() >= 6) {
    for (std::size_t i = 0; i < 6; ++i) {
      const int d = hex_digit(digits[i]);
      if (d < 0) return fallback;
      rgb = rgb << 4 | static_cast<std::uint32_t>(d);
    }
  } else if (digits.size() == 3) {
    for (std::size_t i = 0; i < 3; ++i) {
      const int d = hex_digit(digits[i]);
      if (d < 0) return fallback;
      // Times 17 doubles a digit: "#F80" gives 255, 136 and 0, that is FF8800.
      rgb = rgb << 8 | static_cast<std::uint32_t>(d * 17);
    }
  } else {
    return fallback;
  }
  return 0xFF000000u | rgb;
}

svgscene::TextPencilOptions text_pencil_speed_profile(const TextPencilSettings& settings,
                                                      const std::vector<WexoPoint>& points,
                                                      const std::vector<double>& times, double zoom) {
  svgscene::TextPencilOptions o;
  o.per_word = settings.perWord ? 1 : 0;
  o.spread = settings.naturalSpacing ? 1 : 0;
  o.resume_start = settings.startIndex();
  // These values stand when neither size nor colour follows the speed or there are fewer than two
  // timed points; the sample lists then stay empty.
  o.reference_speed = 400;
  o.min_scale = 0.6;
  o.max_scale = 2.5;
  o.ratio = 3;
  o.smoothing = 2;
  // Only points that also have a time count, should the two lists differ in length.
  const std::size_t n = std::min(points.size(), times.size());
  if ((!settings.sizeBySpeed && !settings.colorBySpeed) || n < 2) return o;
  const double z = zoom > 0 ? zoom : 1;
  o.sample_positions.push_back(0);
  o.sample_speeds.push_back(0);
  double run = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double d = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    const double dt = times[i + 1] - times[i];
    // World distance times zoom gives view points: 10 units in 0.05 s at zoom 2 is a speed of 400.
    // Two points with the same time would divide by zero, so the previous speed is repeated.
    const double speed = dt > 0 ? z * d / dt : o.sample_speeds.back();
    run += d;
    o.sample_positions.push_back(run);
    o.sample_speeds.push_back(speed);
  }
  // The first entry was only a placeholder; it takes the speed of the first segment. Index 1
  // exists because n is at least 2.
  o.sample_speeds[0] = o.sample_speeds[1];
  o.size_by_speed = settings.sizeBySpeed;
  o.colour_by_speed = settings.colorBySpeed;
  o.reference_speed = settings.speedRef > 0 ? settings.speedRef : 400;
  o.min_scale = settings.speedMinScale > 0 ? settings.speedMinScale : 0.6;
  // Keeps the range from turning over: a minimum of 0.6 with a maximum of 0.4 gives 0.6 for both.
  o.max_scale = std::max(o.min_scale, settings.speedMaxScale);
  if (settings.colorBySpeed) {
    std::string slow = trimmed(settings.slowColorHex);
    // A blank slow colour follows the fill, and black when there is no fill either.
    if (slow.empty()) slow = settings.fillToken().value_or("#000000");
    std::string fast = trimmed(settings.fastColorHex);
    if (fast.empty()) fast = "#FF3B30";
    o.slow_colour = std::move(slow);
    o.fast_colour = std::move(fast);
  }
  return o;
}

bool text_pencil_reading_order(std::vector<WexoPoint>& points, std::vector<double>& times) {
  if (points.size() < 2) return false;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const WexoPoint& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Both ends and the whole extent decide: a stroke from (100, 0) to (0, 30) is 100 wide and 30
  // tall, so it is turned. A steep one keeps its direction.
  if (!(points.back().x < points.front().x && x1 - x0 > y1 - y0)) return false;
  std::reverse(points.begin(), points.end());
  if (times.size() == points.size()) {
    const double last = times.back();
    std::vector<double> back(times.size());
    // Times 0, 1, 3 become 0, 2, 3: the gaps swap order with the points, so each segment keeps its
    // speed.
    for (std::size_t i = 0; i < times.size(); ++i) back[i] = last - times[times.size() - 1 - i];
    times.swap(back);
  }
  return true;
}

TextPencilTool::TextPencilTool(ToolRoles canvas) : CanvasTool(canvas) { canvas.drawing.textPencilChosen(); }

bool TextPencilTool::pointerDown(const ToolPointer& pointer) { return stroke_.begin(canvas_, pointer.world); }

void TextPencilTool::pointerDragged(const ToolPointer& pointer) { stroke_.extend(canvas_, pointer.world); }

void TextPencilTool::pointerUp(const ToolPointer&) {
  if (!stroke_.recording()) return;
  // Stopping keeps the points, which commit still reads; clear() must therefore come after it.
  stroke_.stop();
  const double zoom = canvas_.view.viewPointsPerUnit();
  commit(zoom > 0 ? zoom : 1);
  stroke_.clear();
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
}

bool TextPencilTool::cancel() { return stroke_.cancel(); }

bool TextPencilTool::ensureMetrics(const TextPencilSettings& settings) {
  if (settings.text.empty()) return false;
  std::string key = settings.text;
  // The separator keeps the parts apart, so that text "ab" with family "c" and text "a" with
  // family "bc" get different keys.
  key += '\x1f';
  key += settings.family();
  key += '\x1f';
  key += svgscene::format_number(settings.size());
  if (key == metricsKey_ && !advances_.empty()) return true;
  svgscene::TextEngine* engine = canvas_.view.textEngine();
  // Leaves the cache alone, so a later call measures once the engine is ready.
  if (engine == nullptr || !engine->ready()) return false;
  const svgscene::TextMeasure measure = engine->measure(settings.text, pencil_font(settings));
  if (!measure.graphemes.empty()) {
    advances_ = svgscene::grapheme_widths(measure);
    boundaries_ = svgscene::grapheme_offsets(measure);
    metricsKey_ = std::move(key);
  }
  // The offsets enclose the graphemes, so three graphemes need four offsets.
  return !advances_.empty() && boundaries_.size() == advances_.size() + 1;
}

std::optional<svgscene::TextPencilSlice> TextPencilTool::sliceForLength(double length, double zoom) {
  TextPencilSettings* settings = canvas_.drawing.textPencilSettings();
  // Written as a negated comparison so that a NaN length is turned away too.
  if (!(length > 0) || settings == nullptr || !ensureMetrics(*settings)) return std::nullopt;
  const svgscene::TextPencilOptions options = text_pencil_speed_profile(*settings, stroke_.points(), stroke_.times(), zoom);
  // Without auto-advance each stroke begins at the start index again. The cursor is only read
  // here, so the preview can ask on every frame.
  const std::uint64_t from = settings->autoAdvance ? settings->cursor : settings->startIndex();
  svgscene::TextPencilSlice slice =
      svgscene::text_pencil_slice(settings->text, advances_, boundaries_, from, options, length);
  if (slice.count == 0 || slice.text.empty()) return std::nullopt;
  return slice;
}

void TextPencilTool::commit(double zoom) {
  TextPencilSettings* settings = canvas_.drawing.textPencilSettings();
  if (stroke_.points().size() < 2 || settings == nullptr) return;
  // Turned in place before the fit, because the path's direction is the reading direction and the
  // speed profile later reads the same points and times.
  text_pencil_reading_order(stroke_.points(), stroke_.times());
  std::vector<svgscene::Point> fit;
  fit.reserve(stroke_.points().size());
  for (const WexoPoint& p : stroke_.points()) fit.push_back({p.x, p.y});
  TextPencilCommit made;
  // The tolerance is 2.5 view points brought to world units, 0.5 at zoom 5, so the fit follows the
  // hand equally closely at any zoom.
  made.pathData = svgscene::fit_stroke_path(fit, 2.5 / zoom);
  if (made.pathData.empty()) return;
  // The text will lie on the fitted path, whose length can differ from the raw stroke's, so the
  // slice is cut to this one.
  const double length = svgscene::build_text_path_geom(svgscene::parse_path_data(made.pathData), kPathTolerance).total;
  if (!(length > 0)) return;
  const std::optional<svgscene::TextPencilSlice> slice = sliceForLength(length, zoom);
  if (!slice) return;
  for (const svgscene::TextPencilRun& run : slice->runs) {
    // Skipping the whole run keeps the three lists parallel, one entry in each per run.
    if (run.text.empty()) continue;
    made.runTexts.push_back(run.text);
    made.runScales.push_back(run.scale);
    made.runColours.push_back(run.fill);
  }
  made.text = slice->text;
  made.fontFamily = settings->family();
  made.fillToken = settings->fillToken();
  made.fontSize = settings->fontSize;
  made.letterSpacing = slice->spacing;
  canvas_.drawing.textPencilStroke(made);
  // Moved only after the stroke was handed over; the early returns above leave the cursor, so the
  // next stroke gets the same text.
  if (settings->autoAdvance) settings->cursor = slice->next;
}

void TextPencilTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!stroke_.recording() || stroke_.points().size() < 2) return;
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  svgscene::PathData device;
  cairo_save(cr);
  // The points are put through the camera by hand below, so cairo's own matrix must not transform
  // them again.
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_new_path(cr);
  for (const WexoPoint& p : stroke_.points()) {
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&camera, &x, &y);
    // On an empty path cairo treats the first line_to as a move_to, so no special case is needed
    // here.
    cairo_line_to(cr, x, y);
    if (device.segments.empty()) {
      device.move_to({x, y});
    } else {
      device.line_to({x, y});
    }
  }
  cairo_set_source_rgba(cr, 79 / 255.0, 128 / 255.0, 1.0, 90 / 255.0);
  cairo_set_line_width(cr, k);
  cairo_stroke(cr);

  TextPencilSettings* settings = canvas_.drawing.textPencilSettings();
  const double zoom = camera.xx != 0 ? std::fabs(camera.xx) : 1;
  const std::optional<svgscene::TextPencilSlice> slice =
      settings ? sliceForLength(polyline_length(stroke_.points()), zoom) : std::nullopt;
  svgscene::TextEngine* engine = canvas_.view.textEngine();
  const svgscene::TextPathGeom geom = svgscene::build_text_path_geom(device, kPathTolerance);
  if (slice && engine != nullptr && geom.total > 0) {
    const std::uint32_t base = text_pencil_colour(settings->fillToken().value_or(""), 0xFF000000u);
    svgscene::TextChunk chunk;
    for (const svgscene::TextPencilRun& run : slice->runs) {
      if (run.text.empty()) continue;
      svgscene::TextSpan span;
      span.text = run.text;
      span.font = pencil_font(*settings);
      // The layout runs in device space, so the world size is scaled up: size 24 at zoom 2 with a
      // run scale of 1.5 is drawn at 72.
      span.font.size *= zoom * (run.scale > 0 ? run.scale : 1);
      span.letter_spacing = zoom * slice->spacing;
      span.preserve_space = true;
      span.has_fill = true;
      // A run whose colour is empty or unreadable takes the fill colour, and that falls back to
      // opaque black.
      span.fill.color = text_pencil_colour(run.fill, base);
      chunk.spans.push_back(std::move(span));
    }
    engine->layout_on_path(cr, chunk, geom, svgscene::TextPathOpts{}, nullptr, nullptr);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
