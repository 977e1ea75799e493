// Dragging grips of the path edit session, the anchor marquee, and the
// commits of a drag and of new path data, each one undo step.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Point;

// A handle this near its anchor when dropped is retracted (view points).
constexpr double kDragRetractPoints = 8;
// Compared with the drag deltas in the path's local units; below it on both axes, commitPathEdit
// writes nothing.
constexpr double kDragUnmoved = 1e-12;

char drag_upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool drag_relative(const RawSeg& s) { return std::islower(static_cast<unsigned char>(s.cmd)) != 0; }
bool drag_cubic6(const RawSeg& s) { return drag_upper(s.cmd) == 'C' && s.args.size() >= 6; }

double drag_round(double v) { return std::round(v); }

// Rounds each axis to the nearest grid line, halves going away from zero: with step 10 and origin
// 0, 23 gives 20 and 25 gives 30. The step must not be zero, because it is the divisor.
Point drag_snap(Point p, double step, double origin) {
  return {origin + step * drag_round((p.x - origin) / step), origin + step * drag_round((p.y - origin) / step)};
}

// Keeps the distance from the pivot and rounds only the direction: (10, 3) about (0, 0) becomes
// roughly (10.44, 0). When both points coincide the length is 0, so the pivot comes back.
Point drag_turn_45(Point about, Point p) {
  const double dx = p.x - about.x, dy = p.y - about.y;
  const double len = std::hypot(dx, dy);
  const double angle = drag_round(std::atan2(dy, dx) / (M_PI / 4)) * (M_PI / 4);
  return {about.x + len * std::cos(angle), about.y + len * std::sin(angle)};
}

// Moves every coordinate pair of the command (H and V their one number, an
// arc its end only) by (dx, dy).
void drag_shift_all(RawSeg& s, double dx, double dy) {
  const char c = drag_upper(s.cmd);
  if (c == 'H') {
    if (!s.args.empty()) s.args[0] += dx;
  } else if (c == 'V') {
    if (!s.args.empty()) s.args[0] += dy;
  } else if (c == 'A') {
    offset_path_command_end(s, dx, dy);
  } else if (c != 'Z') {
    for (std::size_t k = 0; k + 1 < s.args.size(); k += 2) {
      s.args[k] += dx;
      s.args[k + 1] += dy;
    }
  }
}

// The command after a moved point, when written relative to it, keeps its
// own points in place.
void drag_keep_relative(std::vector<RawSeg>& raw, std::size_t j, double dx, double dy) {
  // Relative numbers count from the point that moved, so subtracting the delta cancels it. After a
  // move by 3, "l 10 0" becomes "l 7 0" and still ends at the same place.
  if (j < raw.size() && drag_relative(raw[j]) && drag_upper(raw[j].cmd) != 'Z') drag_shift_all(raw[j], -dx, -dy);
}

std::vector<Point> drag_device(const PEView& view, const Mat3& abs, std::initializer_list<Point> pts) {
  std::vector<Point> out;
  for (Point p : pts) out.push_back(view.camera.apply(abs.apply(p)));
  return out;
}

}  // namespace

