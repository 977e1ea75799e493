// The hatches job of the vector facade on a real master: Apply Hatch,
// Remove Hatch and the definition the selection shares, with the motif
// measured in the master; and Reset Bounding Box and Subdivide through
// their jobs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/hatches.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Each test builds a small one-layer drawing, hands the nids of its shapes to a facade job, and
// reads the outcome back from the node tree, the serialized text and the undo cursor. A hatch goes
// in as JSON and ends up as attributes on a group in the layer, so the hatch checks mostly compare
// those attributes, the group's place and the nids returned. Clipping cannot be seen in the tree,
// so one test renders the saved document and counts pixels. The structure and path edit tests at
// the end reuse the same fixture.
constexpr const char* kDots = R"~({"id":"dots","markup":"<circle cx='2' cy='2' r='2' fill='#000'/>","spacing":10})~";
// Gives no spacing, so the later reapply with "spacing":11 differs from this text by that one key
// alone.
constexpr const char* kStripes = R"~({"id":"stripes","markup":"<rect width='8' height='2'/>","angle":45})~";

struct HatchFixture : ModelFixture {
  // The bodies in these tests carry ids but no nids, while the jobs take nids. Seeding here,
  // before a test reads its first nid or saves its "before" text, keeps the added marks out of the
  // comparisons.
  explicit HatchFixture(const std::string& body) : ModelFixture(in_layer(body)) { model.masterSeedUnmarkedNids(); }
  VectorHatches& hatches() { return model.hatches(); }
  std::string xml() { return *model.serializeMaster(); }
  const svgscene::Node& layer() { return *node("L1"); }
};

TEST(VectorHatches, apply_puts_a_clipped_group_above_each_closed_shape_in_one_undo_step) {
  // One shape for each case: a transformed outline, an outline with a hole, a line that encloses
  // nothing, and a group. Only the first two can take a hatch.
  HatchFixture f(R"~(<rect id="turned" x="0" y="0" width="40" height="20" transform="rotate(30)"/>)~"
                 R"~(<path id="ring" d="M0 0H50V50H0ZM10 10H40V40H10Z" style="fill-rule:evenodd"/>)~"
                 R"~(<line id="flat" x1="0" y1="0" x2="50" y2="0"/><g id="grp"><rect width="5" height="5"/></g>)~");
  const std::string before = f.xml();
  std::string refusal;
  const auto made =
      f.hatches().applyHatchToSelection({f.nid("turned"), f.nid("ring"), f.nid("flat"), f.nid("grp")}, kDots, &refusal);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->size(), 2u) << "the line and the group are skipped";
  EXPECT_TRUE(refusal.empty());
  EXPECT_EQ(f.model.undoLabel(), "Apply Hatch");
  EXPECT_EQ(f.model.masterSelectionNids(), *made);

  const svgscene::Node& l = f.layer();
  const svgscene::Node& group = l.children.at(2);
  EXPECT_EQ(group.attr("data-wexo-nid"), (*made)[0]);
  EXPECT_EQ(group.attr("class"), "wexo-hatch-fill");
  EXPECT_EQ(group.attr("data-wexo-hatch-id"), "dots");
  EXPECT_FALSE(group.attr("data-wexo-hatch-def").empty());
  // The rotated outline, in the layer's coordinates.
  const svgscene::Rect b = svgscene::path_bounds(svgscene::parse_path_data(group.attr("data-wexo-hatch-src")));
  // A point turns to x cos 30 - y sin 30. The corner (0,20) gives -20 * 0.5 = -10, the least x,
  // and (40,0) gives 40 * 0.866 = 34.64, the greatest.
  EXPECT_NEAR(b.x0, -10, 1e-9);
  EXPECT_NEAR(b.x1, 40 * std::cos(M_PI / 6), 1e-9);
  EXPECT_EQ(f.attr("turned", "transform"), "rotate(30)") << "the source is untouched";
  const svgscene::Node* ring_group = f.by_nid((*made)[1]);
  ASSERT_NE(ring_group, nullptr);
  EXPECT_EQ(ring_group->attr("data-wexo-hatch-eo"), "1");
  // Both squares of the ring are drawn in the same direction, so the nonzero rule would count 2
  // inside the hole and let tiles through. The clip has to carry the even-odd rule over from the
  // source's style.
  EXPECT_EQ(ring_group->children.at(0).children.at(0).attr("clip-rule"), "evenodd");

  const std::string after = f.xml();
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.xml(), before) << "undo gives back the document byte for byte";
  ASSERT_TRUE(f.model.redo());
  EXPECT_EQ(f.xml(), after);
}

