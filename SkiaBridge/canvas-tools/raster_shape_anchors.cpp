/*
 * Edits the anchors and handles of vector paths on a raster canvas, by pointer, marquee or
 * arrow-key style nudges. One session holds the path being edited and any companion paths; a press
 * picks an anchor, a handle or the whole path, drags change only a draft or an offset, and the
 * release commits to the scene. The class also keeps the path text it last saw for every session
 * node. Before hit tests, selection changes and drawing it compares that text with the scene and
 * reloads after an outside change, so each edit made here must be followed by remember().
 */
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// A release this close to its press (view points) is a click.
constexpr double kAnchorClickViewPoints = 3;

svgscene::Point anchor_point(WexoPoint p) { return {p.x, p.y}; }

// Both matrix types list their six numbers in the same order, x axis, y axis, then offset, so the
// conversions copy them straight across.
svgscene::Mat3 anchor_mat3(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

cairo_matrix_t anchor_cairo_matrix(const svgscene::Mat3& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.e, m.f);
  return out;
}

// Null for id 0, a missing node or a node without path data. The result points into the scene's
// own attribute, so callers compare or copy it at once and do not hold it across an edit.
const std::string* anchor_path_data(const svgscene::Scene& scene, std::uint64_t id) {
  const svgscene::Node* node = id != 0 ? scene.find(id) : nullptr;
  const svgscene::Attr* d = node ? node->find_attr("d") : nullptr;
  return d ? &d->value : nullptr;
}

// The selected segments that are still anchors of the grips.
std::vector<std::int32_t> anchor_kept(const std::vector<PEGrip>& grips, const std::vector<std::int32_t>& selected) {
  std::vector<std::int32_t> kept;
  for (std::int32_t seg : selected) {
    const bool anchor =
        std::any_of(grips.begin(), grips.end(), [seg](const PEGrip& g) { return !g.ctrl && g.seg == seg; });
    if (anchor) kept.push_back(seg);
  }
  return kept;
}

// The handle's opposite mirrors it through their anchor at the press, so
// that a drag keeps the curve smooth (Alt unlinks).
bool anchor_handles_mirrored(const std::vector<RawSeg>& raw, std::int32_t seg, std::int32_t num) {
  constexpr double kSlack = 1e-6;
  const std::vector<AbsSeg> abs = pe_abs_segs(raw);
  const auto s = static_cast<std::size_t>(seg);
  if (seg < 0 || s >= abs.size() || !abs[s].cubic) return false;
  // Handle 2 belongs to the end point of its own segment, and its partner is the first control
  // point of the next one. The anchor is their midpoint when the sum minus twice the anchor is
  // zero: handles at 7 and 13 around 10 give 20 - 20.
  if (num == 2) {
    if (s + 1 >= abs.size() || !abs[s + 1].cubic) return false;
    return std::fabs(abs[s].c2x + abs[s + 1].c1x - 2 * abs[s].x) < kSlack &&
           std::fabs(abs[s].c2y + abs[s + 1].c1y - 2 * abs[s].y) < kSlack;
  }
  // The first control point belongs to the end of the previous segment, so that segment must be a
  // curve too and its second control point is the partner.
  if (s < 2 || !abs[s - 1].cubic) return false;
  return std::fabs(abs[s].c1x + abs[s - 1].c2x - 2 * abs[s - 1].x) < kSlack &&
         std::fabs(abs[s].c1y + abs[s - 1].c2y - 2 * abs[s - 1].y) < kSlack;
}

// A path outline as the paths overlay draws one: a light edge under a dark
// line, in device pixels.
void anchor_outline(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Mat3& abs,
                    const std::vector<RawSeg>& raw, double b) {
  const svgscene::PathData path = svgscene::parse_path_data(pe_print_path_data(raw));
  // The path is built under the camera and node transforms but stroked after the restore. Cairo
  // keeps the path across a restore, so the line width stays in device pixels and does not grow
  // with zoom or node scale.
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_transform(cr, &camera);
  const cairo_matrix_t local = anchor_cairo_matrix(abs);
  cairo_transform(cr, &local);
  svgscene::append_cairo_path(cr, path);
  cairo_restore(cr);
  stroke_shape_path_outline(cr, b);
}

}  // namespace

