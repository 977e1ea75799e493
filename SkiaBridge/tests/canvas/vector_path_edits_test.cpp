// The path edits job of the vector facade: Join, Smooth and Add Anchor
// Points worked out here, and the path effects and distortions it hands to
// the engine, each one step undone and redone byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "vector-engine/geometry/path_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Runs path edits by nid on small SVG layers and checks the answer, the undo stack and the
// document text. The join, smooth and anchor tests read the edited d attribute back, and kinds()
// reduces it to its segment kinds so that a shape can be compared without its numbers. The command
// table looks at labels, refusals and undo instead of geometry. Undo and redo are held to the
// whole serialized master, so an edit must also restore the attributes and elements it touched.
std::vector<svgscene::SegmentKind> kinds(const std::string& d) {
  std::vector<svgscene::SegmentKind> out;
  for (const auto& s : svgscene::parse_path_data(d).segments) out.push_back(s.kind);
  return out;
}

TEST(VectorPathEdits, join_appends_the_upper_path_from_its_nearer_end) {
  using K = svgscene::SegmentKind;
  // Both cases join onto A, which runs from (0,0) to (10,0). In the first, B's start and end lie
  // 90 and 2 units from A's end, so B is entered at (12,0) and the result ends at (100,0). In the
  // second they lie 2 and 30 units away, so B runs as drawn and ends at (40,0).
  struct Case {
    const char* b;
    std::vector<K> joined;
    svgscene::Point last;
  } cases[] = {
      // B ends nearer A's end: walked backwards, its curve kept.
      {"M100 0C80 20 40 20 12 0", {K::move, K::line, K::line, K::cubic}, {100, 0}},
      // B starts nearer: forwards, a quadratic stays one, an arc becomes a line.
      {"M12 0Q20 10 30 0A5 5 0 0 1 40 0", {K::move, K::line, K::line, K::quad, K::line}, {40, 0}},
  };
  for (const Case& c : cases) {
    ModelFixture f(in_layer("<path id=\"a\" data-wexo-nid=\"1\" d=\"M0 0L10 0\" fill=\"none\" stroke=\"red\"/>"
                            "<path id=\"b\" data-wexo-nid=\"2\" d=\"" + std::string(c.b) + "\"/>"));
    const std::string before = *f.model.serializeMaster();
    // Upper first: the lower path is kept all the same.
    EXPECT_EQ(f.model.pathEdits().joinPaths({"2", "1"}), std::vector<std::string>{"1"}) << c.b;
    EXPECT_EQ(f.node("b"), nullptr);
    const std::string d = f.attr("a", "d");
    // The second line is the bridge from (10,0) to (12,0). B's own move has to become a line, or
    // the result would still be two subpaths.
    EXPECT_EQ(kinds(d), c.joined) << d;
    const svgscene::Point end = wexo_path_end_point(svgscene::parse_path_data(d));
    EXPECT_NEAR(end.x, c.last.x, 1e-9) << d;
    EXPECT_NEAR(end.y, c.last.y, 1e-9) << d;
    EXPECT_EQ(f.attr("a", "stroke"), "red");
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Join paths"});
    const std::string after = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before);
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(*f.model.serializeMaster(), after);
  }
}

// Uses unequal control points, because the segment kinds and the end point would look the same
// with the controls left in their old order. Walked from (12,0) to (100,0), the curve must name
// (40,30) first and (80,20) second.
TEST(VectorPathEdits, join_backwards_swaps_the_controls_of_the_curve) {
  ModelFixture f(in_layer("<path id=\"a\" data-wexo-nid=\"1\" d=\"M0 0L10 0\"/>"
                          "<path id=\"b\" data-wexo-nid=\"2\" d=\"M100 0C80 20 40 30 12 0\"/>"));
  ASSERT_FALSE(f.model.pathEdits().joinPaths({"1", "2"}).empty());
  const svgscene::PathData joined = svgscene::parse_path_data(f.attr("a", "d"));
  ASSERT_EQ(joined.segments.size(), 4u);
  // Index 3 comes after the move, A's line and the bridge line.
  const svgscene::PathSegment& curve = joined.segments[3];
  EXPECT_NEAR(curve.p0.x, 40, 1e-9);
  EXPECT_NEAR(curve.p0.y, 30, 1e-9);
  EXPECT_NEAR(curve.p1.x, 80, 1e-9);
  EXPECT_NEAR(curve.p1.y, 20, 1e-9);
}

// A wrong selection is refused whole: in the last list the two paths are not joined on their own
// with the rect skipped.
TEST(VectorPathEdits, join_refuses_other_than_two_paths) {
  ModelFixture f(in_layer("<path data-wexo-nid=\"1\" d=\"M0 0L10 0\"/><rect data-wexo-nid=\"2\" width=\"5\" "
                          "height=\"5\"/><path data-wexo-nid=\"3\" d=\"M20 0L30 0\"/>"));
  EXPECT_TRUE(f.model.pathEdits().joinPaths({"1", "2"}).empty());
  EXPECT_TRUE(f.model.pathEdits().joinPaths({"1"}).empty());
  EXPECT_TRUE(f.model.pathEdits().joinPaths({"1", "3", "2"}).empty());
  EXPECT_TRUE(f.model.undoStackLabels().empty());
}