// Moves the end point of command seg together with the curve handles on both sides of it, while
// neighbouring end points stay put. The list keeps its length, so other segment indices remain
// valid. An index out of range changes nothing.
void pe_move_anchor(std::vector<RawSeg>& raw, std::int32_t seg, double dx, double dy) {
  if (seg < 0 || static_cast<std::size_t>(seg) >= raw.size()) return;
  const auto i = static_cast<std::size_t>(seg);
  std::size_t following = i + 1;
  bool has_following = i + 1 < raw.size() && drag_upper(raw[i + 1].cmd) != 'M';
  std::size_t move = raw.size();
  // Before a close, the subpath's starting move may stand for the same anchor. Then it must move
  // too, and the outgoing handle is on the command after that move, not on the close.
  if (i + 1 < raw.size() && drag_upper(raw[i + 1].cmd) == 'Z') {
    const int m = subpath_start_before_close(raw, seg);
    if (m >= 0) {
      move = static_cast<std::size_t>(m);
      following = move + 1;
      has_following = following < raw.size();
    }
  }
  // This takes the delta off all points of a relative follower, including its first handle; the
  // last step below puts the handle's share back. Moving by 3 turns "c 5 0 10 5 10 10" into "c 2 0
  // 7 5 7 10" and then "c 5 0 7 5 7 10", so the handle travels with the anchor and the end stays.
  drag_keep_relative(raw, i + 1, dx, dy);
  offset_path_command_end(raw[i], dx, dy);
  if (drag_cubic6(raw[i])) {
    raw[i].args[2] += dx;
    raw[i].args[3] += dy;
  }
  if (move < raw.size() && move != i) {
    offset_path_command_end(raw[move], dx, dy);
    drag_keep_relative(raw, move + 1, dx, dy);
  }
  if (has_following && following != i && drag_cubic6(raw[following])) {
    raw[following].args[0] += dx;
    raw[following].args[1] += dy;
  }
}

void pe_translate(std::vector<RawSeg>& raw, double dx, double dy) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Later relative commands already follow the point before them, so shifting them would move
    // them twice. The first command is shifted even when lowercase, since nothing precedes it.
    if (i == 0 || !drag_relative(raw[i])) drag_shift_all(raw[i], dx, dy);
  }
}

void PathEditSession::applyPathEditDraftDx(double dx, double dy, bool shift, bool alt, bool cmd, double step,
                                           double origin) {
  // Each call starts again from peRaw with the total offset since the press, so successive drag
  // events don't add up.
  peDraft = peRaw;
  Point p = peAbs.apply(peDownLocal);
  Point q = peAbs.apply({peDownLocal.x + dx, peDownLocal.y + dy});
  // Press and pointer are both snapped and the move is their difference, so it is a whole number
  // of steps: with step 10, a press at 12 and a pointer at 27 give 10 and 30, a move of 20. The
  // modifier's grid of 10 takes precedence over the configured step.
  if (cmd) {
    p = drag_snap(p, 10, 0);
    q = drag_snap(q, 10, 0);
  } else if (step > 0) {
    p = drag_snap(p, step, origin);
    q = drag_snap(q, step, origin);
  }
  if (shift && !peDragCtrl) q = drag_turn_45(p, q);
  const Point pl = peInv.apply(p), ql = peInv.apply(q);
  double dxl = ql.x - pl.x, dyl = ql.y - pl.y;
  if (peDragCtrl) {
    const std::int32_t s = peDragSeg;
    const std::int32_t k = peDragCtrlNum;
    if (s < 0 || static_cast<std::size_t>(s) >= peDraft.size()) return;
    const auto si = static_cast<std::size_t>(s);
    // For a handle, Shift constrains the angle around its own anchor in local coordinates, not the
    // direction of the pointer's travel. Handle 1 belongs to the previous segment's end, handle 2
    // to this segment's end. The delta is then rewritten so that the handle lands on the turned
    // point.
    if (shift) {
      const std::vector<AbsSeg> abs = pe_abs_segs(peRaw);
      if (s >= 1) {
        const Point anchor = k == 1 ? Point{abs[si - 1].x, abs[si - 1].y} : Point{abs[si].x, abs[si].y};
        const Point h = k == 1 ? Point{abs[si].c1x, abs[si].c1y} : Point{abs[si].c2x, abs[si].c2y};
        const Point turned = drag_turn_45(anchor, {h.x + dxl, h.y + dyl});
        dxl = turned.x - h.x;
        dyl = turned.y - h.y;
      }
    }
    peLinked = peSymmetric && !alt;
    if (drag_cubic6(peDraft[si])) {
      const std::size_t n = k == 1 ? 0 : 2;
      // Adding a delta suits absolute and relative commands alike, as the base point has not
      // moved.
      peDraft[si].args[n] += dxl;
      peDraft[si].args[n + 1] += dyl;
    }
    if (peLinked) {
      const std::vector<AbsSeg> abs = pe_abs_segs(peDraft);
      // For segment 0 and handle 1 the subtraction wraps around; the si >= 1 test below rejects
      // that case before the index is used.
      const std::size_t opposite = k == 2 ? si + 1 : si - 1;
      if (abs[si].cubic && (k == 2 || si >= 1) && opposite < peDraft.size() && drag_cubic6(peDraft[opposite])) {
        if (k == 2) {
          const Point a{abs[si].x, abs[si].y};
          // Reflection through the anchor: with anchor (10, 10) and handle (14, 12) the opposite
          // handle goes to (6, 8). Only the difference from its present position is added, which
          // again works for relative commands.
          const Point mirror{2 * a.x - abs[si].c2x, 2 * a.y - abs[si].c2y};
          peDraft[opposite].args[0] += mirror.x - abs[opposite].c1x;
          peDraft[opposite].args[1] += mirror.y - abs[opposite].c1y;
        } else {
          const Point a{abs[si - 1].x, abs[si - 1].y};
          const Point mirror{2 * a.x - abs[si].c1x, 2 * a.y - abs[si].c1y};
          peDraft[opposite].args[2] += mirror.x - abs[opposite].c2x;
          peDraft[opposite].args[3] += mirror.y - abs[opposite].c2y;
        }
      }
    }
    peDragDx = dxl;
    peDragDy = dyl;
  } else {
    if (peSelected.empty()) {
      pe_move_anchor(peDraft, peDragSeg, dxl, dyl);
    } else {
      for (std::int32_t seg : peSelected) pe_move_anchor(peDraft, seg, dxl, dyl);
    }
    peDragDx = dxl;
    peDragDy = dyl;
    for (PECompanion& c : peCo) {
      c.draft = c.raw;
      if (c.selected.empty()) continue;
      // The snapped and constrained points are mapped through the companion's own inverse, so
      // differently transformed paths move by the same amount in the common space.
      const Point cp = c.inv.apply(p), cq = c.inv.apply(q);
      for (std::int32_t seg : c.selected) pe_move_anchor(c.draft, seg, cq.x - cp.x, cq.y - cp.y);
    }
  }
  rebuildPEGripsFrom(peDraft);
}

