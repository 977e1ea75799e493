/*
 * Turns pointer presses, drags and releases into edits of a path edit session. A press hit-tests
 * grips, companions, the outline and other objects, and arms one mode in the session: convert,
 * point drag, whole-path move or marquee. Point and convert drags show their draft through a
 * preview transaction that is rolled back before the next preview and before the commit, so the
 * release starts from the unedited scene. The remaining methods forward commands such as join or
 * delete to the session, run the transform of selected points, and hand the session from one tool
 * to another.
 */
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"

#include <cmath>
#include <utility>

#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/subpath_edits.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// A release this close to its press (view points) is a click.
constexpr double kPathClick = 3;
// Handles mirrored within this (local units) at the press stay linked.
constexpr double kSymmetricSlack = 1e-6;

svgscene::Point pt(WexoPoint p) { return {p.x, p.y}; }

// Id 0 means no node and gives false, as does an id the scene cannot find.
bool is_path(const svgscene::Scene& scene, std::uint64_t id) {
  const svgscene::Node* n = id ? scene.find(id) : nullptr;
  return n && n->type == svgscene::NodeType::element && n->kind == svgscene::ElementKind::path;
}

// A rect, circle, ellipse, line, polyline or polygon.
bool is_basic_shape(const svgscene::Scene& scene, std::uint64_t id) {
  const svgscene::Node* n = id ? scene.find(id) : nullptr;
  if (!n || n->type != svgscene::NodeType::element) return false;
  const auto kind = static_cast<std::int32_t>(n->kind);
  // The range test relies on the enumerators from rect to polygon being contiguous; a kind
  // inserted between them would count as a basic shape.
  return kind >= static_cast<std::int32_t>(svgscene::ElementKind::rect) &&
         kind <= static_cast<std::int32_t>(svgscene::ElementKind::polygon);
}

}  // namespace

// An open preview must be rolled back here, or its temporary path data would outlive the gesture.
PathEditGesture::~PathEditGesture() { dropPreview(); }

PEView PathEditGesture::view() const { return {canvas_.view.worldToDevice(), canvas_.view.backingScale()}; }

// Does nothing when no preview is open, so callers need not check first.
void PathEditGesture::dropPreview() {
  if (preview_) preview_->rollback();
  preview_.reset();
}

// Tells whether a handle and its partner across the anchor mirror each other, which holds when
// their sum is twice the anchor: handles at 7 and 13 around 10 give 20 - 20 = 0 on that axis. A
// negative seg becomes a huge index in the cast and fails the range test.
bool PathEditGesture::symmetricAt(std::int32_t seg, std::int32_t num) const {
  const std::vector<AbsSeg> abs = pe_abs_segs(session_.peRaw);
  const auto s = static_cast<std::size_t>(seg);
  if (s >= abs.size() || !abs[s].cubic) return false;
  // Handle 2 sits at this segment's end, so its partner is the first handle of the next segment.
  if (num == 2) {
    if (s + 1 >= abs.size() || !abs[s + 1].cubic) return false;
    return std::fabs(abs[s].c2x + abs[s + 1].c1x - 2 * abs[s].x) < kSymmetricSlack &&
           std::fabs(abs[s].c2y + abs[s + 1].c1y - 2 * abs[s].y) < kSymmetricSlack;
  }
  // Handle 1 sits at the previous segment's end, and its partner is that segment's second handle.
  // Below index 2 the previous segment would be the opening move, which has no handles.
  if (s < 2 || !abs[s - 1].cubic) return false;
  return std::fabs(abs[s].c1x + abs[s - 1].c2x - 2 * abs[s - 1].x) < kSymmetricSlack &&
         std::fabs(abs[s].c1y + abs[s - 1].c2y - 2 * abs[s - 1].y) < kSymmetricSlack;
}

