// The path edit session: grips of a path's commands, entering and leaving,
// anchor selection, companions, the grip hit tests and the whole-path
// drag's snapped offset.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// Parses the body inside a bare svg root and returns the scene by value, so each test owns its
// own.
svgscene::Scene scene_of(const std::string& body) {
  return svgscene::Scene(svgscene::parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"));
}

// Answers 0 when no element has that id.
std::uint64_t id_of(const svgscene::Scene& scene, const char* id) {
  const svgscene::Node* n = svgscene::find_element_by_id(scene.root, id);
  return n ? n->id : 0;
}

// The command index of each anchor grip, in grip order, with the control points left out.
std::vector<std::int32_t> anchor_segs(const PathEditSession& s) {
  std::vector<std::int32_t> out;
  for (const PEGrip& g : s.peGrips) {
    if (!g.ctrl) out.push_back(g.seg);
  }
  return out;
}

// Identity camera at backing 1: view points are world units.
const PEView kView{};

}  // namespace

// Checks which commands get an anchor grip, then the exact grips and handle lines of one cubic,
// then how relative commands become absolute.
TEST(PathEditGrips, closed_subpaths_show_their_start_once_and_cubics_get_handles) {
  struct Case {
    const char* d;
    std::vector<std::int32_t> anchors;
  };
  // When the command before Z lands on the subpath's start, the two share a place and the start's
  // grip is dropped: L 0 0 Z gives 1, 2, 3 without 0. In the third path this applies to the second
  // subpath alone, so 0 stays and 2 goes. With h -10 the path ends at (0, 10), not on the start,
  // so 0 stays. The Z itself gets no grip in these paths.
  const Case cases[] = {
      {"M 0 0 L 10 0 L 10 10 L 0 0 Z", {1, 2, 3}},
      {"M 0 0 L 10 0 L 10 10 Z", {0, 1, 2}},
      {"M 0 0 L 10 0 M 20 20 L 30 30 L 20 20 Z", {0, 1, 3, 4}},
      {"m 5 5 l 10 0 l 0 10 l -10 -10 z", {1, 2, 3}},
      {"M 0 0 H 10 V 10 h -10 Z", {0, 1, 2, 3}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    PathEditSession s;
    s.rebuildPEGripsFrom(svgscene::tokenize_path_cmds(c.d));
    EXPECT_EQ(anchor_segs(s), c.anchors);
  }

  PathEditSession s;
  s.rebuildPEGripsFrom(svgscene::tokenize_path_cmds("M 0 0 C 1 1 2 2 3 3"));
  ASSERT_EQ(s.peGrips.size(), 4u);
  // The order is part of the check: both anchors come first, then the cubic's two control points,
  // numbered 1 and 2; an anchor has number 0.
  const PEGrip expected[] = {{false, 0, 0, 0, 0}, {false, 1, 0, 3, 3}, {true, 1, 1, 1, 1}, {true, 1, 2, 2, 2}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.peGrips[i].ctrl, expected[i].ctrl) << i;
    EXPECT_EQ(s.peGrips[i].seg, expected[i].seg) << i;
    EXPECT_EQ(s.peGrips[i].num, expected[i].num) << i;
    EXPECT_DOUBLE_EQ(s.peGrips[i].x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(s.peGrips[i].y, expected[i].y) << i;
  }
  // One line runs from the start anchor to the first control point, the other from the second
  // control point to the end anchor.
  ASSERT_EQ(s.peLines.size(), 2u);
  EXPECT_DOUBLE_EQ(s.peLines[0].x0, 0);
  EXPECT_DOUBLE_EQ(s.peLines[0].x1, 1);
  EXPECT_DOUBLE_EQ(s.peLines[1].x0, 2);
  EXPECT_DOUBLE_EQ(s.peLines[1].x1, 3);

  // Relative cubics are made absolute from the current point.
  const std::vector<AbsSeg> abs = pe_abs_segs(svgscene::tokenize_path_cmds("M 10 10 c 1 2 3 4 5 6 s 1 1 2 2"));
  ASSERT_EQ(abs.size(), 3u);
  // The offsets count from the current point (10, 10): 10 + 1 = 11, 10 + 4 = 14 and 10 + 5 = 15.
  // The s command then starts at (15, 16), so its control point has x = 16 and its end y = 18.
  EXPECT_DOUBLE_EQ(abs[1].c1x, 11);
  EXPECT_DOUBLE_EQ(abs[1].c2y, 14);
  EXPECT_DOUBLE_EQ(abs[1].x, 15);
  EXPECT_DOUBLE_EQ(abs[2].c2x, 16);
  // An s command carries no first control point of its own, so the field stays 0 and is not filled
  // with the mirrored handle.
  EXPECT_DOUBLE_EQ(abs[2].c1x, 0);
  EXPECT_DOUBLE_EQ(abs[2].y, 18);
}

TEST(PathEditGrips, printing_keeps_letters_and_writes_arc_flags_as_bits) {
  EXPECT_EQ(pe_print_path_data(svgscene::tokenize_path_cmds("M10,20L30 40z")), "M 10 20 L 30 40 z");
  EXPECT_EQ(pe_print_path_data(svgscene::tokenize_path_cmds("m 0.5 -1 a 5 5 0 1 0 10 0")), "m 0.5 -1 a 5 5 0 1 0 10 0");
  // A flag has to print as 0 or 1. Any value but zero counts as set, so 0.5 comes out as 1.
  std::vector<RawSeg> arc = {{'A', {5, 5, 30, 0.5, 0, 1.25, 2}}};
  EXPECT_EQ(pe_print_path_data(arc), "A 5 5 30 1 0 1.25 2");
  EXPECT_EQ(pe_print_path_data({}), "");
}

// Goes through entering a path, refusing what cannot be edited, adding a companion and leaving,
// then does the same with a path that has no commands.
TEST(PathEditSession, entering_selects_the_first_anchor_and_leaving_reselects) {
  svgscene::Scene scene = scene_of(
      "<g transform='translate(100 0)'><path id='p' d='M 0 0 L 10 0 L 10 10'/></g>"
      "<path id='q' d='M 50 50 L 60 60'/><path id='empty' d=''/><rect id='r' width='4' height='4'/>");
  PathEditSession s;
  // A rect has no path data; the refusal must not leave a session half open.
  EXPECT_FALSE(s.enterPathEditNode(scene, id_of(scene, "r")));
  EXPECT_FALSE(s.active());
  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "p")));
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0}));
  // peAbs maps the path's own coordinates to the world and peInv maps back, so the group's shift
  // of 100 appears in the second with its sign turned.
  EXPECT_DOUBLE_EQ(s.peAbs.e, 100);
  EXPECT_DOUBLE_EQ(s.peInv.e, -100);
  ASSERT_TRUE(s.peAddCompanionNode(scene, id_of(scene, "q")));
  // Refused in turn: a companion that is there already, the edited path itself and an element that
  // is not a path.
  EXPECT_FALSE(s.peAddCompanionNode(scene, id_of(scene, "q")));
  EXPECT_FALSE(s.peAddCompanionNode(scene, id_of(scene, "p")));
  EXPECT_FALSE(s.peAddCompanionNode(scene, id_of(scene, "r")));
  // Leaving returns what should be selected as objects, the edited path ahead of its companion.
  EXPECT_EQ(s.exitPathEditReselect(scene, true),
            (std::vector<std::uint64_t>{id_of(scene, "p"), id_of(scene, "q")}));
  EXPECT_FALSE(s.active());
  EXPECT_TRUE(s.peCo.empty());
  // Leaving twice is harmless: there is no session, so nothing is returned to reselect.
  EXPECT_TRUE(s.exitPathEditReselect(scene, true).empty());

  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "empty")));
  // An empty path may be entered, but it has no first anchor to select.
  EXPECT_TRUE(s.peSelected.empty());
  EXPECT_TRUE(s.exitPathEditReselect(scene, false).empty());
}

