// The Pathfinder job of the vector facade: operands in paint order, the five
// combining operations and the four that break objects into pieces, each one
// step labelled by its name, and the operands report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Red square below, blue square above, overlapping by a quarter.
const std::string kSquares = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"red\" stroke=\"#000\" "
    "stroke-width=\"2\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"blue\"/>");

// The bounds come from the d attribute alone, in the node's own coordinates: no transform of the
// node or its parents is applied. The node has to be a path.
svgscene::Rect bounds_of(const svgscene::Node& node) {
  return svgscene::path_bounds(svgscene::parse_path_data(node.attr("d")));
}

// The shoelace area of the flattened outline, each subpath signed by its
// direction: for these tests' rectilinear shapes an exact measure.
double area_of(const svgscene::Node& node) {
  const svgscene::PathData path = svgscene::parse_path_data(node.attr("d"));
  // total holds the finished subpaths and sub the signed area of the current one. The sum is the
  // filled area as long as subpaths neither nest nor overlap.
  double total = 0;
  double sub = 0;
  svgscene::Point start, last;
  for (const svgscene::PathSegment& s : path.segments) {
    if (s.kind == svgscene::SegmentKind::move) {
      // A move ends the subpath before it. Taking the absolute value here lets two separate pieces
      // wound in opposite directions add up instead of cancelling out. The first move adds 0.
      total += std::abs(sub);
      sub = 0;
      start = last = s.p0;
      continue;
    }
    // A close counts as the edge back to the subpath's start, so an outline needs its closing
    // segment for the full area. Other segments count by their end point only, which is exact for
    // straight lines.
    const svgscene::Point end = s.kind == svgscene::SegmentKind::close ? start : svgscene::segment_end(s);
    // For the square (0,0), (20,0), (20,20), (0,20) the four edges add 0, 200, 200 and 0, which
    // makes 400.
    sub += (last.x * end.y - end.x * last.y) / 2;
    last = end;
  }
  // No move follows the last subpath, so its area is added here.
  return total + std::abs(sub);
}

TEST(VectorPathfinder, combining_operations_replace_the_operands_by_one_path) {
  // Each square covers 400 and the overlap 100. Unite gives 400 + 400 - 100 = 700, exclude 800 -
  // 200 = 600, and either subtraction 400 - 100 = 300. Subtract keeps what is left of the lower
  // red square, subtract_back what is left of the upper blue one; the other operations take the
  // fill of the top object.
  struct Case {
    const char* op;
    double area;
    const char* fill;  // the reference object's
  } cases[] = {
      {"unite", 700, "blue"}, {"subtract", 300, "red"}, {"intersect", 100, "blue"},
      {"exclude", 600, "blue"}, {"subtract_back", 300, "blue"},
  };
  for (const Case& c : cases) {
    ModelFixture f(kSquares);
    const std::string before = *f.model.serializeMaster();
    // Given top first: operand order is paint order all the same.
    const std::vector<std::string> answer = f.model.pathfinder().pathfinder({"2", "1"}, c.op);
    ASSERT_EQ(answer.size(), 1u) << c.op;
    // The result is looked up by the nid in the answer, since a rect operand is replaced by a path
    // and the test does not fix which nid that path gets.
    const svgscene::Node* result = f.by_nid(answer.front());
    ASSERT_NE(result, nullptr) << c.op;
    EXPECT_EQ(svgscene::local_name(result->tag), "path") << c.op;
    EXPECT_NEAR(area_of(*result), c.area, 1e-6) << c.op;
    EXPECT_EQ(result->attr("fill"), c.fill) << c.op;
    EXPECT_EQ(result->attr("fill-rule"), "evenodd") << c.op;
    EXPECT_EQ(result->attr("style"), "pointer-events:inherit") << c.op;
    EXPECT_EQ(f.node("L1")->children.size(), 2u) << c.op << ": title and result";
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{std::string("Pathfinder ") + c.op});
    const std::string after = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.op;
    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(*f.model.serializeMaster(), after) << c.op;
  }
}

