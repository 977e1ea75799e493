// The path edit commands on small paths: each one undo step that undoes
// and redoes byte for byte, its label, and the anchors selected after it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// Wraps a body in a bare svg root and owns the scene parsed from it. Elements are looked up by
// their id attribute on each call, so an answer still holds after an undo, a redo or a deletion
// has changed the tree.
struct Doc {
  explicit Doc(const std::string& body)
      : scene(svgscene::parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>")) {}
  // The element must exist: the lookup's result is dereferenced without a null check, unlike in
  // d() below.
  std::uint64_t id(const char* name) const { return svgscene::find_element_by_id(scene.root, name)->id; }
  // Answers "(gone)" for a missing element, so a test can assert a deletion without dereferencing
  // null.
  std::string d(const char* name) const {
    const svgscene::Node* n = svgscene::find_element_by_id(scene.root, name);
    return n ? n->attr("d") : "(gone)";
  }
  svgscene::Scene scene;
};

using Command = std::function<bool(PathEditSession&, svgscene::Scene&)>;

}  // namespace

// Runs each case on a fresh document and session: select anchors, run the command, check the step,
// its label and the path, then compare the whole XML across one undo and one redo.
TEST(PathEditCommands, each_command_is_one_step_that_undoes_and_redoes_exactly) {
  struct Case {
    const char* what;
    const char* d;
    // Indices into the path's command list, written straight into peSelected. They are not
    // positions, and their order can matter.
    std::vector<std::int32_t> selected;
    Command run;
    const char* label;
    // Null where the exact text is not pinned; the path must still differ from d.
    const char* after;  // the edited path's data afterwards
    // Empty means the selection afterwards is not checked, not that nothing is selected.
    std::vector<std::int32_t> selectedAfter;
  };
  // In "move to a position" the selection is {2, 1}: anchor 2, listed first, goes to (25, 3) and
  // anchor 1 stays at (10, 0). Averaging on x gives (0 + 10) / 2 = 5 for both anchors and leaves
  // their y alone. The nudge carries both handles of the anchor: 5 becomes 6 before it and 15
  // becomes 16 after it.
  const Case cases[] = {
      {"round a square's corner by 10", "M 0 0 L 100 0 L 100 100 L 0 100 Z", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.filletSelectedCornersRadius(sc, 10, {}); },
       "Round corners", nullptr, {}},
      {"smooth the middle of an L", "M 0 0 L 10 0 L 10 10", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.smoothSelectedAnchors(sc, {}); }, "Smooth", nullptr, {}},
      {"a line becomes a cubic at its thirds", "M 0 0 L 30 0", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditSetSegType(sc, 0, {}); },
       "Toggle Path Segment Type", nullptr, {1}},
      {"clone splits the line before the anchor", "M 0 0 L 10 0", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditCloneSelectedNodes(sc, {}); },
       "Clone path node(s)", nullptr, {1}},
      {"move by a delta", "M 0 0 L 10 0 L 20 0", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditMoveSelectedPointsDx(sc, 0, 5, {}); },
       "Move path point(s)", "M0,0L10,5L20,0", {1}},
      {"move to a position", "M 0 0 L 10 0 L 20 0", {2, 1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditSetSelectedAnchorX(sc, 25, 3, {}); },
       "Move path point(s)", "M0,0L10,0L25,3", {2, 1}},
      {"average on x", "M 0 0 L 10 4", {0, 1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditAverageSelectedPoints(sc, "x", {}); },
       "Average path points", "M5,0L5,4", {0, 1}},
      {"open a closed subpath at its start", "M 0 0 L 10 0 L 10 10 Z", {0},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditOpenCloseSubpath(sc, {}); },
       "Toggle path open/close", nullptr, {0}},
      {"join the two ends of one subpath", "M 0 0 L 10 0 L 10 10", {0, 2},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.pathEditJoinSelectedAnchors(sc, {}); }, "Join Paths",
       nullptr, {}},
      {"delete the middle anchor", "M 0 0 L 10 0 L 20 0 L 30 0", {2},
       [](PathEditSession& s, svgscene::Scene& sc) {
         // The lambda reports success only if the command ran and the element survived; three of
         // the four anchors are left, so the path must not be removed.
         bool removed = false;
         return s.pathEditDeleteSelectedNodes(sc, {}, &removed) && !removed;
       },
       "Delete node", nullptr, {}},
      {"nudge right", "M 0 0 C 0 5 5 10 10 10 C 15 10 20 5 20 0", {1},
       [](PathEditSession& s, svgscene::Scene& sc) { return s.nudgeSelectedNodesDx(sc, 1, 0, {}); },
       "Move path point", "M0,0C0,5 6,10 11,10C16,10 20,5 20,0", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc doc(std::string("<path id='p' d='") + c.d + "'/>");
    PathEditSession s;
    ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
    // Replaces the selection that entering the path made.
    s.peSelected = c.selected;
    // Both snapshots come after the session was entered, so the XML and the step count differ
    // later by the command alone.
    const std::string before = doc.scene.to_xml();
    const std::size_t steps = doc.scene.history.size();
    ASSERT_TRUE(c.run(s, doc.scene));
    ASSERT_EQ(doc.scene.history.size(), steps + 1);
    EXPECT_EQ(doc.scene.history.back().label, c.label);
    if (c.after) EXPECT_EQ(doc.d("p"), c.after);
    EXPECT_NE(doc.d("p"), c.d);
    // The session's command list must match the attribute just written. The selection holds
    // indices into that list, so a stale list would make the next command edit the wrong segment.
    EXPECT_EQ(svgscene::tokenize_path_cmds(doc.d("p")), s.peRaw) << "the session reads what it wrote";
    if (!c.selectedAfter.empty()) EXPECT_EQ(s.peSelected, c.selectedAfter);
    const std::string after = doc.scene.to_xml();
    // The whole document is compared, not just the path's data, so a change left behind in another
    // attribute or element shows as well.
    doc.scene.undo();
    EXPECT_EQ(doc.scene.to_xml(), before);
    doc.scene.redo();
    EXPECT_EQ(doc.scene.to_xml(), after);
  }
}