// Selects the anchor and records the press for a drag or a click. The deltas start at zero and
// change only when a drag is applied, so pointerUp can recognise an unmoved press. The modifiers
// are stored because the release decides from their state at the press: Alt toggles the segment
// type, and a plain press may narrow the selection.
bool PathEditGesture::pressAnchor(std::int32_t seg, const ToolPointer& pointer) {
  PathEditSession& s = session_;
  s.peAnchorPressSelect(seg, pointer.shift);
  s.peDragging = true;
  s.peDragSeg = seg;
  s.peDragCtrl = false;
  s.peDragCtrlNum = 0;
  s.peDownLocal = s.peInv.apply(pt(pointer.world));
  s.peDragDx = s.peDragDy = 0;
  s.peDraft = s.peRaw;
  s.peDownAlt = pointer.alt;
  s.peDownAnchorSeg = seg;
  s.peDownPlainAnchor = !pointer.shift && !pointer.alt && !pointer.ctrl;
  canvas_.view.renderNow();
  return true;
}

// Arms a handle drag. Symmetry is measured once here, because the drag moves the handle and would
// spoil a later test; the session decides on each drag event whether the link applies, as Alt
// suspends it. Clearing the anchor fields keeps pointerUp from treating the release as an anchor
// click.
bool PathEditGesture::pressHandle(std::int32_t seg, std::int32_t num, const ToolPointer& pointer) {
  PathEditSession& s = session_;
  s.peDragging = true;
  s.peDragSeg = seg;
  s.peDragCtrl = true;
  s.peDragCtrlNum = num;
  s.peSymmetric = symmetricAt(seg, num);
  s.peLinked = false;
  s.peDownLocal = s.peInv.apply(pt(pointer.world));
  s.peDragDx = s.peDragDy = 0;
  s.peDraft = s.peRaw;
  s.peDownAlt = false;
  s.peDownAnchorSeg = -1;
  s.peDownPlainAnchor = false;
  canvas_.view.renderNow();
  return true;
}

// Records where the move starts; the path data stays as it is until the release.
void PathEditGesture::armMoveAll(const ToolPointer& pointer) {
  session_.peMoveAll = true;
  session_.peMoveAllStart = pt(pointer.world);
  session_.peMoveAllDelta = {0, 0};
  canvas_.view.renderNow();
}

// Enters path edit on the leaf and lets the same press act at once. The grips exist only after
// entering, so they are tested here: an anchor or handle under the pointer starts its drag, and
// elsewhere all anchors are selected and a move of the whole path is armed. It returns false only
// when the session refuses the node.
bool PathEditGesture::enterArming(svgscene::Scene& scene, std::uint64_t leaf, const ToolPointer& pointer) {
  if (!session_.enterPathEditNode(scene, leaf)) return false;
  canvas_.selection.setSelectedIds({}, true);
  canvas_.view.markFullRedraw();
  std::int32_t seg = -1, num = 0;
  bool ctrl = false;
  if (session_.peGripHitAtView(view(), pt(pointer.view), &seg, &ctrl, &num)) {
    if (!ctrl) {
      session_.peSeedAnchorDragSeg(seg, pt(pointer.world));
      canvas_.view.renderNow();
      return true;
    }
    return pressHandle(seg, num, pointer);
  }
  session_.peSelectAllAnchorsOfNode(session_.editedElement(), true);
  armMoveAll(pointer);
  return true;
}

// Returns the id path edit can open, or 0. A basic shape is converted to a path on the way, which
// changes the scene and the id, so callers must use the returned id and fetch the scene pointer
// again.
std::uint64_t PathEditGesture::editablePath(std::uint64_t leaf) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return 0;
  // An element of a brush stroke: path edit takes the stroke's spine.
  if (is_path(*scene, leaf) || pe_brush_spine_group(*scene, leaf) != 0) return leaf;
  if (!is_basic_shape(*scene, leaf)) return 0;
  const std::uint64_t path = canvas_.paths.convertLeafToPath(leaf);
  scene = canvas_.paths.editScene();
  return scene && is_path(*scene, path) ? path : 0;
}