TEST(VectorHatches, refusals_change_nothing_and_say_why_for_the_cap) {
  HatchFixture f(R"~(<rect id="huge" width="3000" height="3000"/><line id="flat" x1="0" y1="0" x2="9" y2="0"/>)~");
  const std::string before = f.xml();
  // Kept beside the text, because a step that leaves the text as it was would still move the
  // cursor.
  const std::int64_t cursor = f.model.undoCursor();
  std::string refusal;
  // Even at a spacing of 10 the square would need 300 * 300 = 90000 tiles, well over the 20000
  // that the refusal must name.
  EXPECT_FALSE(f.hatches().applyHatchToSelection(
      {f.nid("huge")}, R"~({"markup":"<rect width='1' height='1'/>"})~", &refusal));
  EXPECT_NE(refusal.find("20000"), std::string::npos) << refusal;
  // Text that is not a JSON object, objects without usable markup, and markup with a script or
  // foreignObject element are all turned down. These calls pass no refusal string, so that
  // argument may be left out.
  for (const char* bad : {"", "[]", "{}", R"~({"markup":""})~", R"~({"markup":"<script>x()</script>"})~",
                          R"~({"markup":"<foreignObject width='4' height='4'/>"})~"}) {
    EXPECT_FALSE(f.hatches().applyHatchToSelection({f.nid("huge")}, bad)) << bad;
  }
  EXPECT_FALSE(f.hatches().applyHatchToSelection({f.nid("flat")}, kDots)) << "no closed shape";
  EXPECT_FALSE(f.hatches().applyHatchToSelection({}, kDots));
  EXPECT_EQ(f.xml(), before);
  EXPECT_EQ(f.model.undoCursor(), cursor);
}

TEST(VectorHatches, reapply_replaces_in_place_and_remove_keeps_the_source) {
  HatchFixture f(R"~(<rect id="a" width="40" height="40"/><rect id="b" x="50" width="40" height="40"/>)~");
  const auto first = f.hatches().applyHatchToSelection({f.nid("a"), f.nid("b")}, kDots);
  ASSERT_TRUE(first && first->size() == 2);
  const std::optional<std::string> def = f.hatches().hatchDefForSelection(*first);
  ASSERT_TRUE(def);
  EXPECT_EQ(nlohmann::json::parse(*def).value("id", ""), "dots");
  // A shared definition exists only when the whole selection consists of hatch groups that agree;
  // one plain shape is enough to give none.
  EXPECT_FALSE(f.hatches().hatchDefForSelection({(*first)[0], f.nid("b")})) << "a plain shape in the selection";

  const std::string group_id = f.by_nid((*first)[0])->attr("id");
  // The nid passed is that of the hatch group, not of the source shape. The job must rebuild that
  // group rather than lay a second hatch over it.
  const auto again = f.hatches().applyHatchToSelection({(*first)[0]}, kStripes);
  ASSERT_TRUE(again && again->size() == 1);
  EXPECT_EQ(f.layer().children.at(2).attr("id"), group_id) << "same place, same id";
  EXPECT_EQ(f.layer().children.at(2).attr("data-wexo-hatch-id"), "stripes");
  EXPECT_EQ(*again, std::vector<std::string>{(*first)[0]}) << "the rebuilt group keeps its nid";
  // The same motif at another spacing: the group is edited, still one step.
  const std::int64_t cursor = f.model.undoCursor();
  const std::string before_spacing = f.xml();
  const auto wider = f.hatches().applyHatchToSelection(
      *again, R"~({"id":"stripes","markup":"<rect width='8' height='2'/>","angle":45,"spacing":11})~");
  ASSERT_TRUE(wider && *wider == *again);
  // Exactly one more step, so the edit of the existing group is not split into a removal and an
  // insertion.
  EXPECT_EQ(f.model.undoCursor(), cursor + 1);
  f.model.undo();
  EXPECT_EQ(f.xml(), before_spacing);
  // Brings the stripes with the wider spacing back, so the next check compares the tree as the
  // last apply left it: stripes over "a", dots still over "b".
  f.model.redo();
  EXPECT_FALSE(f.hatches().hatchDefForSelection({(*again)[0], (*first)[1]})) << "two different hatches";

  // The selection names both the hatch group and its source. The removed group is replaced by its
  // source in the result, and "a" must then appear once, not twice.
  const auto after_remove = f.hatches().removeHatchFromSelection({(*again)[0], f.nid("a")});
  ASSERT_TRUE(after_remove);
  EXPECT_EQ(*after_remove, std::vector<std::string>{f.nid("a")});
  EXPECT_EQ(f.model.undoLabel(), "Remove Hatch");
  EXPECT_EQ(f.attr("a", "width"), "40");
  // The hatch over "b" is still in the layer, but removal works on named groups only.
  EXPECT_FALSE(f.hatches().removeHatchFromSelection({f.nid("a")})) << "no hatch group named";
}