TEST(VectorPathfinder, refusals_change_nothing) {
  // Operation names are matched exactly, so "Unite" is refused just like a missing name. A single
  // plain object is too few operands, and an intersection with nothing in it is a refusal, not an
  // empty path.
  struct Case {
    std::vector<std::string> nids;
    std::optional<std::string_view> op;
  } cases[] = {
      {{"1", "2"}, "Unite"},
      {{"1", "2"}, std::nullopt},
      {{"1"}, "unite"},
      {{"1", "3"}, "intersect"},  // disjoint
      {{"1", "4"}, "unite"},      // a text has no outline
  };
  for (const Case& c : cases) {
    ModelFixture f(kSquares + in_layer("<rect id=\"far\" data-wexo-nid=\"3\" x=\"100\" y=\"100\" width=\"5\" "
                                       "height=\"5\"/><text id=\"t\" data-wexo-nid=\"4\">Hi</text>"));
    const std::string before = *f.model.serializeMaster();
    EXPECT_TRUE(f.model.pathfinder().pathfinder(c.nids, c.op).empty());
    EXPECT_TRUE(f.model.undoStackLabels().empty());
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
}

// The top object is the reference for unite. As it is already a path, it takes the new outline in
// place, so references to its id and nid stay valid, while the lower rect is removed.
TEST(VectorPathfinder, a_path_on_top_keeps_its_id_and_nid) {
  ModelFixture f(in_layer("<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"20\" height=\"20\"/>"
                          "<path id=\"p\" data-wexo-nid=\"2\" d=\"M10 10H30V30H10Z\" fill=\"#0f0\"/>"));
  EXPECT_EQ(f.model.pathfinder().pathfinder({"1", "2"}, "unite"), std::vector<std::string>{"2"});
  EXPECT_EQ(f.attr("p", "fill"), "#0f0");
  EXPECT_EQ(f.node("a"), nullptr);
}

// A single selected group stands for its members. They span 0 to 10, 5 to 15 and 10 to 20, so the
// union spans 0 to 20; with the group's translation worked into the outline it would be 100 to
// 120. The group itself stays, and the fill comes from its topmost member.
TEST(VectorPathfinder, a_group_of_three_works_on_its_members_inside_the_group) {
  ModelFixture f(in_layer("<g id=\"g\" data-wexo-nid=\"1\" transform=\"translate(100,0)\">"
                          "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#111\"/>"
                          "<rect x=\"5\" y=\"0\" width=\"10\" height=\"10\"/>"
                          "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#333\"/></g>"));
  const std::vector<std::string> answer = f.model.pathfinder().pathfinder({"1"}, "unite");
  ASSERT_EQ(answer.size(), 1u);
  const svgscene::Node* group = f.node("g");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->children.size(), 1u);
  const svgscene::Rect box = bounds_of(group->children.front());
  EXPECT_NEAR(box.x0, 0, 1e-9);
  EXPECT_NEAR(box.x1, 20, 1e-9) << "in the group's own coordinates";
  EXPECT_EQ(group->children.front().attr("fill"), "#333");
}

// The group covers 0 to 10 and 20 to 30, and the bar 5 to 25, all 10 high. What is left is 0 to 5
// and 25 to 30, an area of 50 + 50 = 100. With the child taken away as well, only 50 would remain.
TEST(VectorPathfinder, a_selected_group_and_its_child_count_once) {
  ModelFixture f(in_layer("<g id=\"g\" data-wexo-nid=\"1\"><rect id=\"r\" data-wexo-nid=\"2\" x=\"0\" y=\"0\" "
                          "width=\"10\" height=\"10\"/><rect x=\"20\" y=\"0\" width=\"10\" height=\"10\"/></g>"
                          "<rect id=\"o\" data-wexo-nid=\"3\" x=\"5\" y=\"0\" width=\"20\" height=\"10\"/>"));
  const std::vector<std::string> answer = f.model.pathfinder().pathfinder({"1", "2", "3"}, "subtract");
  ASSERT_EQ(answer.size(), 1u);
  // The group minus the bar: had the child been an operand too, it would
  // have been removed from the result.
  EXPECT_NEAR(area_of(*f.by_nid(answer.front())), 100, 1e-6);
}