void PathEditSession::pePreviewInto(svgscene::Transaction& tx) {
  peSetEditedD(pe_print_path_data(peDraft), tx);
  // A handle drag changes the edited path alone, so the companions keep their data.
  if (peDragCtrl) return;
  for (PECompanion& c : peCo) {
    if (c.selected.empty()) continue;
    tx.set_attr(c.node, "d", pe_print_path_data(c.draft));
    pe_build_grips(c.draft, c.grips, c.lines);
  }
}

void PathEditSession::updatePathEditMarquee() {
  const svgscene::Rect r{std::min(peMarqStart.x, peMarqCur.x), std::min(peMarqStart.y, peMarqCur.y),
                         std::max(peMarqStart.x, peMarqCur.x), std::max(peMarqStart.y, peMarqCur.y)};
  // Selection is rebuilt from the copy taken at the press, so anchors drop out again when the
  // marquee shrinks. The companion copies match peCo by index, and a companion without one starts
  // empty.
  peSelected = peMarqBase;
  for (std::size_t i = 0; i < peCo.size(); ++i) {
    peCo[i].selected = i < peMarqCoBase.size() ? peMarqCoBase[i] : std::vector<std::int32_t>{};
  }
  peSelectAnchorsInWorldRect(r, true);
}

// Measures peRaw, not the draft, so commitPathEdit has to copy the draft over first. Handle 1
// hangs on the previous anchor, which is why segment 0 has none to retract.
bool PathEditSession::peCtrlHandleRetracts(const PEView& view, std::int32_t s, std::int32_t k) const {
  if (s < 0 || static_cast<std::size_t>(s) >= peRaw.size()) return false;
  const std::vector<AbsSeg> abs = pe_abs_segs(peRaw);
  const auto si = static_cast<std::size_t>(s);
  if (!abs[si].cubic) return false;
  Point handle, anchor;
  if (k == 2) {
    handle = {abs[si].c2x, abs[si].c2y};
    anchor = {abs[si].x, abs[si].y};
  } else {
    if (si == 0) return false;
    handle = {abs[si].c1x, abs[si].c1y};
    anchor = {abs[si - 1].x, abs[si - 1].y};
  }
  const std::vector<Point> d = drag_device(view, peAbs, {handle, anchor});
  // The distance is in device pixels, so the limit is scaled: at a backing scale of 2 it is 16
  // pixels.
  return std::hypot(d[0].x - d[1].x, d[0].y - d[1].y) <= kDragRetractPoints * view.backing;
}