TEST(VectorHatches, tiles_are_drawn_inside_the_outline_only) {
  // The disc spans 10 to 110 on both axes, so it fits the 120 by 120 window scanned below. Its
  // white fill leaves the tiles as the only source of blue.
  HatchFixture f(R"~(<circle id="c" cx="60" cy="60" r="50" fill="#ffffff"/>)~");
  ASSERT_TRUE(f.hatches().applyHatchToSelection(
      {f.nid("c")}, R"~({"markup":"<rect width='4' height='4' fill='#0000ff'/>","spacing":6,"angle":20})~"));
  svgexport::RenderOptions options;
  options.white_background = true;
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(svgexport::render_rgba(*f.model.serializeMasterForSave(), {}, options, &rgba, &w, &h));
  // The loops read 120 pixels from each row and use w as the row length, so a narrower picture
  // would break the indexing.
  ASSERT_GE(w, 120);
  long inside = 0, inside_blue = 0, outside_blue = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // A half-covered edge pixel of blue over white is about (128, 128, 255) and fails the red
      // and green limits, so only nearly solid tile pixels count.
      const bool blue = p[2] > 200 && p[0] < 60 && p[1] < 60;
      const double d = std::hypot(x + 0.5 - 60, y + 0.5 - 60);
      // Pixels between 48 and 52 from the centre are counted on neither side, since smoothing
      // along the outline at radius 50 would blur the result.
      if (d < 48) {
        ++inside;
        inside_blue += blue;
      } else if (d > 52) {
        outside_blue += blue;
      }
    }
  }
  // 4 of every 6 units both ways: about 44 % of the disc is tile.
  EXPECT_GT(inside_blue, inside * 3 / 10);
  // The expected share is 16 / 36 = 0.44. The lower bound fails if tiles are missing and this one
  // fails if the disc is painted solid, with room for the smoothed tile edges.
  EXPECT_LT(inside_blue, inside * 6 / 10);
  EXPECT_EQ(outside_blue, 0) << "tiles beyond the outline are clipped away";
}

TEST(VectorHatches, the_motif_is_the_selection_definition) {
  HatchFixture f(R"~(<circle id="c" cx="5" cy="5" r="5" fill="red"/>)~");
  const std::optional<std::string> text = f.model.brushes().defineHatchJSON({f.nid("c")});
  ASSERT_TRUE(text);
  const nlohmann::json def = nlohmann::json::parse(*text);
  EXPECT_NE(def.value("markup", "").find("circle"), std::string::npos);
  // A circle of radius 5 around x = 5 reaches from 0 to 10, so the motif is 10 wide.
  EXPECT_EQ(def.value("w", 0.0), 10);
}

TEST(VectorStructure, reset_bounding_box_and_its_availability_through_the_facade) {
  HatchFixture f(R"~(<rect id="r" width="10" height="10" transform="rotate(45)"/><rect id="s" width="1" height="1"/>)~");
  EXPECT_TRUE(f.model.structure().canResetBoundingBox({f.nid("r")}));
  EXPECT_FALSE(f.model.structure().canResetBoundingBox({f.nid("s")}));
  EXPECT_FALSE(f.model.structure().canResetBoundingBox({}));
  // Only "r" has something to reset, yet both nids come back, so the selection is not narrowed by
  // the command.
  const std::vector<std::string> after = f.model.structure().resetBoundingBox({f.nid("r"), f.nid("s")});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(f.model.undoLabel(), "Reset Bounding Box");
  // A rect element cannot hold a turned outline without a transform, so dropping the transform
  // means changing the element into a path.
  EXPECT_EQ(f.node("r")->tag, "path");
  EXPECT_FALSE(f.has("r", "transform"));
  // With nothing to reset the result is empty, not the selection that was passed in.
  EXPECT_TRUE(f.model.structure().resetBoundingBox({f.nid("s")}).empty());
}

TEST(VectorPathEdits, subdivide_turns_shapes_into_paths_and_keeps_the_rest_selected) {
  HatchFixture f(R"~(<rect id="r" width="10" height="10"/><line id="l" x1="0" y1="0" x2="5" y2="5"/>)~");
  const std::vector<std::string> after = f.model.pathEdits().subdividePaths({f.nid("r"), f.nid("l")});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(f.node("r")->tag, "path");
  // Four sides cut in two make eight pieces, and the opening move makes nine segments.
  EXPECT_EQ(svgscene::parse_path_data(f.attr("r", "d")).segments.size(), 9u) << f.attr("r", "d");
  EXPECT_EQ(f.model.undoLabel(), "Subdivide");
}

}  // namespace

}  // namespace skiabridge
