// Dragging in path edit: grid and 45 degree snapping, anchors moving with
// their handles, linked handles, the marquee, and the commits, each one
// undo step that undoes and redoes byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// Parses the body inside a bare svg root and keeps the scene. Both lookups dereference their
// result, so the named element must exist.
struct Doc {
  explicit Doc(const std::string& body)
      : scene(svgscene::parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>")) {}
  std::uint64_t id(const char* name) const { return svgscene::find_element_by_id(scene.root, name)->id; }
  std::string d(const char* name) const { return svgscene::find_element_by_id(scene.root, name)->attr("d"); }
  svgscene::Scene scene;
};

// The default view, handed to the commits that need one.
const PEView kView{};

// The drafts after dragging anchor `seg` of path "p" by a local offset.
std::string dragged(const char* d, std::int32_t seg, double dx, double dy, bool shift = false, bool cmd = false,
                    double step = 0, double origin = 0, svgscene::Point press = {0, 0}) {
  Doc doc(std::string("<path id='p' d='") + d + "'/>");
  PathEditSession s;
  EXPECT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  // The press has to come first: it selects the anchor and copies the path into the draft, which
  // the next call then moves.
  s.peSeedAnchorDragSeg(seg, press);
  // The fixed false is Alt. The result stays in the draft, so the expected strings keep the
  // source's command letters and are printed with spaces.
  s.applyPathEditDraftDx(dx, dy, shift, false, cmd, step, origin);
  return pe_print_path_data(s.peDraft);
}

}  // namespace