void stroke_shape_path_outline(cairo_t* cr, double scale) {
  cairo_set_line_width(cr, 3 * scale);
  cairo_set_source_rgba(cr, 1, 1, 1, 190.0 / 255.0);
  // Preserving the path lets the narrower dark line run over the same outline, leaving about 0.9
  // units of light edge on each side.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 1.25 * scale);
  cairo_set_source_rgb(cr, 0x10 / 255.0, 0x10 / 255.0, 0x10 / 255.0);
  cairo_stroke(cr);
}

PEView RasterShapeAnchors::view() const { return {anchor_mat3(canvas_.rasterCamera()), canvas_.rasterBackingScale()}; }

// Must run after each commit or change in the set of session nodes; otherwise the next sync()
// takes the class's own edit for a foreign one and reloads the session.
void RasterShapeAnchors::remember(const svgscene::Scene& scene) {
  synced_.clear();
  if (!session_.active()) return;
  const auto keep = [&](std::uint64_t id) {
    const std::string* d = anchor_path_data(scene, id);
    synced_.emplace_back(id, d ? *d : std::string());
  };
  keep(session_.pathEditNode);
  for (const PECompanion& c : session_.peCo) keep(c.node);
}

bool RasterShapeAnchors::inStep(const svgscene::Scene& scene) const {
  // The count must be one more than the companions, for the edited path itself; a differing count
  // means the record is stale.
  if (synced_.empty() || synced_.size() != session_.peCo.size() + 1) return false;
  for (const auto& [id, d] : synced_) {
    const std::string* now = anchor_path_data(scene, id);
    if (now == nullptr || *now != d) return false;
  }
  return true;
}

void RasterShapeAnchors::sync() {
  // During a press the session carries an uncommitted draft, which a reload would throw away.
  if (!session_.active() || pressed_) return;
  const svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (scene == nullptr) {
    session_ = PathEditSession{};
    synced_.clear();
    return;
  }
  if (inStep(*scene)) return;
  // Undo, redo or another edit rewrote a path: read them again, keeping the
  // anchors that are still there selected.
  const std::uint64_t edited = session_.pathEditNode;
  const std::vector<std::int32_t> selected = session_.peSelected;
  std::vector<std::pair<std::uint64_t, std::vector<std::int32_t>>> companions;
  for (const PECompanion& c : session_.peCo) companions.emplace_back(c.node, c.selected);
  session_ = PathEditSession{};
  // The selections were copied above because the reset erases them. Companions are read back only
  // after the edited path has been reopened; if that path is gone, they go with it. Anchors are
  // matched by segment number, not by position.
  if (anchor_path_data(*scene, edited) != nullptr && session_.enterPathEditNode(*scene, edited)) {
    session_.peSelected = anchor_kept(session_.peGrips, selected);
    for (const auto& [node, picked] : companions) {
      if (anchor_path_data(*scene, node) == nullptr || !session_.peAddCompanionNode(*scene, node)) continue;
      PECompanion& c = session_.peCo.back();
      c.selected = anchor_kept(c.grips, picked);
    }
  }
  remember(*scene);
}

bool RasterShapeAnchors::gripHitAtView(WexoPoint at) {
  // Syncing first makes the grips match the current scene, which is why a mere hit test changes
  // state.
  sync();
  const svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (!session_.active() || scene == nullptr) return false;
  const PEView v = view();
  if (session_.peMoveGripHitAtView(*scene, v, anchor_point(at))) return true;
  std::int32_t seg = -1, num = 0;
  bool ctrl = false;
  if (session_.peGripHitAtView(v, anchor_point(at), &seg, &ctrl, &num)) return true;
  std::uint64_t node = 0;
  return session_.peCompanionAnchorHitAtView(v, anchor_point(at), &node, &seg);
}