// One session is carried through all the steps, so each expectation builds on the selection that
// the step before left.
TEST(PathEditSession, presses_marquees_and_ordinals_choose_anchors) {
  svgscene::Scene scene = scene_of(
      "<path id='p' d='M 0 0 L 10 0 L 20 0 L 30 0'/><path id='q' transform='translate(0 100)' d='M 0 0 L 10 0'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "p")));
  ASSERT_TRUE(s.peAddCompanionNode(scene, id_of(scene, "q")));

  // Entering selected anchor 0. With true a press toggles, so 2 is added here and 0 is taken out
  // by the next press.
  s.peAnchorPressSelect(2, true);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0, 2}));
  s.peAnchorPressSelect(0, true);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{2}));
  s.peAnchorPressSelect(1, true);
  s.peAnchorPressSelect(3, true);
  // A plain press inside a selection of three keeps it; outside, it narrows.
  s.peAnchorPressSelect(1, false);
  // The list keeps the order in which the anchors were pressed; it is not sorted.
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{2, 1, 3}));
  s.peAnchorPressSelect(0, false);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0}));

  // Anchors on the marquee's edge count; control points never do.
  s.peSelectAnchorsInWorldRect({10, -1, 20, 1}, false);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{1, 2}));
  // The rectangle is in the world, where the companion's first anchor lies at (0, 100). With true
  // the earlier anchors 1 and 2 are kept.
  s.peSelectAnchorsInWorldRect({-1, 99, 5, 101}, true);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(s.peCo[0].selected, (std::vector<std::int32_t>{0}));
  // Counts both paths: two anchors of the edited one and one of its companion. With more than one
  // selected the handles are hidden.
  EXPECT_EQ(s.peSelectedPointTotal(), 3u);
  EXPECT_FALSE(s.peHandlesVisible());

  // Works by node id, whether that path is the edited one or a companion, and drops the edited
  // path's selection. An id outside the session is refused below.
  EXPECT_TRUE(s.peSelectAllAnchorsOfNode(id_of(scene, "q"), true));
  EXPECT_TRUE(s.peSelected.empty());
  EXPECT_EQ(s.peCo[0].selected, (std::vector<std::int32_t>{0, 1}));
  EXPECT_FALSE(s.peSelectAllAnchorsOfNode(12345, false));

  // The ordinal counts anchors, not commands; the two agree here because each command of this path
  // has one anchor. An unknown command gives -1.
  EXPECT_EQ(s.peAnchorOrdinalOfSeg(3), 3);
  EXPECT_EQ(s.peAnchorOrdinalOfSeg(9), -1);
  // An ordinal past the end is brought back to the last anchor, 3.
  s.peSelectAnchorOrdinal(99);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{3}));

  // Promoting swaps the two paths in place.
  const std::uint64_t p = id_of(scene, "p"), q = id_of(scene, "q");
  // Each path takes its selection along: {3} goes into the companion entry and {0, 1} becomes the
  // main selection. The matrix changes too, hence the shift of 100 on y.
  ASSERT_TRUE(s.pePromoteCompanionNode(q));
  EXPECT_EQ(s.pathEditNode, q);
  ASSERT_EQ(s.peCo.size(), 1u);
  EXPECT_EQ(s.peCo[0].node, p);
  EXPECT_EQ(s.peCo[0].selected, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0, 1}));
  EXPECT_DOUBLE_EQ(s.peAbs.f, 100);
  // By now q is the edited path and no longer a companion, so there is nothing to promote.
  EXPECT_FALSE(s.pePromoteCompanionNode(q));
}