// Opens path edit without arming a drag: pressed_ is false, so the following drag and release
// events do nothing.
bool PathEditGesture::enterOn(std::uint64_t leaf) {
  dropPreview();
  pressed_ = false;
  const std::uint64_t path = editablePath(leaf);
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (path == 0 || !scene || !session_.enterPathEditNode(*scene, path)) return false;
  canvas_.selection.setSelectedIds({}, true);
  canvas_.view.markFullRedraw();
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::convertPress(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return false;
  const ScissorTarget pick = canvas_.picking.scissorTarget(pointer.world, {});
  std::uint64_t node = 0;
  std::int32_t seg = -1;
  // The target is tested before anything changes, so a miss leaves the gesture as it was and the
  // caller can try other meanings of the press.
  if (!session_.penConvertTargetAtView(*scene, view(), pt(pointer.view), pick.found ? pick.node : 0, &node, &seg)) {
    return false;
  }
  dropPreview();
  // Read before arming, because penConvertArm may itself start the session and the object
  // selection is cleared only on entry.
  const bool entering = !session_.active();
  if (!session_.penConvertArm(*scene, node, seg)) return false;
  if (entering) {
    canvas_.selection.setSelectedIds({}, true);
    canvas_.view.markFullRedraw();
  }
  downView_ = pointer.view;
  pressed_ = true;
  canvas_.view.renderNow();
  return true;
}

// Accepts a press on a curve handle only; on an anchor or elsewhere it returns false without
// touching the state.
bool PathEditGesture::handlePress(const ToolPointer& pointer) {
  std::int32_t seg = -1, num = 0;
  bool ctrl = false;
  if (!canvas_.paths.editScene() || !session_.peGripHitAtView(view(), pt(pointer.view), &seg, &ctrl, &num) || !ctrl) {
    return false;
  }
  dropPreview();
  downView_ = pointer.view;
  pressed_ = true;
  session_.peSelected = {seg};
  return pressHandle(seg, num, pointer);
}

// Tries targets from the most specific to the least: convert, own grips, companion anchors, the
// move grip, the outline, the path itself, other objects, and at last the marquee. The order
// matters, since an anchor also lies on the outline and a grip may cover another object. False
// tells the caller that path edit did not take the press.
bool PathEditGesture::pointerDown(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return false;
  dropPreview();
  addOnClick_.reset();
  downView_ = pointer.view;
  PathEditSession& s = session_;
  if (!s.active()) {
    if (pointer.shift || pointer.alt) return false;
    const std::uint64_t leaf = editablePath(canvas_.picking.hitAt(pointer.world, false, true));
    // Fetched again because editablePath may have converted a shape.
    scene = canvas_.paths.editScene();
    if (leaf == 0 || !scene) return false;
    pressed_ = enterArming(*scene, leaf, pointer);
    return pressed_;
  }
  // Set early for the branches that start a drag; those that finish their work at the press, or
  // give it up, clear it again.
  pressed_ = true;
  std::int32_t seg = -1, num = 0;
  bool ctrl = false;
  const bool onGrip = s.peGripHitAtView(view(), pt(pointer.view), &seg, &ctrl, &num);
  // Alt with direct selection converts the anchor under the pointer,
  // unless a handle is there to be dragged.
  if (pointer.alt && canvas_.selection.directSelection() && !(onGrip && ctrl) && convertPress(pointer)) return true;
  if (onGrip) {
    return ctrl ? pressHandle(seg, num, pointer) : pressAnchor(seg, pointer);
  }
  std::uint64_t companion = 0;
  if (s.peCompanionAnchorHitAtView(view(), pt(pointer.view), &companion, &seg)) {
    // After the promotion seg indexes the edited path's own data, so the anchor can be pressed
    // like any other.
    s.pePromoteCompanionNode(companion);
    return pressAnchor(seg, pointer);
  }
  if (s.peMoveGripHitAtView(*scene, view(), pt(pointer.view))) {
    armMoveAll(pointer);
    return true;
  }
  const bool direct = canvas_.selection.directSelection();
  if (direct && !pointer.shift && !pointer.alt && pointer.clicks < 2) {
    // On the edited path's own outline: a click adds an anchor there, a
    // drag moves the whole path (the release tells which).
    const ScissorTarget pick = canvas_.picking.scissorTarget(pointer.world, {});
    if (pick.found && pick.node == s.pathEditNode) {
      s.peSelectAllAnchorsOfNode(s.pathEditNode, true);
      armMoveAll(pointer);
      // Kept until the release. Below the click distance pointerUp adds an anchor at this press
      // position; beyond it the point is discarded and the path moves.
      addOnClick_ = pointer.world;
      return true;
    }
  }
  const std::uint64_t leaf = canvas_.picking.hitAt(pointer.world, false, true);
  const bool inSpine = s.peSpineGroup != 0 && leaf != 0 && pe_brush_spine_group(*scene, leaf) == s.peSpineGroup;
  if (inSpine && pointer.clicks >= 2) {
    // A double click on the stroke being edited adds an anchor to its spine.
    pressed_ = false;
    s.addNodeAtWorld(*scene, view(), pt(pointer.world), canvas_.selection.selectedIds());
    canvas_.view.renderNow();
    return true;
  }
  if (leaf != 0 && (leaf == s.pathEditNode || inSpine)) {
    s.peSelectAllAnchorsOfNode(s.editedElement(), !pointer.shift);
    armMoveAll(pointer);
    return true;
  }
  if (leaf != 0 && direct && !pointer.alt) {
    // Another path or basic shape (converted first): Shift makes it a
    // companion, a plain press edits it instead.
    const std::uint64_t path = editablePath(leaf);
    scene = canvas_.paths.editScene();
    if (!scene) return false;
    if (path != 0 && pointer.shift) {
      // A converted shape came back selected; path edit shows anchors.
      if (!canvas_.selection.selectedIds().empty()) canvas_.selection.setSelectedIds({}, true);
      // When the path cannot be added as a companion, selecting its anchors is tried instead. No
      // drag mode is armed in this branch.
      if (s.peAddCompanionNode(*scene, path) || s.peSelectAllAnchorsOfNode(path, false)) {
        s.peSelectAllAnchorsOfNode(path, false);
        canvas_.view.renderNow();
      }
      return true;
    }
    if (path != 0 && !pointer.shift) {
      // A failed entry falls through to the leave below, so the press goes to the object rather
      // than being lost.
      pressed_ = enterArming(*scene, path, pointer);
      if (pressed_) return true;
    }
    if (!pointer.shift) {
      // Nothing path edit can take: the press moves that object.
      leave(true);
      return false;
    }
  } else if (pointer.clicks >= 2 && is_path(*scene, leaf)) {
    pressed_ = false;
    return enterOn(leaf);
  }
  // Empty canvas, or an object path edit cannot take: an anchor marquee.
  s.peMarquee = true;
  s.peMarqStart = s.peMarqCur = pt(pointer.world);
  s.peMarqBase = pointer.shift ? s.peSelected : std::vector<std::int32_t>{};
  s.peMarqCoBase.clear();
  for (PECompanion& c : s.peCo) {
    s.peMarqCoBase.push_back(pointer.shift ? c.selected : std::vector<std::int32_t>{});
  }
  canvas_.view.renderNow();
  return true;
}

void PathEditGesture::pointerDragged(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || !pressed_) return;
  PathEditSession& s = session_;
  const WexoSnapConfig& grid = canvas_.view.snapConfig();
  // A step of 0 switches the grid off for the calls below, though Ctrl still snaps point drags to
  // 10.
  const double step = grid.enabled ? grid.step : 0;
  if (s.penConvert) {
    if (s.updatePenConvertDrag(pt(pointer.world), pointer.shift, canvas_.view.viewPointsPerUnit())) {
      // The old preview is rolled back before a new one opens; otherwise previews would stack and
      // the scene could not return to its starting data.
      dropPreview();
      preview_.emplace(scene->begin("pathedit-preview", true));
      s.peSetEditedD(pe_print_path_data(s.peDraft), *preview_);
    }
    canvas_.view.renderNow();
  } else if (s.peDragging) {
    // The session expects the total offset from the press in local units, not the step since the
    // last event.
    const svgscene::Point local = s.peInv.apply(pt(pointer.world));
    s.applyPathEditDraftDx(local.x - s.peDownLocal.x, local.y - s.peDownLocal.y, pointer.shift, pointer.alt,
                           pointer.ctrl, step, grid.origin);
    dropPreview();
    preview_.emplace(scene->begin("pathedit-preview", true));
    s.pePreviewInto(*preview_);
    canvas_.view.renderNow();
  } else if (s.peMoveAll) {
    // Only the offset is stored, with no preview transaction; the scene changes at the release.
    s.peMoveAllDelta = s.peMoveAllSnappedDeltaTo(pt(pointer.world), pointer.shift, pointer.ctrl, step, grid.origin);
    canvas_.view.renderNow();
  } else if (s.peMarquee) {
    s.peMarqCur = pt(pointer.world);
    s.updatePathEditMarquee();
    canvas_.view.renderNow();
  }
}