void RasterShapeAnchors::pressAnchor(std::int32_t seg, const RasterPointer& event) {
  PathEditSession& s = session_;
  s.peAnchorPressSelect(seg, event.shift());
  s.peDragging = true;
  s.peDragSeg = seg;
  s.peDragCtrl = false;
  s.peDragCtrlNum = 0;
  // The press point is kept in the path's own coordinates, so that drag distances can be applied
  // directly to its segments, whatever transform the node has.
  s.peDownLocal = s.peInv.apply(anchor_point(event.world));
  s.peDragDx = s.peDragDy = 0;
  s.peDraft = s.peRaw;
  s.peDownAnchorSeg = seg;
  // Read on release: a press with neither Shift nor Option that does not move may reduce the
  // selection to this anchor.
  s.peDownPlainAnchor = !event.shift() && !event.option();
}

void RasterShapeAnchors::pressHandle(std::int32_t seg, std::int32_t num, const RasterPointer& event) {
  PathEditSession& s = session_;
  s.peDragging = true;
  s.peDragSeg = seg;
  s.peDragCtrl = true;
  s.peDragCtrlNum = num;
  // Decided once, at the press, from the path as it stands; after the first drag the handles would
  // no longer show whether they were mirrored.
  s.peSymmetric = anchor_handles_mirrored(s.peRaw, seg, num);
  s.peLinked = false;
  s.peDownLocal = s.peInv.apply(anchor_point(event.world));
  s.peDragDx = s.peDragDy = 0;
  s.peDraft = s.peRaw;
  // No anchor was pressed, so the release leaves the selection alone.
  s.peDownAnchorSeg = -1;
  s.peDownPlainAnchor = false;
}

void RasterShapeAnchors::armMoveAll(const RasterPointer& event) {
  session_.peMoveAll = true;
  session_.peMoveAllStart = anchor_point(event.world);
  session_.peMoveAllDelta = {0, 0};
}

bool RasterShapeAnchors::pointerDown(const RasterPointer& event) {
  const std::string& tool = canvas_.rasterToolId();
  const bool white = tool == "directselect";
  if ((!white && tool != "movelayer") || event.command()) return false;
  svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (scene == nullptr) return false;
  sync();
  const PEView v = view();
  const svgscene::Point at = anchor_point(event.view);
  std::int32_t seg = -1, num = 0;
  bool ctrl = false;
  bool taken = false;
  if (session_.active()) {
    std::uint64_t companion = 0;
    // The edited path's grips come first, then companion anchors, then the move grip. A companion
    // is promoted before its anchor is pressed, because pressAnchor works on the edited path.
    if (session_.peGripHitAtView(v, at, &seg, &ctrl, &num)) {
      if (ctrl) pressHandle(seg, num, event);
      else pressAnchor(seg, event);
      taken = true;
    } else if (session_.peCompanionAnchorHitAtView(v, at, &companion, &seg)) {
      session_.pePromoteCompanionNode(companion);
      pressAnchor(seg, event);
      taken = true;
    } else if (session_.peMoveGripHitAtView(*scene, v, at)) {
      armMoveAll(event);
      taken = true;
    }
  }
  if (!taken && white) {
    // The white arrow on the shape layer's path edits it: the anchor under
    // the pointer, else the whole path.
    const std::uint64_t shape = canvas_.rasterShapePathNode();
    // With no shape path the arrow press is not sent at all, and any answer but 2 leaves the event
    // to the caller.
    if (shape == 0 || canvas_.rasterShapeLayerArrowPress(event.view, event.world, false) != 2) return false;
    if (!session_.active() || session_.pathEditNode != shape) {
      if (!session_.enterPathEditNode(*scene, shape)) return false;
      remember(*scene);
    }
    // The grips are tested again because the path may only just have been opened. Here a handle
    // does not count: a press on one, or on no grip, selects the anchors and arms a move of the
    // whole path.
    if (session_.peGripHitAtView(v, at, &seg, &ctrl, &num) && !ctrl) {
      pressAnchor(seg, event);
    } else {
      session_.peSelectAllAnchorsOfNode(shape, !event.shift());
      armMoveAll(event);
    }
    taken = true;
  }
  if (!taken) return false;
  pressed_ = true;
  downView_ = event.view;
  canvas_.rasterRenderNow();
  return true;
}