// Calls commands without a session, with too few or too many anchors and with a zero move, then
// checks that the path's text never changed.
TEST(PathEditCommands, preconditions_leave_the_document_alone) {
  Doc doc("<path id='p' d='M 0 0 L 10 0 L 20 0'/>");
  PathEditSession s;
  bool removed = false;
  // No path has been entered yet, so these three commands have nothing to work on and must return
  // false.
  EXPECT_FALSE(s.pathEditJoinSelectedAnchors(doc.scene, {}));
  EXPECT_FALSE(s.smoothSelectedAnchors(doc.scene, {}));
  EXPECT_FALSE(s.pathEditDeleteSelectedNodes(doc.scene, {}, &removed));
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  s.peSelected = {1};
  EXPECT_FALSE(s.pathEditJoinSelectedAnchors(doc.scene, {})) << "one anchor";
  // True here does not mean that something was written: this call and the zero move below both
  // succeed, and the last check finds the path untouched.
  EXPECT_TRUE(s.pathEditAverageSelectedPoints(doc.scene, "", {})) << "one anchor averages nothing";
  EXPECT_TRUE(s.pathEditMoveSelectedPointsDx(doc.scene, 0, 0, {}));
  s.peSelected = {0, 1, 2};
  EXPECT_FALSE(s.pathEditJoinSelectedAnchors(doc.scene, {})) << "three anchors";
  EXPECT_EQ(s.pathEditSelectedAnchorInfo().count, 3u);
  // With no anchor selected the info must come back as zeros instead of reading a first entry that
  // is not there.
  s.peSelected.clear();
  const PathEditSession::AnchorInfo none = s.pathEditSelectedAnchorInfo();
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.x, 0);
  // The spacing matters. A committed move writes the compact form, such as M0,0L10,5L20,0, so even
  // a rewrite with equal numbers would fail here.
  EXPECT_EQ(doc.d("p"), "M 0 0 L 10 0 L 20 0");
}