// Ends the press: commits the armed mode, or carries out the click that it turned out to be. The
// preview goes first so that the commit records the change from the original data.
void PathEditGesture::pointerUp(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  dropPreview();
  if (!pressed_) return;
  pressed_ = false;
  const std::optional<WexoPoint> addAt = std::exchange(addOnClick_, std::nullopt);
  PathEditSession& s = session_;
  if (!scene) {
    // Without a scene there is nothing to commit to, so the modes are just switched off.
    s.peDragging = s.peMoveAll = s.peMarquee = s.penConvert = false;
    return;
  }
  // Measured in view points, so zoom has no effect: a release 2 right and 2 down (2.83) is a
  // click, one 3 to the right is not.
  const bool click = std::hypot(pointer.view.x - downView_.x, pointer.view.y - downView_.y) < kPathClick;
  const std::vector<std::uint64_t> after = canvas_.selection.selectedIds();
  // Compared at the end to learn whether any branch added to the history, without relying on their
  // return values.
  const std::size_t position = scene->position;
  if (s.penConvert) {
    s.finishPenConvertDrag(*scene, after);
  } else if (s.peMoveAll) {
    const WexoSnapConfig& grid = canvas_.view.snapConfig();
    // Computed again from the release position, which may differ from the last drag event.
    const svgscene::Point delta = s.peMoveAllSnappedDeltaTo(pt(pointer.world), pointer.shift, pointer.ctrl,
                                                            grid.enabled ? grid.step : 0, grid.origin);
    if (!click) {
      s.peCommitMoveAll(*scene, delta, after);
    } else {
      s.peMoveAll = false;
      s.peMoveAllDelta = {0, 0};
      if (addAt) s.addNodeAtWorld(*scene, view(), pt(*addAt), after);
    }
    canvas_.view.markFullRedraw();
  } else if (s.peDragging) {
    // A drag that snaps back also counts: with step 10, a press at 12 and a release at 14 both
    // snap to 10 and give 0.
    const bool unmoved = std::fabs(s.peDragDx) < 1e-9 && std::fabs(s.peDragDy) < 1e-9;
    if (s.peDownAlt && unmoved && s.peDownAnchorSeg >= 0) {
      // Alt-click on an anchor toggles its segment between line and curve.
      const std::string d =
          svgscene::set_segment_type(pe_print_path_data(s.peRaw), {s.peDownAnchorSeg}, svgscene::kSegmentToggle);
      if (!d.empty()) s.commitMasterPathD(*scene, d, "Toggle Path Segment Type", after);
    } else {
      // Pressing one anchor of a group must leave the group selected in case a drag follows. Only
      // an unmoved release with no modifiers narrows the selection to that anchor, companions
      // included.
      if (s.peDownPlainAnchor && unmoved && s.peDownAnchorSeg >= 0 && s.peSelectedPointTotal() > 1) {
        s.peSelected = {s.peDownAnchorSeg};
        for (PECompanion& c : s.peCo) c.selected.clear();
      }
      // An unmoved press adds no history step here; the session only rebuilds its grips.
      s.commitPathEdit(*scene, view(), after);
    }
    s.peDragging = s.peDownAlt = s.peDownPlainAnchor = false;
    s.peDownAnchorSeg = -1;
  } else if (s.peMarquee) {
    s.peMarquee = false;
    s.peMarqBase.clear();
    s.peMarqCoBase.clear();
    // A plain click that caught nothing to drag leaves path edit, without reselecting the path.
    if (click && !pointer.shift) {
      leave(false);
      return;
    }
  }
  // A step went into the history: the window's undo titles follow it.
  if (scene->position != position) canvas_.paths.masterCommitted();
  canvas_.view.renderNow();
}