void RasterShapeAnchors::pointerDragged(const RasterPointer& event) {
  if (!pressed_) return;
  PathEditSession& s = session_;
  if (s.peDragging) {
    const svgscene::Point local = s.peInv.apply(anchor_point(event.world));
    // Measured from the press, not from the previous event, so each draft replaces the last one.
    // The scene itself stays untouched until the release.
    s.applyPathEditDraftDx(local.x - s.peDownLocal.x, local.y - s.peDownLocal.y, event.shift(), event.option(), false,
                           0, 0);
  } else if (s.peMoveAll) {
    s.peMoveAllDelta = s.peMoveAllSnappedDeltaTo(anchor_point(event.world), event.shift(), false, 0, 0);
  }
  canvas_.rasterPresentFromCache();
}

void RasterShapeAnchors::pointerUp(const RasterPointer& event) {
  if (!pressed_) return;
  pressed_ = false;
  PathEditSession& s = session_;
  svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (scene == nullptr) {
    // Without a scene there is nothing to commit to, but the gesture must still end.
    s.endGesture();
    return;
  }
  const bool click = std::hypot(event.view.x - downView_.x, event.view.y - downView_.y) < kAnchorClickViewPoints;
  // The vector selection of the paths scene stays as it is.
  const std::vector<std::uint64_t> after = scene->selection;
  if (s.peMoveAll) {
    const svgscene::Point delta = s.peMoveAllSnappedDeltaTo(anchor_point(event.world), event.shift(), false, 0, 0);
    // A move below 3 view points is dropped: (2, 2) is about 2.83 and counts as a click, while (3,
    // 0) is committed. The distance is taken on screen, so zoom does not alter it.
    if (!click) s.peCommitMoveAll(*scene, delta, after);
    s.endGesture();
  } else if (s.peDragging) {
    const bool unmoved = std::fabs(s.peDragDx) < 1e-9 && std::fabs(s.peDragDy) < 1e-9;
    // A plain click on one of several selected anchors keeps only it.
    if (s.peDownPlainAnchor && unmoved && s.peDownAnchorSeg >= 0 && s.peSelectedPointTotal() > 1) {
      s.peSelected = {s.peDownAnchorSeg};
      for (PECompanion& c : s.peCo) c.selected.clear();
    }
    s.commitPathEdit(*scene, view(), after);
    // The selection is carried over the end of the gesture, so the same anchors can be dragged or
    // nudged again.
    const std::vector<std::int32_t> selected = s.peSelected;
    s.endGesture();
    s.peSelected = selected;
  }
  remember(*scene);
  canvas_.rasterRenderNow();
}