// Two paths with different matrices take one command together; the amounts are meant in the world
// and converted for each path.
TEST(PathEditCommands, average_and_nudge_reach_companions_in_world_units) {
  Doc doc("<path id='p' transform='scale(2)' d='M 0 0 L 10 0'/><path id='q' d='M 0 40 L 30 40'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  ASSERT_TRUE(s.peAddCompanionNode(doc.scene, doc.id("q")));
  s.peSelected = {1};
  // Each companion keeps its own list of selected anchors, apart from the edited path's.
  s.peCo[0].selected = {1};
  // A nudge of one world unit: half a unit of the scaled path.
  ASSERT_TRUE(s.nudgeSelectedNodesDx(doc.scene, 1, 0, {}));
  EXPECT_EQ(doc.d("p"), "M0,0L10.5,0");
  EXPECT_EQ(doc.d("q"), "M0,40L31,40");
  // Two paths changed, yet the history of this fresh document holds one step.
  EXPECT_EQ(doc.scene.history.size(), 1u);
  // Both ends to their world mean on y: (0 + 40) / 2 = 20, the scaled path's 10.
  ASSERT_TRUE(s.pathEditAverageSelectedPoints(doc.scene, "y", {}));
  // Averaging on y leaves x as the nudge set it, 10.5 here and 31 in the companion.
  EXPECT_EQ(doc.d("p"), "M0,0L10.5,10");
  EXPECT_EQ(doc.d("q"), "M0,40L31,20");
  EXPECT_EQ(doc.scene.history.back().label, "Average path points");
}

// Deleting the last anchors takes another way out than deleting some: the element goes, the flag
// is set, the session ends and the step has its own label.
TEST(PathEditCommands, deleting_every_anchor_removes_the_element_and_ends_the_session) {
  Doc doc("<path id='p' d='M 0 0 L 10 0'/>");
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, doc.id("p")));
  s.peSelected = {0, 1};
  bool removed = false;
  ASSERT_TRUE(s.pathEditDeleteSelectedNodes(doc.scene, {}, &removed));
  EXPECT_TRUE(removed);
  EXPECT_FALSE(s.active());
  EXPECT_EQ(doc.d("p"), "(gone)");
  EXPECT_EQ(doc.scene.history.back().label, "Delete Elements");
  doc.scene.undo();
  EXPECT_EQ(doc.d("p"), "M 0 0 L 10 0");
}

// Every anchor of a thousand companions among 2,000 paths deleted: the
// emptied paths leave as one batch, so the step, its undo and its redo
// renumber the layer about once each instead of once per path.
TEST(PathEditCommands, deleting_many_emptied_companions_renumbers_each_sibling_about_once) {
  constexpr int kCount = 2000;
  std::string body = "<g id='layer'>";
  for (int i = 0; i < kCount; ++i) body += "<path d='M " + std::to_string(i) + " 0 L " + std::to_string(i) + " 1'/>";
  Doc doc(body + "</g>");
  std::vector<std::uint64_t> paths;
  // The ids are collected before anything is edited, since the list of children changes with the
  // deletion.
  for (const svgscene::Node& child : doc.scene.find(doc.id("layer"))->children) paths.push_back(child.id);
  PathEditSession s;
  ASSERT_TRUE(s.enterPathEditNode(doc.scene, paths[1]));
  // Even indices from 2 to 1998 become companions, 999 of them. The edited path has index 1, so it
  // is not among them.
  for (int i = 2; i < kCount; i += 2) ASSERT_TRUE(s.peAddCompanionNode(doc.scene, paths[i]));
  // Entering selected an anchor of the edited path; it is cleared so that this path survives and
  // only the companions are emptied.
  s.peSelected.clear();
  for (PECompanion& c : s.peCo) c.selected = {0, 1};
  const std::string before = doc.scene.to_xml();
  const std::size_t start = doc.scene.lookup().renumbered();
  bool removed = false;
  ASSERT_TRUE(s.pathEditDeleteSelectedNodes(doc.scene, {}, &removed));
  // 2000 paths less 999 emptied ones leaves 1001, which is kCount / 2 + 1.
  EXPECT_EQ(doc.scene.find(doc.id("layer"))->children.size(), kCount / 2 + 1u);
  const std::string after = doc.scene.to_xml();
  doc.scene.undo();
  EXPECT_EQ(doc.scene.to_xml(), before);
  doc.scene.redo();
  EXPECT_EQ(doc.scene.to_xml(), after);
  // The counter covers the delete, the undo and the redo, and may grow by less than 24,000. If
  // each of the 999 removals renumbered the siblings behind it, the delete alone would take about
  // a million.
  EXPECT_LT(doc.scene.lookup().renumbered() - start, 12u * kCount);
}

}  // namespace skiabridge