bool PathEditSession::commitMasterPathD(svgscene::Scene& scene, const std::string& d, const std::string& label,
                                        const std::vector<std::uint64_t>& selectionAfter) {
  if (d.empty() || !pathEdit) return false;
  svgscene::Transaction tx = scene.begin(label);
  if (!peSetEditedD(d, tx)) {
    tx.rollback();
    return false;
  }
  tx.set_selection(selectionAfter);
  scene.commit(tx);
  // Tokenizing the committed text again keeps peRaw and its segment indices in step with what was
  // written, as the edit may have changed the number or type of commands.
  peRaw = svgscene::tokenize_path_cmds(d);
  rebuildPEGripsFrom(peRaw);
  return true;
}

bool PathEditSession::commitPathEdit(svgscene::Scene& scene, const PEView& view,
                                     const std::vector<std::uint64_t>& selectionAfter) {
  if (!pathEdit || (std::fabs(peDragDx) < kDragUnmoved && std::fabs(peDragDy) < kDragUnmoved)) {
    rebuildPEGripsFrom(peRaw);
    return false;
  }
  peRaw = peDraft;
  if (peDragCtrl && peCtrlHandleRetracts(view, peDragSeg, peDragCtrlNum)) {
    bool became_line = false;
    const std::string d = svgscene::retract_handle(pe_print_path_data(peRaw), peDragSeg, peDragCtrlNum, &became_line);
    // An empty result means no retraction could be made, and the drag is then committed as an
    // ordinary reshape.
    if (!d.empty()) {
      return commitMasterPathD(scene, d, became_line ? "Retract handle (collapse to line)" : "Retract handle",
                               selectionAfter);
    }
  }
  svgscene::Transaction tx = scene.begin(peDragCtrl ? "Reshape path handle" : "Move path point");
  if (!peSetEditedD(svgscene::normalize_path_data(pe_print_path_data(peRaw)), tx)) {
    tx.rollback();
    return false;
  }
  if (!peDragCtrl) {
    // Companions are written in the same transaction as the edited path, so one undo restores them
    // together.
    for (PECompanion& c : peCo) {
      if (c.selected.empty()) continue;
      c.raw = c.draft;
      tx.set_attr(c.node, "d", svgscene::normalize_path_data(pe_print_path_data(c.raw)));
      pe_build_grips(c.raw, c.grips, c.lines);
    }
  }
  tx.set_selection(selectionAfter);
  scene.commit(tx);
  rebuildPEGripsFrom(peRaw);
  return true;
}

bool PathEditSession::peCommitMoveAll(svgscene::Scene& scene, Point worldDelta,
                                      const std::vector<std::uint64_t>& selectionAfter) {
  peMoveAll = false;
  peMoveAllDelta = {0, 0};
  // Mapping both ends and subtracting cancels the translation part of the inverse, leaving a pure
  // local offset. A degenerate transform can yield non-finite values, which are refused below
  // along with a zero move.
  const Point a = peInv.apply(peMoveAllStart);
  const Point b = peInv.apply({peMoveAllStart.x + worldDelta.x, peMoveAllStart.y + worldDelta.y});
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return false;
  std::vector<RawSeg> moved = peRaw;
  pe_translate(moved, dx, dy);
  return commitMasterPathD(scene, svgscene::normalize_path_data(pe_print_path_data(moved)), "Move path",
                           selectionAfter);
}

}  // namespace skiabridge