TEST(VectorPathfinder, divide_gives_three_pieces_in_place) {
  ModelFixture f(kSquares);
  const std::vector<std::string> pieces = f.model.pathfinder().pathfinderEx({"1", "2"}, "divide");
  ASSERT_EQ(pieces.size(), 3u);
  // The order is the rest of the lower square, the rest of the upper one, then the overlap, which
  // takes the upper fill.
  const double areas[] = {300, 300, 100};
  const char* fills[] = {"red", "blue", "blue"};
  for (std::size_t i = 0; i < 3; ++i) {
    const svgscene::Node* piece = f.by_nid(pieces[i]);
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(area_of(*piece), areas[i], 1e-6) << i;
    EXPECT_EQ(piece->attr("fill"), fills[i]) << i;
    // The layer's title is its first child, so piece i sits at index i + 1. Comparing addresses
    // proves the place in the layer as well as the order of the answer.
    EXPECT_EQ(&f.node("L1")->children[i + 1], piece) << "bottom to top";
  }
  EXPECT_EQ(f.by_nid(pieces[0])->attr("stroke"), "#000") << "divide keeps strokes";
  EXPECT_EQ(f.model.undoLabel(), "Pathfinder divide");
  EXPECT_TRUE(f.model.pathfinder().pathfinderEx({"1", "2"}, "Divide").empty());
}

// Two shapes that do not touch are still divided into one piece each, but three are refused. The
// refused call runs first and must leave the model untouched, as the second call uses the same
// objects.
TEST(VectorPathfinder, divide_of_disjoint_shapes_makes_two_and_of_three_none) {
  ModelFixture f(in_layer("<rect data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"
                          "<rect data-wexo-nid=\"2\" x=\"10\" y=\"0\" width=\"5\" height=\"5\"/>"
                          "<rect data-wexo-nid=\"3\" x=\"20\" y=\"0\" width=\"5\" height=\"5\"/>"));
  EXPECT_TRUE(f.model.pathfinder().pathfinderEx({"1", "2", "3"}, "divide").empty());
  EXPECT_TRUE(f.model.undoStackLabels().empty());
  EXPECT_EQ(f.model.pathfinder().pathfinderEx({"1", "2"}, "divide").size(), 2u);
}

TEST(VectorPathfinder, crop_trim_and_merge) {
  {
    ModelFixture f(kSquares);
    // Crop keeps only the 10 by 10 overlap, painted like the lower object, whereas divide paints
    // it like the upper one.
    const std::vector<std::string> pieces = f.model.pathfinder().pathfinderEx({"1", "2"}, "crop");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(area_of(*f.by_nid(pieces[0])), 100, 1e-6);
    EXPECT_EQ(f.by_nid(pieces[0])->attr("fill"), "red");
  }
  {
    ModelFixture f(in_layer("<rect data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"30\" height=\"10\" fill=\"red\" "
                            "stroke=\"#000\"/><rect data-wexo-nid=\"2\" x=\"10\" y=\"0\" width=\"20\" height=\"10\" "
                            "fill=\"green\" stroke=\"#000\"/><rect data-wexo-nid=\"3\" x=\"20\" y=\"0\" "
                            "width=\"10\" height=\"10\" fill=\"blue\" stroke=\"#000\"/>"));
    // Each rect loses what lies under the ones above it: 0 to 30 shrinks to 0 to 10, 10 to 30 to
    // 10 to 20, and the top one stays whole. Each piece is therefore 10 by 10.
    const std::vector<std::string> pieces = f.model.pathfinder().pathfinderEx({"1", "2", "3"}, "trim");
    ASSERT_EQ(pieces.size(), 3u);
    for (const std::string& nid : pieces) {
      EXPECT_NEAR(area_of(*f.by_nid(nid)), 100, 1e-6);
      EXPECT_FALSE(f.by_nid(nid)->find_attr("stroke")) << "trim drops strokes";
    }
  }
  {
    // Two touching red shapes under a blue one: one red piece and the blue.
    ModelFixture f(in_layer("<rect data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"red\"/>"
                            "<rect data-wexo-nid=\"2\" x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"red\"/>"
                            "<rect data-wexo-nid=\"3\" x=\"15\" y=\"0\" width=\"10\" height=\"10\" fill=\"blue\"/>"));
    const std::vector<std::string> pieces = f.model.pathfinder().pathfinderEx({"1", "2", "3"}, "merge");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(f.by_nid(pieces[0])->attr("fill"), "red");
    // The red shapes join to 0 to 20, and the blue one covers that from 15 on, so 15 by 10 is
    // left.
    EXPECT_NEAR(area_of(*f.by_nid(pieces[0])), 150, 1e-6);
    EXPECT_EQ(f.by_nid(pieces[1])->attr("fill"), "blue");
    EXPECT_EQ(f.model.undoLabel(), "Pathfinder merge");
  }
}

