// The Scale, Rotate, Shear and Reflect tools on the selected anchors of a
// path edit: every path's commands are taken in absolute form at the press,
// each drag update maps the selected anchors and their handles anew from
// there, and the release writes the touched paths as one undo step.

#include <algorithm>
#include <cctype>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Point;

// The cast to unsigned char matters because toupper is undefined for a negative char other than
// EOF.
char xf_upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
// Guards the writes to args[0] through args[5]: a C with fewer than six numbers is not treated as
// a curve with handles.
bool xf_cubic6(const RawSeg& s) { return xf_upper(s.cmd) == 'C' && s.args.size() >= 6; }

// Writes plain numbers without looking at the letter's case, so the command has to be in absolute
// form already.
void xf_set_end(RawSeg& s, Point p) { set_path_command_end(s, p.x, p.y); }

bool xf_selected(const std::vector<std::int32_t>& selected, std::int32_t seg) {
  return std::find(selected.begin(), selected.end(), seg) != selected.end();
}

// Grips are stored in path coordinates, so each anchor goes through the path's own matrix before
// it joins the box; control grips are left out.
void xf_add_anchors(svgscene::Rect& box, const std::vector<PEGrip>& grips, const std::vector<std::int32_t>& selected,
                    const Mat3& abs) {
  for (const PEGrip& g : grips) {
    if (!g.ctrl && xf_selected(selected, g.seg)) box.add(abs.apply({g.x, g.y}));
  }
}

// Any kind other than the first three, not just shear, gets the last label.
std::string xf_label(const std::string& kind) {
  if (kind == "scale") return "Scale points";
  if (kind == "rotate") return "Rotate points";
  if (kind == "reflect") return "Reflect points";
  return "Shear points";
}

}  // namespace

// The result has exactly one command per input command, because selections and grips refer to
// anchors by that index. Normalised data is used when its command count matches the input;
// otherwise each command is converted on its own.
std::vector<RawSeg> pe_absolute_form(const std::vector<RawSeg>& raw) {
  if (raw.empty()) return {};
  std::vector<RawSeg> normal = svgscene::tokenize_path_cmds(svgscene::normalize_path_data(pe_print_path_data(raw)));
  if (normal.size() == raw.size()) return normal;
  // Normalising merged or dropped commands: convert each in place instead,
  // so every segment index still names the same anchor.
  const std::vector<AbsSeg> abs = pe_abs_segs(raw);
  // Starting from a copy lets the default case change the letter alone and keep the arguments.
  std::vector<RawSeg> out = raw;
  double cx = 0, cy = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const RawSeg& s = raw[i];
    RawSeg& o = out[i];
    const char c = xf_upper(s.cmd);
    const bool rel = std::islower(static_cast<unsigned char>(s.cmd)) != 0;
    const auto num = [&](std::size_t k) { return k < s.args.size() ? s.args[k] : 0.0; };
    const double ox = rel ? cx : 0, oy = rel ? cy : 0;
    switch (c) {
      case 'H':
      // H and V hold a single coordinate, so they become L with both; otherwise a rotation or
      // shear could not move the anchor off its axis.
      case 'V':
        o.cmd = 'L';
        o.args = {abs[i].x, abs[i].y};
        break;
      case 'M':
      case 'L':
      case 'T':
        o.cmd = c;
        o.args = {abs[i].x, abs[i].y};
        break;
      case 'C':
        o.cmd = 'C';
        o.args = {abs[i].c1x, abs[i].c1y, abs[i].c2x, abs[i].c2y, abs[i].x, abs[i].y};
        break;
      case 'S':
        o.cmd = 'S';
        o.args = {abs[i].c2x, abs[i].c2y, abs[i].x, abs[i].y};
        break;
      case 'Q':
        o.cmd = 'Q';
        // The control point is read from the raw arguments, so a relative one needs the previous
        // end point added: after an end at (10, 0), q 5 5 10 0 gets its control at (15, 5).
        o.args = {num(0) + ox, num(1) + oy, abs[i].x, abs[i].y};
        break;
      case 'A':
        o.cmd = 'A';
        // Radii, rotation and flags read the same in relative and absolute form, so only the end
        // point is replaced.
        o.args = {num(0), num(1), num(2), num(3), num(4), abs[i].x, abs[i].y};
        break;
      default:
        o.cmd = c == 'Z' ? 'Z' : s.cmd;
        break;
    }
    cx = abs[i].x;
    cy = abs[i].y;
  }
  return out;
}

