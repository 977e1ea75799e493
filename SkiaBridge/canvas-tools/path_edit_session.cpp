/*
 * Reads a path's commands into draggable grips, tracks the selected anchors of one edited path and
 * its companions, and hit-tests and draws them. Entering tokenizes the scene's commands into peRaw
 * and builds grips in the path's own coordinates; peAbs takes those to world units and the view's
 * camera takes world units to device pixels. A selection is a list of segment indices, so it only
 * means something next to the command list it was picked from. followScene therefore enters again
 * when the scene holds other commands and keeps the indices that are still anchors. Exiting clears
 * the lists and answers what to reselect.
 */
#include "SkiaBridge/canvas-tools/path_edit_session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Point;

// Hit tolerances, view points.
constexpr double kGripPick = 12;
constexpr double kNearestAnchor = 10;
constexpr double kMoveGripPick = 7;
// Grip marks, device pixels.
constexpr double kGripMark = 5;

// The cast matters: toupper on a negative char is undefined behaviour.
char upper_of(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A missing argument reads as 0, so a command with too few numbers still yields a point instead of
// reading past the vector.
double num(const RawSeg& s, std::size_t i) { return i < s.args.size() ? s.args[i] : 0; }

bool contains(const std::vector<std::int32_t>& list, std::int32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The result keeps path order, which the ordinal methods and the first anchor selected on entry
// rely on.
std::vector<std::int32_t> anchors_of(const std::vector<PEGrip>& grips) {
  std::vector<std::int32_t> out;
  for (const PEGrip& g : grips) {
    if (!g.ctrl) out.push_back(g.seg);
  }
  return out;
}

// Local to world by abs, then world to device by the camera; swapping the two would give a wrong
// point once either one scales or rotates.
Point to_device(const PEView& view, const Mat3& abs, double x, double y) {
  return view.camera.apply(abs.apply({x, y}));
}

// The nearest grip within the tolerance, the later one winning a tie.
template <typename Accept>
int nearest_grip(const std::vector<PEGrip>& grips, const PEView& view, const Mat3& abs, Point device,
                 double tolerance, Accept accept) {
  int best = -1;
  // The tolerance comes in view points while distances are measured in device pixels: 12 points at
  // backing 2 reach 24 pixels.
  double best_d = tolerance * view.backing;
  for (std::size_t i = 0; i < grips.size(); ++i) {
    if (!accept(grips[i])) continue;
    const Point p = to_device(view, abs, grips[i].x, grips[i].y);
    const double d = std::hypot(p.x - device.x, p.y - device.y);
    if (d <= best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Id 0 stands for no node. Callers get null for a missing node and for one that is not a path
// element, so basic shapes are refused here too.
const svgscene::Node* path_node(const svgscene::Scene& scene, std::uint64_t id) {
  const svgscene::Node* node = id ? scene.find(id) : nullptr;
  return node && node->type == svgscene::NodeType::element && node->kind == svgscene::ElementKind::path ? node
                                                                                                        : nullptr;
}

// The grid runs through origin: with step 10 and origin 3, 17 becomes 13, as 1.4 steps round to 1.
// The step must not be 0, because it divides.
double snap_to(double v, double step, double origin) { return origin + step * std::round((v - origin) / step); }

// Draws with the caller's line width and leaves the blue source set. Handles are round and anchors
// square; a selected anchor is filled blue, the others white.
void mark(cairo_t* cr, Point p, bool round, bool filled, double backing) {
  const double side = kGripMark * backing;
  // A path left over from earlier would be joined to the circle by a line, since cairo_arc
  // connects to the current point.
  cairo_new_path(cr);
  if (round) {
    cairo_arc(cr, p.x, p.y, side / 2, 0, 2 * M_PI);
  } else {
    // Rounding the centre keeps the edges crisp: at backing 1 a mark centred on 20 has its left
    // edge at 17.5, so the one-pixel stroke covers exactly 17 to 18.
    cairo_rectangle(cr, std::round(p.x) - side / 2, std::round(p.y) - side / 2, side, side);
  }
  if (filled) {
    cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  // The fill must preserve the path, or there would be nothing left to stroke.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1);
  cairo_stroke(cr);
}

}  // namespace

// Maps are x' = a*x + c*y + e and y' = b*x + d*y + f. Scaling by 2 with offset (10, 20) has
// determinant 4 and inverts to scale 0.5 with offset (-5, -10).
Mat3 pe_inverse(const Mat3& m) {
  const double det = m.a * m.d - m.c * m.b;
  // Written as a negated comparison so that a NaN determinant also falls back to the identity.
  if (!(std::fabs(det) >= 1e-12)) return {};
  return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

// One entry comes out per command, closes included, so the index of a result is the segment index
// used by grips and selections. "m 10 10 l 5 0 h 5 z" gives (10,10), (15,10), (20,10) and (10,10).
std::vector<AbsSeg> pe_abs_segs(const std::vector<RawSeg>& raw) {
  std::vector<AbsSeg> out;
  out.reserve(raw.size());
  double cx = 0, cy = 0, sx = 0, sy = 0;
  for (const RawSeg& s : raw) {
    const bool rel = std::islower(static_cast<unsigned char>(s.cmd)) != 0;
    // Relative numbers count from the end point of the previous command, so a relative cubic adds
    // the same offset to both control points and to its end.
    const double ox = rel ? cx : 0, oy = rel ? cy : 0;
    AbsSeg a;
    switch (upper_of(s.cmd)) {
      case 'M':
        a.x = ox + num(s, 0);
        a.y = oy + num(s, 1);
        sx = a.x;
        sy = a.y;
        break;
      case 'L':
      case 'T':
        a.x = ox + num(s, 0);
        a.y = oy + num(s, 1);
        break;
      case 'H':
        a.x = ox + num(s, 0);
        a.y = cy;
        break;
      case 'V':
        a.x = cx;
        a.y = oy + num(s, 0);
        break;
      case 'C':
        a.c1x = ox + num(s, 0);
        a.c1y = oy + num(s, 1);
        a.c2x = ox + num(s, 2);
        a.c2y = oy + num(s, 3);
        a.x = ox + num(s, 4);
        a.y = oy + num(s, 5);
        a.cubic = true;
        break;
      // Only C sets cubic, so S, Q, T and A segments get an anchor but no handles in
      // pe_build_grips.
      case 'S':
        a.c2x = ox + num(s, 0);
        a.c2y = oy + num(s, 1);
        a.x = ox + num(s, 2);
        a.y = oy + num(s, 3);
        break;
      case 'Q':
        a.x = ox + num(s, 2);
        a.y = oy + num(s, 3);
        break;
      case 'A':
        a.x = ox + num(s, 5);
        a.y = oy + num(s, 6);
        break;
      // A close returns to the start of its subpath, so a relative command after it counts from
      // there.
      case 'Z':
        a.x = sx;
        a.y = sy;
        break;
      // An unknown letter stays at the current point, which keeps the indices aligned with the
      // commands.
      default:
        a.x = cx;
        a.y = cy;
        break;
    }
    cx = a.x;
    cy = a.y;
    out.push_back(a);
  }
  return out;
}

std::string pe_print_path_data(const std::vector<RawSeg>& raw) {
  std::string out;
  for (const RawSeg& s : raw) {
    if (!out.empty()) out += ' ';
    out += s.cmd;
    // Arguments 3 and 4 of an arc are its two flags, printed as a bare 0 or 1 rather than through
    // the number formatter.
    const bool arc = upper_of(s.cmd) == 'A';
    for (std::size_t i = 0; i < s.args.size(); ++i) {
      out += ' ';
      if (arc && (i == 3 || i == 4)) {
        out += s.args[i] != 0 ? '1' : '0';
      } else {
        out += svgscene::format_number(s.args[i]);
      }
    }
  }
  return out;
}

// Closes get no grip, yet they still take up an index. "M 0 0 L 10 0 L 0 0 Z" ends on its start,
// so only segments 1 and 2 become anchors and the M is left out.
void pe_build_grips(const std::vector<RawSeg>& raw, std::vector<PEGrip>& grips, std::vector<PELine>& lines) {
  grips.clear();
  lines.clear();
  const std::vector<AbsSeg> abs = pe_abs_segs(raw);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = upper_of(raw[i].cmd);
    if (c == 'Z') continue;
    const auto seg = static_cast<std::int32_t>(i);
    if (c == 'M') {
      // A closed subpath ending on its start shows that anchor once, on the
      // closing segment.
      std::size_t j = i + 1;
      while (j < raw.size() && upper_of(raw[j].cmd) != 'M' && upper_of(raw[j].cmd) != 'Z') ++j;
      // Asking for j > i + 1 keeps the anchor of a bare "M Z", which has no closing segment to
      // show it on. The 1e-6 absorbs rounding in summed relative offsets.
      if (j < raw.size() && upper_of(raw[j].cmd) == 'Z' && j > i + 1 &&
          std::fabs(abs[j - 1].x - abs[i].x) < 1e-6 && std::fabs(abs[j - 1].y - abs[i].y) < 1e-6) {
        continue;
      }
    }
    // The anchor goes in before its handles, so when a visible handle lies exactly on it,
    // nearest_grip picks the handle.
    grips.push_back({false, seg, 0, abs[i].x, abs[i].y});
    if (abs[i].cubic) {
      // The first handle belongs to the anchor the curve leaves, so its line starts at the
      // previous segment's end; the second handle's line ends at this segment's own anchor.
      const double px = i > 0 ? abs[i - 1].x : 0, py = i > 0 ? abs[i - 1].y : 0;
      grips.push_back({true, seg, 1, abs[i].c1x, abs[i].c1y});
      grips.push_back({true, seg, 2, abs[i].c2x, abs[i].c2y});
      lines.push_back({px, py, abs[i].c1x, abs[i].c1y});
      lines.push_back({abs[i].c2x, abs[i].c2y, abs[i].x, abs[i].y});
    }
  }
}

// Clears the flags and bases of every kind of press at once, but neither the selection nor the
// drafts; endGesture resets the drafts itself.
void PathEditSession::resetGesture() {
  peDragging = peDragCtrl = peLinked = peSymmetric = peMarquee = peMoveAll = peDownAlt = peDownPlainAnchor = false;
  peDragSeg = peDownAnchorSeg = -1;
  peDragCtrlNum = 0;
  peDragDx = peDragDy = 0;
  peMoveAllDelta = {0, 0};
  peMarqBase.clear();
  peMarqCoBase.clear();
  xformPts = false;
  xfPtsBase.clear();
  xfCoBase.clear();
  penConvert = penConvertMoved = false;
  penConvertSeg = -1;
}

// Drafts are thrown away by copying the committed commands over them. The grips must be rebuilt as
// well, since a drag may have left them showing the draft.
void PathEditSession::endGesture() {
  resetGesture();
  peDraft = peRaw;
  rebuildPEGripsFrom(peRaw);
  for (PECompanion& c : peCo) {
    c.draft = c.raw;
    pe_build_grips(c.raw, c.grips, c.lines);
  }
}

bool PathEditSession::enterPathEditNode(const svgscene::Scene& scene, std::uint64_t id) {
  // Checked before the path itself: an element inside a brush stroke may be a path too, but the
  // spine is what gets edited.
  if (const std::uint64_t group = pe_brush_spine_group(scene, id)) return enterSpineEditGroup(scene, group);
  const svgscene::Node* node = path_node(scene, id);
  if (!node) return false;
  pathEdit = true;
  pathEditNode = id;
  // editedElement prefers the spine group, so a stale one would hide the path just entered.
  peSpineGroup = 0;
  peRaw = svgscene::tokenize_path_cmds(node->attr("d"));
  peDraft.clear();
  peAbs = svgscene::world_transform(scene.root, id);
  peInv = pe_inverse(peAbs);
  rebuildPEGripsFrom(peRaw);
  peSelected.clear();
  const std::vector<std::int32_t> anchors = anchors_of(peGrips);
  // A single selected anchor keeps the total below two, so the handles are visible right after
  // entering. A path without anchors starts with nothing selected.
  if (!anchors.empty()) peSelected.push_back(anchors.front());
  resetGesture();
  peCo.clear();
  wexo_skiaproto_log("[SkiaProto][pathedit] enter node=" + std::to_string(id) +
                     " segs=" + std::to_string(peRaw.size()) + " grips=" + std::to_string(peGrips.size()));
  return true;
}

namespace {

// Exact equality is enough, as both sides come from world_transform; a needless mismatch would
// only cause the paths to be read again.
bool same_matrix(const Mat3& a, const Mat3& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

// The commands the scene holds for a path edit reads: a brush stroke's spine
// or a path's "d"; false when the element is not one any more.
bool scene_commands(const svgscene::Scene& scene, std::uint64_t id, bool spine, std::vector<RawSeg>* raw) {
  if (spine) {
    const svgscene::Node* group = scene.find(id);
    svgscene::BrushStrokeInfo info;
    if (!group || !svgscene::read_brush_attrs(*group, info)) return false;
    *raw = svgscene::tokenize_path_cmds(info.spine);
    return true;
  }
  const svgscene::Node* node = path_node(scene, id);
  if (!node) return false;
  *raw = svgscene::tokenize_path_cmds(node->attr("d"));
  return true;
}

// The anchors of `kept` that `grips` still has.
std::vector<std::int32_t> still_anchors(const std::vector<std::int32_t>& kept, const std::vector<PEGrip>& grips) {
  // Compares segment indices, not positions: index 3 survives if the new commands have an anchor
  // at 3, wherever that now lies. The order of `kept` is preserved.
  const std::vector<std::int32_t> anchors = anchors_of(grips);
  std::vector<std::int32_t> out;
  for (std::int32_t seg : kept)
    if (contains(anchors, seg)) out.push_back(seg);
  return out;
}

}  // namespace

bool PathEditSession::followScene(const svgscene::Scene& scene) {
  if (!pathEdit) return true;
  const bool spine = peSpineGroup != 0;
  const std::uint64_t edited = editedElement();
  std::vector<RawSeg> now;
  if (!scene_commands(scene, edited, spine, &now)) return false;
  // Unchanged (the session's own commits land here too): nothing to do.
  bool same = now == peRaw && same_matrix(svgscene::world_transform(scene.root, edited), peAbs);
  // A companion that is gone or no longer a path also makes `same` false, so the session is
  // entered again and leaves it out.
  for (const PECompanion& c : peCo) {
    std::vector<RawSeg> theirs;
    same = same && scene_commands(scene, c.node, false, &theirs) && theirs == c.raw &&
           same_matrix(svgscene::world_transform(scene.root, c.node), c.abs);
  }
  if (same) return true;
  // Entering selects just the first anchor and drops the companions, so both are set aside first.
  const std::vector<std::int32_t> selected = peSelected;
  const std::vector<PECompanion> companions = std::move(peCo);
  // Entered afresh: the spine is read again only from outside path edit.
  pathEdit = false;
  if (!(spine ? enterSpineEditGroup(scene, edited) : enterPathEditNode(scene, edited))) {
    // A failed entry puts back the flag and the companions, because exitPathEditReselect answers
    // nothing unless pathEdit is still on.
    pathEdit = true;
    peCo = companions;
    return false;
  }
  peSelected = still_anchors(selected, peGrips);
  for (const PECompanion& c : companions) {
    if (!peAddCompanionNode(scene, c.node)) continue;
    // A companion just added is at the back of peCo with an empty selection, so its former anchors
    // are filtered against its new grips.
    peCo.back().selected = still_anchors(c.selected, peCo.back().grips);
  }
  return true;
}

std::vector<std::uint64_t> PathEditSession::exitPathEditReselect(const svgscene::Scene& scene, bool reselect) {
  std::vector<std::uint64_t> selection;
  if (!pathEdit) return selection;
  std::vector<std::uint64_t> companions;
  // The ids are gathered before peCo is cleared below.
  for (const PECompanion& c : peCo) companions.push_back(c.node);
  pathEdit = false;
  // Must come before peSpineGroup is zeroed, or a stroke would be reselected as pathEditNode
  // instead of its group.
  const std::uint64_t edited = editedElement();
  peSpineGroup = 0;
  peSpineInfo = {};
  resetGesture();
  peGrips.clear();
  peLines.clear();
  peRaw.clear();
  peDraft.clear();
  peSelected.clear();
  peCo.clear();
  if (reselect) {
    // Ids are looked up again because a node may have been deleted during the session; one that is
    // gone is left out.
    if (scene.find(edited)) selection.push_back(edited);
    for (std::uint64_t id : companions) {
      if (scene.find(id) && std::find(selection.begin(), selection.end(), id) == selection.end()) {
        selection.push_back(id);
      }
    }
  }
  wexo_skiaproto_log("[SkiaProto][pathedit] exit");
  return selection;
}

void PathEditSession::rebuildPEGripsFrom(const std::vector<RawSeg>& raw) { pe_build_grips(raw, peGrips, peLines); }

// The edited path counts only while pathEdit is on. Companion anchors count too, so one anchor on
// each of two paths makes 2 and hides the handles.
std::size_t PathEditSession::peSelectedPointTotal() const {
  std::size_t n = pathEdit ? peSelected.size() : 0;
  for (const PECompanion& c : peCo) n += c.selected.size();
  return n;
}

// False means nothing was recorded: for empty data, for a spine in a preview, or with no node to
// write to.
bool PathEditSession::peSetEditedD(const std::string& d, svgscene::Transaction& tx) {
  if (d.empty()) return false;
  // A spine's drag shows in the grips only: stamping is for the commit.
  if (peSpineGroup) return !tx.preview && peRestampSpineD(d, tx);
  if (!pathEditNode) return false;
  return tx.set_attr(pathEditNode, "d", d);
}

bool PathEditSession::peAddCompanionNode(const svgscene::Scene& scene, std::uint64_t id) {
  // The edited path cannot be its own companion, and the loop below refuses duplicates, so a
  // node's anchors are not listed twice.
  if (id == 0 || (pathEdit && id == pathEditNode)) return false;
  for (const PECompanion& c : peCo) {
    if (c.node == id) return false;
  }
  const svgscene::Node* node = path_node(scene, id);
  if (!node) return false;
  PECompanion c;
  c.node = id;
  c.raw = svgscene::tokenize_path_cmds(node->attr("d"));
  c.draft = c.raw;
  c.abs = svgscene::world_transform(scene.root, id);
  c.inv = pe_inverse(c.abs);
  pe_build_grips(c.raw, c.grips, c.lines);
  peCo.push_back(std::move(c));
  return true;
}

// Trades places with the edited path: the former one takes the companion's slot, so the size and
// order of peCo stay the same. Both keep their selections, while drafts restart from the committed
// commands.
bool PathEditSession::pePromoteCompanionNode(std::uint64_t id) {
  if (!pathEdit) return false;
  for (PECompanion& c : peCo) {
    if (c.node != id) continue;
    // Filled by position, so it depends on the field order of PECompanion; peRaw appears twice,
    // for raw and for draft.
    PECompanion former{pathEditNode, peRaw, peRaw, peGrips, peLines, peAbs, peInv, peSelected};
    pathEditNode = c.node;
    peRaw = c.raw;
    peDraft = c.raw;
    peGrips = c.grips;
    peLines = c.lines;
    peAbs = c.abs;
    peInv = c.inv;
    peSelected = c.selected;
    c = std::move(former);
    return true;
  }
  return false;
}

// With Shift only this anchor is toggled. Without it, take anchor 2 here and one on a companion as
// selected: pressing 2 keeps both, pressing 5 leaves just 5.
void PathEditSession::peAnchorPressSelect(std::int32_t seg, bool shift) {
  if (shift) {
    const auto it = std::find(peSelected.begin(), peSelected.end(), seg);
    if (it != peSelected.end()) {
      peSelected.erase(it);
    } else {
      peSelected.push_back(seg);
    }
    return;
  }
  // A press inside a selection of several keeps it, to drag them together.
  if (peSelectedPointTotal() < 2 || !contains(peSelected, seg)) {
    peSelected.clear();
    for (PECompanion& c : peCo) c.selected.clear();
  }
  if (!contains(peSelected, seg)) peSelected.push_back(seg);
}

// With `exclusive` the other paths lose their selection even when no path matches `id` and the
// answer is false.
bool PathEditSession::peSelectAllAnchorsOfNode(std::uint64_t id, bool exclusive) {
  if (id == 0 || !pathEdit) return false;
  bool found = false;
  if (id == editedElement()) {
    peSelected = anchors_of(peGrips);
    found = true;
  } else if (exclusive) {
    peSelected.clear();
  }
  for (PECompanion& c : peCo) {
    if (c.node == id) {
      c.selected = anchors_of(c.grips);
      found = true;
    } else if (exclusive) {
      c.selected.clear();
    }
  }
  return found;
}

// Anchors are tested in world units, so paths with different transforms share one rectangle. Its
// edges count as inside, and x0 <= x1 and y0 <= y1 must hold or nothing matches.
void PathEditSession::peSelectAnchorsInWorldRect(const svgscene::Rect& r, bool additive) {
  const auto pick = [&r, additive](const std::vector<PEGrip>& grips, const Mat3& abs,
                                   std::vector<std::int32_t>& selected) {
    if (!additive) selected.clear();
    for (const PEGrip& g : grips) {
      if (g.ctrl) continue;
      const Point w = abs.apply({g.x, g.y});
      if (w.x >= r.x0 && w.x <= r.x1 && w.y >= r.y0 && w.y <= r.y1 && !contains(selected, g.seg)) {
        selected.push_back(g.seg);
      }
    }
  };
  if (pathEdit) pick(peGrips, peAbs, peSelected);
  for (PECompanion& c : peCo) pick(c.grips, c.abs, c.selected);
}

// The ordinal counts anchors only, without closes and left-out starts. In "M 0 0 L 10 0 Z M 5 5"
// the anchors are segments 0, 1 and 3, so segment 3 has ordinal 2.
std::int32_t PathEditSession::peAnchorOrdinalOfSeg(std::int32_t seg) const {
  const std::vector<std::int32_t> anchors = anchors_of(peGrips);
  const auto it = std::find(anchors.begin(), anchors.end(), seg);
  return it == anchors.end() ? -1 : static_cast<std::int32_t>(it - anchors.begin());
}

void PathEditSession::peSelectAnchorOrdinal(std::int32_t ordinal) {
  const std::vector<std::int32_t> anchors = anchors_of(peGrips);
  if (ordinal < 0 || !pathEdit || anchors.empty()) return;
  // An ordinal past the end lands on the last anchor: 7 on a path with three anchors selects the
  // third. Companion selections are not touched.
  peSelected = {anchors[std::min(static_cast<std::size_t>(ordinal), anchors.size() - 1)]};
}

bool PathEditSession::peGripHitAtView(const PEView& view, Point at, std::int32_t* seg, bool* ctrl,
                                      std::int32_t* num_out) const {
  if (!pathEdit) return false;
  // Hidden handles must not catch a press, so the test follows the same rule as the drawing.
  const bool handles = peHandlesVisible();
  const int i = nearest_grip(peGrips, view, peAbs, {at.x * view.backing, at.y * view.backing}, kGripPick,
                             [handles](const PEGrip& g) { return !g.ctrl || handles; });
  if (i < 0) return false;
  *seg = peGrips[static_cast<std::size_t>(i)].seg;
  *ctrl = peGrips[static_cast<std::size_t>(i)].ctrl;
  *num_out = peGrips[static_cast<std::size_t>(i)].num;
  return true;
}

bool PathEditSession::peCompanionAnchorHitAtView(const PEView& view, Point at, std::uint64_t* node,
                                                 std::int32_t* seg) const {
  const Point device{at.x * view.backing, at.y * view.backing};
  // One best distance runs over all the companions, so the nearest anchor of any of them wins, and
  // a later one wins a tie. Their handles are skipped, as they are not drawn either.
  double best = kGripPick * view.backing;
  bool found = false;
  for (const PECompanion& c : peCo) {
    for (const PEGrip& g : c.grips) {
      if (g.ctrl) continue;
      const Point p = to_device(view, c.abs, g.x, g.y);
      const double d = std::hypot(p.x - device.x, p.y - device.y);
      if (d <= best) {
        best = d;
        *node = c.node;
        *seg = g.seg;
        found = true;
      }
    }
  }
  return found;
}

std::int32_t PathEditSession::peNearestAnchorSeg(const PEView& view, Point world) const {
  // The camera already yields device pixels, so unlike a view point the mapped world point is not
  // multiplied by backing.
  const int i = nearest_grip(peGrips, view, peAbs, view.camera.apply(world), kNearestAnchor,
                             [](const PEGrip& g) { return !g.ctrl; });
  return i < 0 ? -1 : peGrips[static_cast<std::size_t>(i)].seg;
}

// The grip sits at the centre of the path's bounds in local coordinates. A spine is measured from
// peRaw, a path from its node in the scene; without a node or with an empty box there is no grip.
bool PathEditSession::peMoveGripLocal(const svgscene::Scene& scene, Point* local) const {
  if (!pathEdit) return false;
  svgscene::Rect box;
  if (peSpineGroup) {
    box = svgscene::path_bounds(svgscene::parse_path_data(pe_print_path_data(peRaw)));
  } else {
    const svgscene::Node* node = scene.find(pathEditNode);
    if (!node) return false;
    box = svgscene::path_bounds(svgscene::shape_path(*node));
  }
  if (box.empty()) return false;
  *local = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  return true;
}

bool PathEditSession::peMoveGripHitAtView(const svgscene::Scene& scene, const PEView& view, Point at) const {
  Point local;
  if (!peMoveGripLocal(scene, &local)) return false;
  const Point p = to_device(view, peAbs, local.x, local.y);
  return std::hypot(p.x - at.x * view.backing, p.y - at.y * view.backing) <= kMoveGripPick * view.backing;
}

void PathEditSession::peSeedAnchorDragSeg(std::int32_t seg, Point world) {
  if (!pathEdit) return;
  peDragging = true;
  peDragSeg = seg;
  peDragCtrl = false;
  peDragCtrlNum = 0;
  // Kept in local coordinates, because the drag offsets applied later are local as well.
  peDownLocal = peInv.apply(world);
  peDragDx = peDragDy = 0;
  peDraft = peRaw;
  peDownAlt = false;
  peDownAnchorSeg = seg;
  peDownPlainAnchor = false;
  // Replaces the edited path's selection only; companions keep theirs.
  peSelected = {seg};
}

// Both ends are snapped, not their difference: with step 10, from 13 to 27 becomes 10 to 30, an
// offset of 20 rather than 14.
Point PathEditSession::peMoveAllSnappedDeltaTo(Point world, bool shift, bool ctrl, double step, double origin) const {
  // Ctrl overrides the caller's grid, even when that one is off.
  Point s = peMoveAllStart, p = world;
  if (ctrl) {
    step = 10;
    origin = 0;
  }
  if (step > 0) {
    s = {snap_to(s.x, step, origin), snap_to(s.y, step, origin)};
    p = {snap_to(p.x, step, origin), snap_to(p.y, step, origin)};
  }
  // Runs after the snapping and keeps the length while turning the direction: (30, 10) is about 18
  // degrees, rounds to 0 and becomes about (31.6, 0), which may be off the grid.
  if (shift) {
    const double dx = p.x - s.x, dy = p.y - s.y;
    const double len = std::hypot(dx, dy);
    const double angle = std::round(std::atan2(dy, dx) / (M_PI / 4)) * (M_PI / 4);
    p = {s.x + len * std::cos(angle), s.y + len * std::sin(angle)};
  }
  return {p.x - s.x, p.y - s.y};
}

// Later marks cover earlier ones: marquee, spine, handle lines, grips, companion anchors, then the
// move grip on top.
void PathEditSession::drawPathEdit(cairo_t* cr, const svgscene::Scene& scene, const PEView& view,
                                   bool edgesHidden) const {
  if (!pathEdit) return;
  const double b = view.backing;
  cairo_save(cr);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1);
  if (peMarquee) {
    const Point a = view.camera.apply(peMarqStart), c = view.camera.apply(peMarqCur);
    const double dash[] = {3 * b, 2 * b};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_rectangle(cr, std::min(a.x, c.x), std::min(a.y, c.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y));
    cairo_stroke(cr);
    // The dash is switched off again so that the spine and handle lines come out solid.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  // The marquee is already drawn by now, so it shows even with edges hidden. This early return
  // needs its own restore to balance the save.
  if (edgesHidden) {
    cairo_restore(cr);
    return;
  }
  if (peSpineGroup) {
    // The spine itself: the scene shows the stamps, not the path edited.
    const double tol = std::fabs(view.camera.a) > 1e-6 ? 0.5 / std::fabs(view.camera.a) : 0.5;
    // During a drag the draft is drawn, because peSetEditedD leaves a spine's stamps alone in a
    // preview.
    const std::vector<RawSeg>& spine = peDragging || penConvert || xformPts ? peDraft : peRaw;
    // The tolerance is half a device pixel in world units, 0.125 at a camera scale of 4, with 0.5
    // as the fallback when the scale is near zero.
    for (const svgscene::Polyline& line : svgscene::flatten(svgscene::parse_path_data(pe_print_path_data(spine)), tol)) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        const Point p = to_device(view, peAbs, line[i].x, line[i].y);
        i == 0 ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
      }
    }
    cairo_stroke(cr);
  }
  const bool handles = peHandlesVisible();
  if (handles) {
    for (const PELine& l : peLines) {
      const Point p = to_device(view, peAbs, l.x0, l.y0), q = to_device(view, peAbs, l.x1, l.y1);
      cairo_move_to(cr, p.x, p.y);
      cairo_line_to(cr, q.x, q.y);
    }
    cairo_stroke(cr);
  }
  for (const PEGrip& g : peGrips) {
    if (g.ctrl && !handles) continue;
    mark(cr, to_device(view, peAbs, g.x, g.y), g.ctrl, !g.ctrl && contains(peSelected, g.seg), b);
  }
  for (const PECompanion& c : peCo) {
    for (const PEGrip& g : c.grips) {
      if (!g.ctrl) mark(cr, to_device(view, c.abs, g.x, g.y), false, contains(c.selected, g.seg), b);
    }
  }
  Point centre;
  if (peMoveGripLocal(scene, &centre)) mark(cr, to_device(view, peAbs, centre.x, centre.y), false, false, b);
  cairo_restore(cr);
}

}  // namespace skiabridge