TEST(VectorPathEdits, smooth_and_anchor_points_touch_paths_only) {
  ModelFixture f(in_layer("<rect id=\"r\" data-wexo-nid=\"1\" width=\"5\" height=\"5\"/>"
                          "<path id=\"p\" data-wexo-nid=\"2\" d=\"M0 0L10 0L10 10\"/>"
                          "<path id=\"q\" data-wexo-nid=\"3\" d=\"M0 0Q5 5 10 0\"/>"));
  const std::string before = *f.model.serializeMaster();
  EXPECT_FALSE(f.model.pathEdits().addAnchorPoints({"3", "1"})) << "quadratic curves get no anchor";
  EXPECT_TRUE(f.model.undoStackLabels().empty());
  ASSERT_TRUE(f.model.pathEdits().addAnchorPoints({"2"}));
  const svgscene::PathData split = svgscene::parse_path_data(f.attr("p", "d"));
  // Each line is split at its middle, giving a move to (0,0), then (5,0), (10,0), (10,5) and
  // (10,10). A line keeps its end point in p0, so segments 1 and 3 end at the new anchors.
  ASSERT_EQ(split.segments.size(), 5u);
  EXPECT_NEAR(split.segments[1].p0.x, 5, 1e-9);
  EXPECT_NEAR(split.segments[3].p0.y, 5, 1e-9);
  EXPECT_EQ(f.model.undoLabel(), "Add Anchor Points");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);

  // Unlike join, smoothing accepts a mixed selection: the path changes and the rect is passed
  // over.
  ASSERT_TRUE(f.model.pathEdits().smoothPaths({"1", "2"}));
  EXPECT_EQ(f.model.undoLabel(), "Smooth");
  EXPECT_EQ(f.attr("r", "width"), "5");
  EXPECT_NE(f.attr("p", "d"), "M0 0L10 0L10 10");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

using EditRun = std::function<std::vector<std::string>(VectorPathEdits&)>;

TEST(VectorPathEdits, engine_commands_make_their_step_or_refuse) {
  const std::string body = in_layer(
      "<path id=\"p\" data-wexo-nid=\"1\" d=\"M0 0L40 0L40 40L0 40Z\" fill=\"#f00\"/>"
      "<rect id=\"r\" data-wexo-nid=\"2\" x=\"50\" y=\"0\" width=\"30\" height=\"30\" fill=\"#00f\"/>");
  // Each refused row follows an accepted row of the same command. What gets refused is a zero
  // amount, a trim that keeps the full range from 0 to 1, a tweak with all three flags off, and an
  // unknown nid.
  struct Case {
    const char* label;  // empty: refused
    EditRun run;
  } cases[] = {
      {"Round Corners", [](VectorPathEdits& e) { return e.roundCorners({"2"}, 5); }},
      {"", [](VectorPathEdits& e) { return e.roundCorners({"2"}, 0); }},
      {"Roughen", [](VectorPathEdits& e) { return e.roughen({"1"}, 5, 2, 7); }},
      {"", [](VectorPathEdits& e) { return e.roughen({"1"}, 5, 0, 7); }},
      {"Trim Path", [](VectorPathEdits& e) { return e.trimPath({"1"}, 0.2, 0.7, false); }},
      {"", [](VectorPathEdits& e) { return e.trimPath({"1"}, 0, 1, false); }},
      {"Hatch Fill", [](VectorPathEdits& e) { return e.hatchFill({"1"}, 45, 4, 1); }},
      {"Pattern Along Path", [](VectorPathEdits& e) { return e.patternAlongPath({"1"}, 7, 3, 10, 0, 5); }},
      {"Punk & Bloat", [](VectorPathEdits& e) { return e.punkBloat({"1"}, 50); }},
      {"", [](VectorPathEdits& e) { return e.punkBloat({"1"}, 0); }},
      {"Twirl", [](VectorPathEdits& e) { return e.twirl({"1"}, 90); }},
      {"Zig Zag", [](VectorPathEdits& e) { return e.zigZag({"1"}, 3, 4, false); }},
      {"", [](VectorPathEdits& e) { return e.zigZag({"1"}, 3, 0, false); }},
      {"Scribble and Tweak", [](VectorPathEdits& e) { return e.tweak({"1"}, 5, 5, true, false, false, 3); }},
      {"", [](VectorPathEdits& e) { return e.tweak({"1"}, 5, 5, false, false, false, 3); }},
      {"Free Distort", [](VectorPathEdits& e) { return e.freeDistort({"1"}, 0.1, 0, 0, 0, 0, 0, 0, 0); }},
      {"", [](VectorPathEdits& e) { return e.freeDistort({"99"}, 0.1, 0, 0, 0, 0, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    // A new model for each row keeps the undo stack to that row's own step, which the comparison
    // with a one-label list relies on.
    ModelFixture f(body);
    const std::string before = *f.model.serializeMaster();
    const std::vector<std::string> answer = c.run(f.model.pathEdits());
    if (std::string(c.label).empty()) {
      EXPECT_TRUE(answer.empty());
      EXPECT_TRUE(f.model.undoStackLabels().empty());
      EXPECT_EQ(*f.model.serializeMaster(), before);
      continue;
    }
    EXPECT_FALSE(answer.empty()) << c.label;
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{c.label});
    // Taken before the undo, so that redo is held to the exact output of the first run.
    const std::string after = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.label;
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(*f.model.serializeMaster(), after) << c.label;
  }
}

}  // namespace

}  // namespace skiabridge