// Expects base in absolute form. Positions are read from base and written to a copy, so a point
// reached twice, say a start and end anchor that coincide and are both selected, is still mapped
// only once. An anchor takes along its incoming handle, stored in its own cubic, and its outgoing
// one, stored in the cubic after it.
std::vector<RawSeg> pe_transform_selected(const std::vector<RawSeg>& base, const std::vector<std::int32_t>& selected,
                                          const Mat3& local) {
  std::vector<RawSeg> out = base;
  if (base.empty() || selected.empty()) return out;
  const std::vector<AbsSeg> abs = pe_abs_segs(base);
  const auto size = static_cast<std::int32_t>(base.size());
  for (const std::int32_t i : selected) {
    if (i < 0 || i >= size || xf_upper(base[i].cmd) == 'Z') continue;
    const auto si = static_cast<std::size_t>(i);
    // A move-to begins another subpath, so the anchor before it has no outgoing handle there.
    std::int32_t next = i + 1 < size && xf_upper(base[si + 1].cmd) != 'M' ? i + 1 : -1;
    std::int32_t start = -1;
    if (next >= 0 && xf_upper(base[static_cast<std::size_t>(next)].cmd) == 'Z') {
      // When the path returns to its start before closing, the last anchor and the move-to are one
      // visible point. In M 0 0, C to 10 0, C to 0 0, Z, selecting index 2 gives start 0 and next
      // 1, so the move-to and the first curve's leading handle move too. Without such a match,
      // next becomes -1.
      start = subpath_start_before_close(base, i);
      next = start >= 0 && start + 1 < size ? start + 1 : -1;
    }
    xf_set_end(out[si], local.apply({abs[si].x, abs[si].y}));
    if (xf_cubic6(out[si])) {
      const Point c2 = local.apply({abs[si].c2x, abs[si].c2y});
      out[si].args[2] = c2.x;
      out[si].args[3] = c2.y;
    }
    if (next >= 0 && next != i) {
      const auto n = static_cast<std::size_t>(next);
      if (xf_cubic6(out[n])) {
        const Point c1 = local.apply({abs[n].c1x, abs[n].c1y});
        out[n].args[0] = c1.x;
        out[n].args[1] = c1.y;
      }
    }
    if (start >= 0 && start != i) {
      const auto s = static_cast<std::size_t>(start);
      xf_set_end(out[s], local.apply({abs[s].x, abs[s].y}));
    }
  }
  return out;
}

// The box is in world space, which lets anchors of paths with different transforms share it. It
// stays as constructed when no path edit is active.
svgscene::Rect PathEditSession::peSelectedPointsWorldBBox() const {
  svgscene::Rect box;
  if (!pathEdit) return box;
  xf_add_anchors(box, peGrips, peSelected, peAbs);
  for (const PECompanion& c : peCo) xf_add_anchors(box, c.grips, c.selected, c.abs);
  return box;
}

// Has to run before the first preview, which does nothing until xformPts is set. xfCoBase runs
// parallel to peCo by index, so the companions must keep their order until commit or cancel.
void PathEditSession::beginXformPoints() {
  xformPts = true;
  xfPtsBase = pe_absolute_form(peRaw);
  xfCoBase.clear();
  for (const PECompanion& c : peCo) xfCoBase.push_back(pe_absolute_form(c.raw));
}