// Scaled by 2, the first rect spans 0 to 20 in the layer, and the second covers it from 10 on. The
// uncovered half is 10 by 20 there but 5 by 10 in the group's units. The piece must be converted
// back before it goes into the group, or the scale would apply twice.
TEST(VectorPathfinder, pieces_of_a_transformed_group_stay_in_its_coordinates) {
  ModelFixture f(in_layer("<g id=\"g\" transform=\"scale(2)\"><rect data-wexo-nid=\"1\" x=\"0\" y=\"0\" "
                          "width=\"10\" height=\"10\"/></g><rect data-wexo-nid=\"2\" x=\"10\" y=\"0\" width=\"20\" "
                          "height=\"20\"/>"));
  const std::vector<std::string> pieces = f.model.pathfinder().pathfinderEx({"1", "2"}, "divide");
  ASSERT_EQ(pieces.size(), 3u);
  const svgscene::Node* rest = f.by_nid(pieces[0]);
  EXPECT_EQ(&f.node("g")->children.front(), rest);
  EXPECT_FALSE(rest->find_attr("transform"));
  EXPECT_NEAR(area_of(*rest), 50, 1e-6) << "half the 10 by 10 square in the group's units";
}

TEST(VectorPathfinder, operands_report_counts_the_selection) {
  // The image counts in the first number of the report but not in the second. A selected group
  // counts by its four members instead of as one object, and sets the flag.
  ModelFixture f(in_layer("<rect id=\"r\" data-wexo-nid=\"1\" width=\"5\" height=\"5\"/>"
                          "<image id=\"i\" data-wexo-nid=\"2\" width=\"5\" height=\"5\"/>"
                          "<g id=\"g\" data-wexo-nid=\"3\"><rect width=\"1\" height=\"1\"/><rect width=\"1\" "
                          "height=\"1\"/><circle r=\"1\"/><path d=\"M0 0L1 1L0 1Z\"/></g>"));
  EXPECT_EQ(f.model.pathfinder().operands(), (VectorPathfinder::OperandsReport{0, 0, false}));
  // operands() takes no nids and reads the scene's selection, so the test has to set that first,
  // with nids turned into node ids.
  f.scene().selection = f.model.masterNodeIdsForNids({"1", "2"});
  EXPECT_EQ(f.model.pathfinder().operands(), (VectorPathfinder::OperandsReport{2, 1, false}));
  f.scene().selection = f.model.masterNodeIdsForNids({"3"});
  EXPECT_EQ(f.model.pathfinder().operands(), (VectorPathfinder::OperandsReport{4, 4, true}));
}

}  // namespace

}  // namespace skiabridge