// The anchors lie at (0, 0), (40, 0) and (80, 0), the control points at (0, 20) and (40, 20).
// Entering selects anchor 0 alone, which is what makes the control points reachable at first.
TEST(PathEditSession, grip_hits_take_the_nearest_and_handles_only_for_one_anchor) {
  svgscene::Scene scene = scene_of("<path id='p' d='M 0 0 C 0 20 40 20 40 0 L 80 0'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "p")));
  std::int32_t seg = -1, num = -1;
  bool ctrl = false;
  struct Case {
    const char* what;
    svgscene::Point at;
    bool hit;
    std::int32_t seg;
    bool ctrl;
    std::int32_t num;
  };
  // The reach is 12 view points and the limit itself counts. At (0, 19) the control point is 1
  // away and the anchor 19, so the control point is taken.
  const Case cases[] = {
      {"an anchor", {1, 1}, true, 0, false, 0},
      {"a control point", {0, 19}, true, 1, true, 1},
      {"12 points off still hits", {80, 12}, true, 2, false, 0},
      {"13 points off misses", {80, 13}, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(s.peGripHitAtView(kView, c.at, &seg, &ctrl, &num), c.hit);
    // After a miss the out values are left unchecked.
    if (!c.hit) continue;
    EXPECT_EQ(seg, c.seg);
    EXPECT_EQ(ctrl, c.ctrl);
    EXPECT_EQ(num, c.num);
  }
  // Halfway between two anchors the later one in grip order wins.
  svgscene::Scene twin = scene_of("<path id='p' d='M 0 0 L 10 0'/>");
  PathEditSession t;
  ASSERT_TRUE(t.enterPathEditNode(twin, id_of(twin, "p")));
  // Both anchors are 5 points away, within reach, so the tie is settled by order alone.
  ASSERT_TRUE(t.peGripHitAtView(kView, {5, 0}, &seg, &ctrl, &num));
  EXPECT_EQ(seg, 1);

  // With two anchors selected the control points are out of reach.
  s.peAnchorPressSelect(2, true);
  // The nearest anchor is 19 points off, beyond the reach of 12, so the same press that hit before
  // now finds nothing.
  EXPECT_FALSE(s.peGripHitAtView(kView, {0, 19}, &seg, &ctrl, &num));

  // Device pixels: at backing 2 the tolerance doubles in the camera's units.
  const PEView retina{{2, 0, 0, 2, 0, 0}, 2};
  // The point (80, 12) becomes (160, 24) in device pixels and the anchor (160, 0). The distance is
  // 24, just inside 12 x 2; a reach that ignored the backing scale would miss.
  EXPECT_TRUE(s.peGripHitAtView(retina, {80, 12}, &seg, &ctrl, &num));
  // This search has a shorter reach than the grips: 9 points hit and 11 miss.
  EXPECT_EQ(s.peNearestAnchorSeg(kView, {40, 9}), 1);
  EXPECT_EQ(s.peNearestAnchorSeg(kView, {40, 11}), -1);

  svgscene::Point centre;
  ASSERT_TRUE(s.peMoveGripLocal(scene, &centre));
  // The move grip sits at the middle of the path's extent, halfway between 0 and 80. It is hit at
  // 7 points from there and missed at 8.
  EXPECT_DOUBLE_EQ(centre.x, 40);
  EXPECT_TRUE(s.peMoveGripHitAtView(scene, kView, {centre.x + 7, centre.y}));
  EXPECT_FALSE(s.peMoveGripHitAtView(scene, kView, {centre.x + 8, centre.y}));
}

// The offset depends on the start and the arguments alone, so no path is entered.
TEST(PathEditSession, whole_path_drag_snaps_to_the_grid_and_to_45_degrees) {
  PathEditSession s;
  struct Case {
    const char* what;
    svgscene::Point start, to;
    bool shift, ctrl;
    double step, origin;
    svgscene::Point delta;
  };
  // Both ends snap before they are subtracted. With Ctrl, (3, 4) goes to (0, 0) and (24, 9) to
  // (20, 10). On the grid of 8 from 2, x = 3 goes to 2 and 20 goes to 18, a move of 16. Shift
  // turns the move to the nearest multiple of 45 degrees and keeps its length.
  const Case cases[] = {
      {"Ctrl: a 10-unit grid", {3, 4}, {24, 9}, false, true, 0, 0, {20, 10}},
      {"the grid at step 8 from 2", {3, 3}, {20, 3}, false, false, 8, 2, {16, 0}},
      {"no grid", {3, 3}, {20.5, 3}, false, false, 0, 0, {17.5, 0}},
      {"Shift: level", {0, 0}, {10, 4}, true, false, 0, 0, {std::hypot(10, 4), 0}},
      {"Shift: diagonal", {0, 0}, {10, 9}, true, false, 0, 0,
       {std::hypot(10, 9) / std::sqrt(2.0), std::hypot(10, 9) / std::sqrt(2.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.peMoveAllStart = c.start;
    const svgscene::Point d = s.peMoveAllSnappedDeltaTo(c.to, c.shift, c.ctrl, c.step, c.origin);
    EXPECT_NEAR(d.x, c.delta.x, 1e-9);
    EXPECT_NEAR(d.y, c.delta.y, 1e-9);
  }
}

TEST(PathEditSession, seeding_an_anchor_drag_selects_it_alone) {
  svgscene::Scene scene = scene_of("<path id='p' transform='scale(2)' d='M 0 0 L 10 0 L 20 0'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "p")));
  // Leaves two anchors selected, 0 and 2, so that the seed below has something to replace.
  s.peAnchorPressSelect(2, true);
  s.peSeedAnchorDragSeg(1, {20, 4});
  EXPECT_TRUE(s.peDragging);
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{1}));
  // The press is given in the world and stored in the path's own units: (20, 4) under a scale of 2
  // is (10, 2).
  EXPECT_DOUBLE_EQ(s.peDownLocal.x, 10);
  EXPECT_DOUBLE_EQ(s.peDownLocal.y, 2);
  // The draft starts as a copy of the path's commands, so a drag without movement leaves them
  // equal.
  EXPECT_EQ(s.peDraft, s.peRaw);
}

TEST(PathEditSession, the_chrome_draws_selected_anchors_filled) {
  svgscene::Scene scene = scene_of("<path id='p' d='M 10 10 L 40 10'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(scene, id_of(scene, "p")));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 30);
  cairo_t* cr = cairo_create(surface);
  s.drawPathEdit(cr, scene, kView, false);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(surface);
  const auto pixel = [surface](int x, int y) {
    // The stride counts bytes and may exceed the row's width, so the row is found in bytes and
    // then 4 bytes are stepped for each pixel.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // ARGB32 stores a pixel as one 32-bit word in native byte order with alpha on top, so the
    // constants below read as alpha, red, green, blue on either kind of machine.
    return *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
  };
  EXPECT_EQ(pixel(10, 10), 0xFF4F80FFu);  // the selected first anchor: blue
  EXPECT_EQ(pixel(40, 10), 0xFFFFFFFFu);  // the other: white inside
  EXPECT_EQ(pixel(25, 10), 0xFFFFFFFFu);  // the move grip at the centre
  // Away from the line and its grips the surface must stay fully transparent.
  EXPECT_EQ(pixel(30, 20), 0u);
  // Destroyed last, because the pixel lambda reads the surface's memory.
  cairo_surface_destroy(surface);
}

}  // namespace skiabridge