// world is the whole change since the press, not a step since the last call, because each call
// starts again from the stored bases.
void PathEditSession::applyXformPointsPreview(const Mat3& world, svgscene::Transaction& tx) {
  if (!pathEdit || !xformPts) return;
  if (!peSelected.empty() && !xfPtsBase.empty()) {
    // Read right to left: path to world, the change, then back to path. With a path scaled by 2
    // and a world shift of 10, x = 3 goes to 6, 16 and then 8.
    peDraft = pe_transform_selected(xfPtsBase, peSelected, peInv * world * peAbs);
    peSetEditedD(pe_print_path_data(peDraft), tx);
    // Grips follow the draft, so the selection's world box follows the drag as well.
    rebuildPEGripsFrom(peDraft);
  }
  for (std::size_t i = 0; i < peCo.size() && i < xfCoBase.size(); ++i) {
    PECompanion& c = peCo[i];
    if (c.selected.empty() || xfCoBase[i].empty()) continue;
    c.draft = pe_transform_selected(xfCoBase[i], c.selected, c.inv * world * c.abs);
    tx.set_attr(c.node, "d", pe_print_path_data(c.draft));
    pe_build_grips(c.draft, c.grips, c.lines);
  }
}

// Recomputes from the bases with the final matrix instead of reusing the drafts. All paths share
// one transaction, and peRaw changes only after the commit.
bool PathEditSession::commitXformPoints(svgscene::Scene& scene, const Mat3& world, const std::string& kind,
                                        const std::vector<std::uint64_t>& selectionAfter) {
  if (!pathEdit || !xformPts) {
    cancelXformPointsPreview();
    return false;
  }
  const std::string label = xf_label(kind);
  svgscene::Transaction tx = scene.begin(label);
  std::string d;
  if (!peSelected.empty() && !xfPtsBase.empty()) {
    d = svgscene::normalize_path_data(
        pe_print_path_data(pe_transform_selected(xfPtsBase, peSelected, peInv * world * peAbs)));
    // Clearing d on a failed write makes an empty d mean that the main path was not changed.
    if (!d.empty() && !peSetEditedD(d, tx)) d.clear();
  }
  std::vector<std::pair<std::size_t, std::string>> written;
  for (std::size_t i = 0; i < peCo.size() && i < xfCoBase.size(); ++i) {
    const PECompanion& c = peCo[i];
    if (c.selected.empty() || xfCoBase[i].empty()) continue;
    std::string di = svgscene::normalize_path_data(
        pe_print_path_data(pe_transform_selected(xfCoBase[i], c.selected, c.inv * world * c.abs)));
    if (!di.empty() && tx.set_attr(c.node, "d", di)) written.emplace_back(i, std::move(di));
  }
  // The gesture ends here for both outcomes, so a later cancel returns at once.
  xformPts = false;
  xfPtsBase.clear();
  xfCoBase.clear();
  // Nothing was written: the transaction is rolled back and drafts and grips return to the raw
  // commands, dropping the preview.
  if (d.empty() && written.empty()) {
    tx.rollback();
    peDraft = peRaw;
    rebuildPEGripsFrom(peRaw);
    for (PECompanion& c : peCo) {
      c.draft = c.raw;
      pe_build_grips(c.raw, c.grips, c.lines);
    }
    return false;
  }
  tx.set_selection(selectionAfter);
  scene.commit(tx);
  if (!d.empty()) {
    peRaw = svgscene::tokenize_path_cmds(d);
    peDraft = peRaw;
  }
  rebuildPEGripsFrom(peRaw);
  for (const auto& [i, di] : written) {
    PECompanion& c = peCo[i];
    c.raw = svgscene::tokenize_path_cmds(di);
    c.draft = c.raw;
  }
  // Covers companions that were not written too, since their grips may still show a preview.
  for (PECompanion& c : peCo) pe_build_grips(c.raw, c.grips, c.lines);
  wexo_skiaproto_log("[SkiaProto][pathedit] " + label + " over " + std::to_string(peSelectedPointTotal()) +
                     " points / " + std::to_string(peCo.size() + 1) +
                     " objects (undo depth now " + std::to_string(scene.position) + ")");
  return true;
}

// Puts back session state only; attributes the preview wrote through its transaction are not
// touched here.
void PathEditSession::cancelXformPointsPreview() {
  if (!xformPts) return;
  xformPts = false;
  xfPtsBase.clear();
  xfCoBase.clear();
  if (!pathEdit) return;
  peDraft = peRaw;
  rebuildPEGripsFrom(peRaw);
  for (PECompanion& c : peCo) {
    c.draft = c.raw;
    pe_build_grips(c.raw, c.grips, c.lines);
  }
}

}  // namespace skiabridge