std::size_t RasterShapeAnchors::selectInDocRect(const svgscene::Rect& rect, bool additive) {
  svgscene::Scene* scene = canvas_.rasterPathsScene();
  const std::uint64_t shape = canvas_.rasterShapePathNode();
  if (scene == nullptr || shape == 0) return 0;
  sync();
  // A marquee may be dragged in any direction, so the corners are put in order first.
  const svgscene::Rect r{std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
                         std::max(rect.y0, rect.y1)};
  // Adding needs an open session; without one the marquee starts afresh. An adding marquee that
  // catches nothing keeps the session, whereas a fresh one leaves it.
  const bool add = additive && session_.active();
  if (add) {
    if (session_.pathEditNode != shape) session_.peAddCompanionNode(*scene, shape);
  } else if (!session_.enterPathEditNode(*scene, shape) || session_.pathEditNode != shape) {
    leave();
    return 0;
  }
  session_.peSelectAnchorsInWorldRect(r, add);
  const std::size_t count = session_.peSelectedPointTotal();
  if (!add && count == 0) {
    leave();
    return 0;
  }
  remember(*scene);
  wexo_skiaproto_log("[SkiaProto][pathedit] shape-layer point marquee -> " + std::to_string(count) + " points");
  return count;
}

bool RasterShapeAnchors::nudge(double dx, double dy) {
  svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (scene == nullptr || pressed_) return false;
  sync();
  if (session_.peSelectedPointTotal() == 0) return false;
  // Saved before the nudge and put back after it, so repeated nudges move the same anchors.
  const std::vector<std::int32_t> selected = session_.peSelected;
  if (!session_.nudgeSelectedNodesDx(*scene, dx, dy, scene->selection)) return false;
  session_.peSelected = selected;
  remember(*scene);
  canvas_.rasterRenderNow();
  return true;
}

bool RasterShapeAnchors::leave() {
  pressed_ = false;
  synced_.clear();
  if (!session_.active()) return false;
  // The session holds only ids: letting go needs no scene, not even one
  // that is being replaced.
  session_ = PathEditSession{};
  wexo_skiaproto_log("[SkiaProto][pathedit] exit");
  return true;
}

// Drops the draft without touching the scene. The session stays open with its selection, and the
// remembered path text remains valid.
void RasterShapeAnchors::cancel() {
  if (!pressed_) return;
  pressed_ = false;
  const std::vector<std::int32_t> selected = session_.peSelected;
  session_.endGesture();
  session_.peSelected = selected;
}

void RasterShapeAnchors::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double b) {
  sync();
  const svgscene::Scene* scene = canvas_.rasterPathsScene();
  if (cr == nullptr || scene == nullptr || !session_.active()) return;
  const PathEditSession& s = session_;
  const PEView v{anchor_mat3(camera), b};
  cairo_save(cr);
  if (pressed_ && s.peDragging) {
    anchor_outline(cr, camera, s.peAbs, s.peDraft, b);
    for (const PECompanion& c : s.peCo) {
      if (!c.selected.empty()) anchor_outline(cr, camera, c.abs, c.draft, b);
    }
  }
  if (pressed_ && s.peMoveAll) {
    // The whole path follows the pointer, grips and all.
    std::vector<RawSeg> moved = s.peRaw;
    // Start and end are both taken into path coordinates and subtracted, which cancels the node's
    // offset: under a node scale of 2, a document move of 10 becomes 5.
    const svgscene::Point a = s.peInv.apply(s.peMoveAllStart);
    const svgscene::Point z =
        s.peInv.apply({s.peMoveAllStart.x + s.peMoveAllDelta.x, s.peMoveAllStart.y + s.peMoveAllDelta.y});
    pe_translate(moved, z.x - a.x, z.y - a.y);
    anchor_outline(cr, camera, s.peAbs, moved, b);
    // Shifts the grips by the same move in device pixels, using the camera without its offset: at
    // zoom 2, a move of (10, 0) becomes (20, 0). It must follow the outline, whose points have
    // already been moved and would otherwise shift twice.
    cairo_translate(cr, camera.xx * s.peMoveAllDelta.x + camera.xy * s.peMoveAllDelta.y,
                    camera.yx * s.peMoveAllDelta.x + camera.yy * s.peMoveAllDelta.y);
  }
  s.drawPathEdit(cr, *scene, v, false);
  cairo_restore(cr);
}

}  // namespace skiabridge
