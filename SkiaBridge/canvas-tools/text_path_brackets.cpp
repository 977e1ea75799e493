/*
 * Places, draws and hit-tests three brackets on a selected text that follows a path, and lets the
 * pointer drag them to change its start, end and side. Their geometry is derived afresh from the
 * scene for drawing and hits, in device pixels. A press records the original offsets, each move
 * shows new ones in a preview transaction, and the release rolls that back before it commits
 * through the text host. Moves and releases do nothing without a successful press, and at most one
 * preview is open at a time.
 */
#include "SkiaBridge/canvas-tools/text_path_brackets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_path_geom.h"

namespace skiabridge {

namespace {

// View points: the stem's length, the reach of a hit and the squares.
constexpr double kStemLength = 15;
// Drawing and hit testing both extend the stem by this much past its tip, which makes 19 points
// from the root, or 38 device pixels at a backing scale of 2.
constexpr double kStemOvershoot = 4;
constexpr double kHitReach = 6;
constexpr double kMiddleSquare = 6;
constexpr double kEndSquare = 5;

// Prefers the view's own engine and falls back to the shared one. Callers still test the result
// for null.
svgscene::TextEngine* bracket_engine(ToolRoles canvas) {
  svgscene::TextEngine* own = canvas.view.textEngine();
  return own ? own : wexo_shared_text_engine();
}

svgscene::Mat3 bracket_inverse(const svgscene::Mat3& m) {
  const double det = m.a * m.d - m.c * m.b;
  // A matrix that flattens the plane has no inverse, so a default matrix is returned in place of a
  // division by almost zero.
  if (std::fabs(det) < 1e-12) return {};
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  // The translation is undone last: it is the negated offset passed through the inverted linear
  // part.
  return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

// Rounded to hundredths, written in the shortest form that reads back.
std::string hundredths(double v) { return svgscene::format_number(std::round(v * 100) / 100); }

double segment_distance(svgscene::Point p, svgscene::Point a, svgscene::Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of no length is treated as its first point. Clamping measures beyond the ends to the
  // end itself: from (3, 14) to the segment (0, 0)–(0, 10) the distance is 5.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool is_selection_tool(std::string_view tool) {
  return tool.empty() || tool == "select" || tool == "multiselect" || tool == "directselect";
}

}  // namespace

svgscene::TextPathBrackets te_text_path_brackets(const svgscene::Node& root, svgscene::TextEngine& engine,
                                                 std::uint64_t text) {
  TextPathRun run;
  // Without a text or a usable path the default result comes back, so callers must check its valid
  // flag before reading offsets.
  if (text == 0 || !te_text_path_run(root, engine, text, run)) return {};
  return svgscene::text_path_brackets(engine, run.chunk, run.geom, run.opts);
}

// A drag cut short by destruction must not leave its preview in the scene.
TextPathBracketDrag::~TextPathBracketDrag() { dropPreview(); }

// Returns 0 unless a selection tool is active and exactly one text element with a text path child
// is selected. The press, the hit test and the idle drawing all rely on this one test.
std::uint64_t TextPathBracketDrag::bracketSelection() const {
  svgscene::Scene* scene = canvas_.paths.editScene();
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  if (!scene || selected.size() != 1 || !is_selection_tool(canvas_.view.currentTool())) return 0;
  const svgscene::Node* node = scene->find(selected[0]);
  if (!node || node->type != svgscene::NodeType::element || svgscene::local_name(node->tag) != "text") return 0;
  return te_text_path_child(*node) ? node->id : 0;
}

bool TextPathBracketDrag::deviceGeometry(std::uint64_t text, Geometry* out) const {
  svgscene::Scene* scene = canvas_.paths.editScene();
  svgscene::TextEngine* engine = bracket_engine(canvas_);
  if (!scene || !engine || text == 0) return false;
  const svgscene::TextPathBrackets b = te_text_path_brackets(scene->root, *engine, text);
  if (!b.valid) return false;
  const svgscene::Mat3 device = canvas_.view.worldToDevice() * svgscene::world_transform(*scene, text);
  // The stem's length is added in device space, so zooming the canvas does not change it. A
  // backing scale that is not positive counts as 1.
  const double stem = kStemLength * (canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1);
  const svgscene::TextPathHandle* handles[3] = {&b.start, &b.middle, &b.end};
  for (int i = 0; i < 3; ++i) {
    const svgscene::TextPathHandle& h = *handles[i];
    const svgscene::Point root = device.apply({h.x, h.y});
    // The normal on the ascent side, as it shows on screen.
    const svgscene::Point ahead = device.apply({h.x + std::sin(h.angle), h.y - std::cos(h.angle)});
    double dx = ahead.x - root.x, dy = ahead.y - root.y;
    const double len = std::hypot(dx, dy);
    // If the transform squeezes the normal to nothing, the stem points straight up on screen,
    // which avoids a division by zero.
    if (len < 1e-6) {
      dx = 0;
      dy = -1;
    } else {
      dx /= len;
      dy /= len;
    }
    out->root[i] = root;
    out->tip[i] = {root.x + dx * stem, root.y + dy * stem};
  }
  return true;
}

// Returns 0 for the start, 1 for the middle, 2 for the end and -1 for none; a drag keeps this
// number as its kind.
int TextPathBracketDrag::hitAtView(WexoPoint view) const {
  Geometry g;
  if (!deviceGeometry(bracketSelection(), &g)) return -1;
  const double s = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const svgscene::Point p{view.x * s, view.y * s};
  int best = -1;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    const double sx = g.tip[i].x - g.root[i].x, sy = g.tip[i].y - g.root[i].y;
    const double len = std::hypot(sx, sy);
    if (len <= 1e-6) continue;
    const svgscene::Point end{g.tip[i].x + sx / len * kStemOvershoot * s, g.tip[i].y + sy / len * kStemOvershoot * s};
    const double d = segment_distance(p, g.root[i], end);
    // The middle bracket also accepts a point exactly at the limit, the outer two do not.
    const bool within = i == 1 ? d <= kHitReach * s : d < kHitReach * s;
    if (!within) continue;
    // The middle bracket wins ties.
    if (d < bestDistance || (d == bestDistance && i == 1)) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void TextPathBracketDrag::reset() {
  active_ = moved_ = false;
  kind_ = 0;
  text_ = textPath_ = 0;
  start_ = origStart_ = 0;
  // An end of -1 means that no end is set and the text may run on, whereas 0 is a real offset.
  end_ = origEnd_ = -1;
  flip_ = origFlip_ = false;
}

// The transaction is rolled back before it is released, and a call without a preview does nothing,
// so every exit from a drag can call this.
void TextPathBracketDrag::dropPreview() {
  if (!preview_) return;
  preview_->rollback();
  preview_.reset();
}

bool TextPathBracketDrag::pointerDown(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  svgscene::TextEngine* engine = bracket_engine(canvas_);
  const std::uint64_t text = bracketSelection();
  if (!scene || !engine || text == 0 || pointer.clicks != 1) return false;
  std::string dir;
  // A selection cage grip under the pointer takes precedence over a bracket.
  if (canvas_.selection.cageGripAt(pointer.view, &dir) != 0) return false;
  const int hit = hitAtView(pointer.view);
  const svgscene::Node* node = scene->find(text);
  const svgscene::Node* tp = node ? te_text_path_child(*node) : nullptr;
  if (hit < 0 || !tp) return false;
  const svgscene::TextPathBrackets b = te_text_path_brackets(scene->root, *engine, text);
  if (!b.valid) return false;
  // State is replaced after all the checks have passed, so a refused press changes nothing.
  reset();
  active_ = true;
  kind_ = hit;
  text_ = text;
  textPath_ = tp->id;
  start_ = origStart_ = b.start_offset;
  end_ = origEnd_ = b.end_offset;
  flip_ = origFlip_ = b.flip;
  return true;
}

void TextPathBracketDrag::pointerDragged(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  svgscene::TextEngine* engine = bracket_engine(canvas_);
  if (!active_ || !scene || !engine) return;
  // Each move starts from the committed document.
  dropPreview();
  TextPathRun run;
  // The run is read after the preview is gone. Offsets from the last move would otherwise feed
  // into this one and the brackets would creep away from the pointer.
  if (!te_text_path_run(scene->root, *engine, text_, run)) return;
  const svgscene::TextPathBrackets b = svgscene::text_path_brackets(*engine, run.chunk, run.geom, run.opts);
  if (!b.valid) return;
  const svgscene::Point local =
      bracket_inverse(svgscene::world_transform(*scene, text_)).apply({pointer.world.x, pointer.world.y});
  double s = 0, x = 0, y = 0, angle = 0;
  if (!svgscene::text_path_nearest(run.geom, s, x, y, angle, local.x, local.y)) return;
  const double length = b.path_length;
  double start = origStart_, end = origEnd_;
  bool flip = origFlip_;
  if (kind_ == 2) {
    const double origin = b.start_shift + b.start_offset;
    const double along = b.flip ? length - s : s;
    // The end cannot pass the text's origin, and one that leaves room for the whole text becomes
    // -1. With the origin at 20 and an advance of 100, 80 stays 80, 5 becomes 20 and 130 becomes
    // -1.
    end = along >= origin + b.advance - 1e-6 ? -1 : std::max(along, origin);
  } else {
    if (kind_ == 1 && !pointer.ctrl) {
      // The cross product gives the signed distance from the path. At angle 0, a pointer 5 units
      // below gives 5 and flips the text; above, it gives a negative value and does not. Almost on
      // the path, the original side stays, and holding ctrl prevents flipping.
      const double cross = std::cos(angle) * (local.y - y) - std::sin(angle) * (local.x - x);
      if (std::fabs(cross) > 1e-9) flip = cross > 0;
    }
    // Flipped text measures from the path's other end. The middle bracket sits half the text's
    // length past the start, so that is taken off: 120 along the path with a half length of 50 and
    // no shift gives a start of 70.
    start = (flip ? length - s : s) - (kind_ == 1 ? b.half_length : 0) - b.start_shift;
    start = std::max(start, -b.advance);
    if (length > 0) start = std::min(start, length);
    // A set end moves with the start, which keeps the room between them: a start going from 10 to
    // 25 takes an end of 90 to 105.
    if (origEnd_ >= 0) end = origEnd_ + start - origStart_;
  }
  start_ = start;
  end_ = end;
  flip_ = flip;
  moved_ = true;
  preview_.emplace(scene->begin("textpath-bracket-preview", true));
  preview_->set_attr(textPath_, "startOffset",
                     start_ == 0 ? std::nullopt : std::optional<std::string>(hundredths(start_)));
  // An end at or past the path's end limits nothing, so the preview omits the attribute, while the
  // stored value stays for the release.
  const bool keepEnd = end_ >= 0 && !(length > 0 && end_ >= length);
  preview_->set_attr(textPath_, "data-wexo-tp-end", keepEnd ? std::optional<std::string>(hundredths(end_)) : std::nullopt);
  preview_->set_attr(textPath_, "data-wexo-tp-flip", flip_ ? std::optional<std::string>("1") : std::nullopt);
  canvas_.view.sceneEdited();
}

void TextPathBracketDrag::pointerUp() {
  if (!active_) return;
  // The scene returns to its committed state before the change is placed, so the preview's
  // attributes do not mix with the real edit.
  dropPreview();
  svgscene::Scene* scene = canvas_.paths.editScene();
  const bool moved = moved_;
  const int kind = kind_;
  const std::uint64_t text = text_;
  const double start = start_, end = end_, origStart = origStart_, origEnd = origEnd_;
  const bool flip = flip_, origFlip = origFlip_;
  // The values were copied to locals first, because this clears them. The drag is thus already
  // over when the host is called below.
  reset();
  const svgscene::Node* node = scene ? scene->find(text) : nullptr;
  const std::string nid = node ? node->attr("data-wexo-nid") : std::string();
  // The document keeps hundredths: a change below them is none (the
  // nearest point along the path is sampled, so a drag back is rarely exact).
  const auto rounded = [](double v) { return std::round(v * 100) / 100; };
  // Both values are rounded before they are compared: 12.341 and 12.344 both become 12.34 and
  // count as unchanged.
  const bool startChanged = std::fabs(rounded(start) - rounded(origStart)) > 1e-6;
  const bool endChanged = std::fabs(rounded(end) - rounded(origEnd)) > 1e-6;
  if (!moved || nid.empty() || !(startChanged || endChanged || flip != origFlip)) {
    canvas_.view.sceneEdited();
    return;
  }
  TextPathPlacement placement;
  // Dragging the end sets the end alone. The other brackets set the start, plus the end if it was
  // carried along and the side if it changed.
  if (kind == 2) {
    placement.setEnd = true;
    placement.endOffset = end;
    placement.label = "Type on a Path End";
  } else {
    placement.setStart = true;
    placement.startOffset = start;
    if (endChanged) {
      placement.setEnd = true;
      placement.endOffset = end;
    }
    if (flip != origFlip) {
      placement.setFlip = true;
      placement.flip = flip;
      placement.label = "Flip Type on a Path";
    } else {
      placement.label = "Move Type on a Path";
    }
  }
  if (canvas_.text.placeTextOnPath(nid, placement)) canvas_.paths.masterCommitted();
  canvas_.view.sceneEdited();
}

void TextPathBracketDrag::cancel() {
  // The flag is read before the reset clears it, so the view is told of an edit only if a drag was
  // under way.
  const bool was = active_;
  dropPreview();
  reset();
  if (was) canvas_.view.sceneEdited();
}

void TextPathBracketDrag::draw(cairo_t* cr, const cairo_matrix_t&) const {
  // During a drag the pressed text is used, so its brackets stay visible even if the selection or
  // tool changes meanwhile.
  const std::uint64_t text = active_ ? text_ : bracketSelection();
  Geometry g;
  if (!cr || text == 0 || !deviceGeometry(text, &g)) return;
  const double s = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, 1.5 * s);
  for (int i = 0; i < 3; ++i) {
    const double sx = g.tip[i].x - g.root[i].x, sy = g.tip[i].y - g.root[i].y;
    const double len = std::hypot(sx, sy);
    if (len <= 1e-6) continue;
    cairo_new_path(cr);
    cairo_move_to(cr, g.root[i].x, g.root[i].y);
    cairo_line_to(cr, g.tip[i].x + sx / len * kStemOvershoot * s, g.tip[i].y + sy / len * kStemOvershoot * s);
    cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1);
    cairo_stroke(cr);
    const double side = (i == 1 ? kMiddleSquare : kEndSquare) * s;
    cairo_rectangle(cr, g.tip[i].x - side / 2, g.tip[i].y - side / 2, side, side);
    // The middle square is filled with the stem's colour, still set from the stroke. The outer
    // ones are filled white with the path kept, so the same rectangle can then be outlined.
    if (i == 1) {
      cairo_fill(cr);
    } else {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