void PathEditGesture::followScene() {
  // Changes made while a press or preview is open may be the gesture's own, and following them
  // would replace the data under the drag.
  if (!session_.active() || pressed_ || preview_) return;
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return;
  // If the session can no longer follow the scene, path edit ends with nothing reselected.
  if (!session_.followScene(*scene)) {
    leave(false);
    return;
  }
  canvas_.view.markFullRedraw();
}

void CanvasTool::sceneMutated() {
  if (PathEditGesture* edit = pathEditing()) edit->followScene();
}

// Ends the session and returns whether one was active. The preview and the press are dropped even
// when none was.
bool PathEditGesture::leave(bool reselect) {
  dropPreview();
  pressed_ = false;
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!session_.active()) return false;
  if (!scene) {
    // With no scene to reselect in, the session is simply replaced by a fresh one.
    session_ = PathEditSession{};
    return true;
  }
  std::vector<std::uint64_t> ids = session_.exitPathEditReselect(*scene, reselect);
  canvas_.view.markFullRedraw();
  canvas_.selection.setSelectedIds(std::move(ids), true);
  canvas_.view.renderNow();
  return true;
}

// Refused during a press, like the commands below, because a drag in progress builds its draft
// from the same path data and would overwrite the change at release.
bool PathEditGesture::nudge(double dx, double dy) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || !session_.nudgeSelectedNodesDx(*scene, dx, dy, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::deleteSelected() {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || session_.peSelectedPointTotal() == 0) return false;
  bool removed = false;
  if (!session_.pathEditDeleteSelectedNodes(*scene, canvas_.selection.selectedIds(), &removed)) return false;
  // When the deletion reports the path itself as removed, the object selection is emptied so that
  // it holds no dead id.
  if (removed) canvas_.selection.setSelectedIds({}, true);
  canvas_.view.markFullRedraw();
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::roundCorners(double radius) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || !session_.filletSelectedCornersRadius(*scene, radius, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::average(const std::string& axis) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || !session_.pathEditAverageSelectedPoints(*scene, axis, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::smooth() {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || !session_.smoothSelectedAnchors(*scene, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::join() {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || pressed_ || !session_.pathEditJoinSelectedAnchors(*scene, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::reorient() {
  svgscene::Scene* scene = canvas_.paths.editScene();
  // A negative target means that the current selection names no subpath to reorient.
  if (!scene || pressed_ || session_.pathEditReorientTargetSeg() < 0) return false;
  if (!session_.pathEditReorientSubpath(*scene, canvas_.selection.selectedIds())) return false;
  canvas_.view.renderNow();
  return true;
}

bool PathEditGesture::canJoin() const {
  const PathEditSession& s = session_;
  if (!s.active() || s.peSelected.size() != 2) return false;
  // Runs the join on a printed copy of the path and keeps nothing; an empty result means that
  // these two anchors cannot be joined. Companion anchors are not counted.
  return !svgscene::join_anchors(pe_print_path_data(s.peRaw), s.peSelected[0], s.peSelected[1]).empty();
}

void PathEditGesture::drawOverlay(cairo_t* cr) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene && session_.active()) session_.drawPathEdit(cr, *scene, view(), false);
}

// Starts a transform of the selected points; previews may follow, then a commit or a cancel.
void PathEditGesture::beginPointsTransform() {
  dropPreview();
  session_.beginXformPoints();
}

void PathEditGesture::previewPointsTransform(const svgscene::Mat3& world) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene || !session_.xformPts) return;
  // Each preview replaces the one before, so world is the whole transform since the start and not
  // an increment.
  dropPreview();
  preview_.emplace(scene->begin("xformpoints-preview", true));
  session_.applyXformPointsPreview(world, *preview_);
  canvas_.view.renderNow();
}

bool PathEditGesture::commitPointsTransform(const svgscene::Mat3& world, const std::string& kind) {
  dropPreview();
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) {
    // Cancelling here keeps the session from staying in transform mode when there is nothing to
    // commit to.
    session_.cancelXformPointsPreview();
    return false;
  }
  const std::size_t position = scene->position;
  const bool done = session_.commitXformPoints(*scene, world, kind, canvas_.selection.selectedIds());
  if (scene->position != position) canvas_.paths.masterCommitted();
  canvas_.view.renderNow();
  return done;
}

void PathEditGesture::cancelPointsTransform() {
  dropPreview();
  if (!session_.xformPts) return;
  session_.cancelXformPointsPreview();
  canvas_.view.renderNow();
}

bool PathEditGesture::moveGripAt(WexoPoint at) const {
  const svgscene::Scene* scene = session_.active() ? canvas_.paths.editScene() : nullptr;
  return scene && session_.peMoveGripHitAtView(*scene, view(), pt(at));
}

// Takes the session over from another gesture and leaves that one with an empty session. Both
// previews are rolled back before the move, and any transform or drag in progress is ended, so the
// new tool receives the path and its selection but no half-finished press.
void PathEditGesture::adopt(PathEditGesture& from) {
  if (&from == this) return;
  from.dropPreview();
  from.pressed_ = false;
  dropPreview();
  pressed_ = false;
  session_ = std::exchange(from.session_, PathEditSession{});
  session_.cancelXformPointsPreview();
  session_.endGesture();
}

// Point tools take over any active session; transform tools do so only if the session has points
// to transform. On false neither tool has been changed, and the caller must deal with the session
// itself.
bool hand_over_path_edit(CanvasTool& from, CanvasTool& to, std::string_view tool) {
  PathEditGesture* had = from.pathEditing();
  PathEditGesture* takes = to.pathEditing();
  if (!had || !takes || !had->session().active()) return false;
  const bool points = tool == "directselect" || tool == "path" || tool == "addanchor" || tool == "delanchor" ||
                      tool == "convertanchor";
  const bool transform = tool == "xscale" || tool == "xrotate" || tool == "xshear" || tool == "xreflect";
  if (!points && !(transform && had->session().xformPointsAvailable())) return false;
  takes->adopt(*had);
  return true;
}

PathEditReport PathEditGesture::report() const {
  PathEditReport r;
  r.active = session_.active();
  r.selectedCount = static_cast<std::int64_t>(session_.pathEditSelectedCount());
  r.reorientTargetSeg = session_.pathEditReorientTargetSeg();
  return r;
}

}  // namespace skiabridge