TEST(PathEditDrag, anchors_snap_and_carry_their_handles) {
  struct Case {
    const char* what;
    const char* d;
    std::int32_t seg;
    double dx, dy;
    bool shift, cmd;
    // A step of 0 means no grid; origin is a coordinate that one grid line passes through.
    double step, origin;
    svgscene::Point press;
    const char* expected;
  };
  // On the grid of 4 through 1 the press at 2.9 snaps to 1 and its target 2.9 + 7.3 = 10.2 snaps
  // to 9, so the anchor moves by 8: both ends are snapped, not the offset. In the relative path
  // the next command turns from 0 10 into -1 9, which keeps its end at (10, 10) after the anchor
  // went to (11, 1).
  const Case cases[] = {
      {"Ctrl: 13 units move by 10", "M 0 0 L 50 0", 0, 13, 0, false, true, 0, 0, {0, 0}, "M 10 0 L 50 0"},
      {"Ctrl: 16 units move by 20", "M 0 0 L 50 0", 0, 16, 0, false, true, 0, 0, {0, 0}, "M 20 0 L 50 0"},
      {"a grid of 4 through 1", "M 0 0 L 50 0", 0, 7.3, 0, false, false, 4, 1, {2.9, 0}, "M 8 0 L 50 0"},
      {"Shift turns the move level", "M 0 0 L 50 0", 1, 10, 4, true, false, 0, 0, {0, 0},
       nullptr},  // checked below
      {"both handles of a cubic anchor follow", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0", 1, 5, 5, false,
       false, 0, 0, {0, 0}, "M 0 0 C 0 10 15 15 15 5 C 15 -5 20 -10 20 0"},
      {"a closed subpath moves its start with its last anchor", "M 0 0 L 10 0 L 10 10 L 0 0 Z", 3, 2, 3, false,
       false, 0, 0, {0, 0}, "M 2 3 L 10 0 L 10 10 L 2 3 Z"},
      {"a relative command after the anchor stays put", "m 0 0 l 10 0 l 0 10", 1, 1, 1, false, false, 0, 0,
       {0, 0}, "m 0 0 l 11 1 l -1 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dragged(c.d, c.seg, c.dx, c.dy, c.shift, c.cmd, c.step, c.origin, c.press);
    if (c.expected) {
      EXPECT_EQ(out, c.expected);
    } else {
      // The length is irrational, so the numbers are read back and compared with a tolerance. The
      // move (10, 4) points about 22 degrees off level, nearest to 0, and keeps its length of
      // sqrt(116), about 10.77.
      const std::vector<RawSeg> raw = svgscene::tokenize_path_cmds(out);
      ASSERT_EQ(raw.size(), 2u);
      EXPECT_NEAR(raw[1].args[0], 50 + std::sqrt(116.0), 1e-9);
      EXPECT_NEAR(raw[1].args[1], 0, 1e-9);
    }
  }
}

// The handle at (10, 10) belongs to the anchor (20, 10). Moved up by 4 it lies at (-10, -4) from
// the anchor, so its mirror goes to (10, 4) from it, which is (30, 14). With Alt the mirror stays
// at (30, 10).
TEST(PathEditDrag, a_symmetric_handle_drags_its_mirror_unless_alt) {
  const char* d = "M 0 0 C 0 10 10 10 20 10 C 30 10 40 10 40 0";
  for (bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt" : "linked");
    Doc doc(std::string("<path id='p' d='") + d + "'/>");
    PathEditSession s;
    ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
    // These fields stand in for a press on the second control point of command 1; they must be set
    // before the draft is computed.
    s.peDragging = true;
    s.peDragCtrl = true;
    s.peDragSeg = 1;
    s.peDragCtrlNum = 2;
    s.peSymmetric = true;
    s.peDownLocal = {10, 10};
    s.applyPathEditDraftDx(0, -4, false, alt, false, 0, 0);
    // The link is decided while dragging, from the symmetric handles and the Alt key, and not at
    // the press.
    EXPECT_EQ(s.peLinked, !alt);
    EXPECT_EQ(pe_print_path_data(s.peDraft), alt ? "M 0 0 C 0 10 10 6 20 10 C 30 10 40 10 40 0"
                                                  : "M 0 0 C 0 10 10 6 20 10 C 30 14 40 10 40 0");
  }
}

// Takes one session through a preview, a commit, an empty drag and a move of the whole path, so
// each part also shows that the one before left the session usable.
TEST(PathEditDrag, commits_are_one_step_each_way) {
  Doc doc("<path id='p' d='M 0 0 L 10 0 L 20 0'/><path id='q' d='M 0 50 L 10 50'/>");
  const std::string before = doc.scene.to_xml();
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  ASSERT_TRUE(s.peAddCompanionNode(doc.scene, doc.id("q")));
  s.peSeedAnchorDragSeg(1, {10, 0});
  // The companion's anchor at (10, 50) takes the same offset as the pressed one.
  s.peCo[0].selected = {1};
  s.applyPathEditDraftDx(0, 5, false, false, false, 0, 0);

  // A preview is rolled back without a trace.
  svgscene::Transaction preview = doc.scene.begin("pathedit-preview", true);
  // The preview writes the draft into an open transaction, in the spaced form; the commit below
  // writes the compact form.
  s.pePreviewInto(preview);
  EXPECT_EQ(doc.d("p"), "M 0 0 L 10 5 L 20 0");
  preview.rollback();
  EXPECT_EQ(doc.scene.to_xml(), before);

  // Counted after the rollback, so a step left by the preview would not hide in the commit's
  // count.
  const std::size_t steps = doc.scene.history.size();
  ASSERT_TRUE(s.commitPathEdit(doc.scene, kView, {}));
  ASSERT_EQ(doc.scene.history.size(), steps + 1);
  EXPECT_EQ(doc.scene.history.back().label, "Move path point");
  const std::string after = doc.scene.to_xml();
  EXPECT_EQ(svgscene::find_element_by_id(doc.scene.root, "q")->attr("d"), "M0,50L10,55");
  // The grips are rebuilt by the commit. Stale ones would leave the anchor's grip at y = 0, where
  // the drag began.
  EXPECT_EQ(s.peGrips[1].y, 5);
  doc.scene.undo();
  EXPECT_EQ(doc.scene.to_xml(), before);
  doc.scene.redo();
  EXPECT_EQ(doc.scene.to_xml(), after);

  // A drag that ends where it began commits nothing.
  s.peSeedAnchorDragSeg(0, {0, 0});
  s.applyPathEditDraftDx(0, 0, false, false, false, 0, 0);
  // False tells the caller that there was no change, and the history must not grow by an empty
  // step.
  EXPECT_FALSE(s.commitPathEdit(doc.scene, kView, {}));
  EXPECT_EQ(doc.scene.history.size(), steps + 1);

  // The move grip moves the whole path, "Move path".
  s.peMoveAllStart = {5, 5};
  // The offset is passed in directly and added to each anchor, so (10, 5) from the earlier commit
  // becomes (13, 3).
  ASSERT_TRUE(s.peCommitMoveAll(doc.scene, {3, -2}, {}));
  EXPECT_EQ(doc.scene.history.back().label, "Move path");
  EXPECT_EQ(doc.d("p"), "M3,-2L13,3L23,-2");
  EXPECT_FALSE(s.peCommitMoveAll(doc.scene, {0, 0}, {}));
}

// The handle is dragged up by 14 towards its anchor at (20, 0). From (20, 20) it ends 6 units away
// and retracts; from (20, 40) it ends 26 units away and is merely reshaped. When the first handle
// already lies on the start, as in the second case, no handle is left and the segment becomes a
// line.
TEST(PathEditDrag, a_handle_dropped_on_its_anchor_retracts) {
  struct Case {
    const char* what;
    const char* d;
    double dy;
    const char* label;
  };
  const Case cases[] = {
      {"one handle left", "M 0 0 C 0 20 20 20 20 0", -14, "Retract handle"},
      {"the other already on its anchor", "M 0 0 C 0 0 20 20 20 0", -14, "Retract handle (collapse to line)"},
      {"still away", "M 0 0 C 0 20 20 40 20 0", -14, "Reshape path handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc doc(std::string("<path id='p' d='") + c.d + "'/>");
    PathEditSession s;
    ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
    s.peDragging = s.peDragCtrl = true;
    s.peDragSeg = 1;
    s.peDragCtrlNum = 2;
    // In the third case the press is not on the handle, which lies at (20, 40). The offset is
    // added to the handle's own place: 40 - 14 = 26.
    s.peDownLocal = {20, 20};
    s.applyPathEditDraftDx(0, c.dy, false, false, false, 0, 0);
    ASSERT_TRUE(s.commitPathEdit(doc.scene, kView, {}));
    EXPECT_EQ(doc.scene.history.back().label, c.label);
  }
}

TEST(PathEditDrag, the_marquee_adds_to_what_was_selected_at_its_start) {
  Doc doc("<path id='p' d='M 0 0 L 10 0 L 20 0 L 30 0'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  s.peMarquee = true;
  // The selection held when the marquee began; each update adds to this and not to the result of
  // the update before.
  s.peMarqBase = {0};
  s.peMarqStart = {25, -5};
  // The current corner lies left of the start, so the box has to be put in order first: x from 15
  // to 25, which holds the anchor at 20.
  s.peMarqCur = {15, 5};
  s.updatePathEditMarquee();
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0, 2}));
  s.peMarqCur = {5, 5};
  s.updatePathEditMarquee();
  // Now the box reaches from 5 to 25 and takes in the anchors at 10 and 20, while anchor 0 stays
  // from the base though it lies outside.
  EXPECT_EQ(s.peSelected, (std::vector<std::int32_t>{0, 1, 2}));
}

}  // namespace skiabridge
