// The spray's dab scatter, shape outlines and the group it inserts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/commands/spray_strokes.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

// Replays a fixed list of draws.
SprayRandom replay(std::vector<double> draws) {
  // Shared state lets copies of the returned function continue at the same position. The index
  // wraps, so a short list repeats for ever, but the list must not be empty or the modulo would
  // divide by zero.
  auto state = std::make_shared<std::pair<std::vector<double>, std::size_t>>(std::move(draws), 0);
  return [state] { return state->first[state->second++ % state->first.size()]; };
}

TEST(SprayStrokes, plan_and_colour_follow_their_fallbacks) {
  SprayParams p;
  EXPECT_EQ(spray_plan(p, 1), 10);
  EXPECT_EQ(spray_plan(p, 3), 30);
  // A second argument of 0 gives the fallback of 15, not a width of 0.
  EXPECT_EQ(spray_plan(p, 0), 15);
  p.width = 4;
  // A set width replaces the computed one: 4, not 30.
  EXPECT_EQ(spray_plan(p, 3), 4);
  EXPECT_EQ(spray_color("#f00", "#0f0"), "#f00");
  EXPECT_EQ(spray_color("none", "#0f0"), "#0f0");
  EXPECT_EQ(spray_color("", "none"), "#000000");
  // Unlike none, transparent counts as a colour and does not fall through.
  EXPECT_EQ(spray_color("transparent", "#0f0"), "transparent");
}

TEST(SprayStrokes, a_dab_lands_on_whole_units_once_and_a_taken_spot_draws_no_more) {
  SprayParams p;
  p.density = 3;
  p.dot_variance = 0;
  p.dot_width = 1.1;
  SprayTaken taken;
  std::vector<SprayDab> dabs;
  // Angle 0 and full distance each time: the second and third land on the
  // first's spot, so only two draws each are taken.
  spray_shapes(p, replay({0.0, 1.0}), taken, dabs, 10.2, 20.4, 10);
  ASSERT_EQ(dabs.size(), 1u);
  // The last argument is the full spray width, so the dab lies 5 from the centre: 10.2 + 5 = 15.2
  // rounds to 15, and 20.4 to 20. The rounded pair is also the key that marks the spot as taken.
  EXPECT_EQ(dabs[0].x, 15);
  EXPECT_EQ(dabs[0].y, 20);
  EXPECT_EQ(dabs[0].size, 1) << "rounded to quarters";
  EXPECT_EQ(dabs[0].opacity, 1);
  EXPECT_EQ(taken.count("15|20"), 1u);
}

TEST(SprayStrokes, edge_fade_and_variance_set_three_decimal_opacities) {
  SprayParams p;
  p.density = 1;
  p.dot_variance = 0;
  p.edge_fade = 0.5;
  SprayTaken taken;
  std::vector<SprayDab> dabs;
  // The square root spreads dabs evenly over the disc's area, so a draw of 0.25 lands at half the
  // radius.
  spray_shapes(p, replay({0.25, 0.25}), taken, dabs, 0, 0, 10);
  ASSERT_EQ(dabs.size(), 1u);
  EXPECT_DOUBLE_EQ(dabs[0].opacity, 0.75) << "1 - 0.5 x sqrt(0.25)";
}

TEST(SprayStrokes, shapes_are_closed_outlines_around_the_dab) {
  SprayDab dab{10, 10, 2, 0, 1};
  // The size is the reach from the centre to a vertex: 2 around 10,10 gives 12 and 8.
  EXPECT_EQ(spray_shape_path(dab, 3), "M12,10L10,12L8,10L10,8Z");
  const struct {
    std::int32_t shape;
    std::size_t vertices;
  } cases[] = {{1, 4}, {2, 3}, {3, 4}, {4, 10}, {5, 12}, {6, 6}, {9, 4}};
  for (const auto& c : cases) {
    const std::string d = spray_shape_path(dab, c.shape);
    // The first vertex is written with M and the others with L, hence the added 1.
    EXPECT_EQ(static_cast<std::size_t>(std::count(d.begin(), d.end(), 'L')) + 1, c.vertices) << c.shape;
    EXPECT_EQ(d.back(), 'Z');
  }
}

TEST(SprayStrokes, the_group_is_one_spray_step_and_nothing_without_dabs) {
  testing::SceneFixture f("<g id=\"layer\"><rect id=\"r\"/></g>");
  int ids = 0;
  const IdSource make_id = [&ids] { return "spray" + std::to_string(++ids); };
  EXPECT_FALSE(spray_stroke(f.scene, f.id("layer"), 1, {}, "#f00", 0, make_id, 1).ok);
  // An empty stroke is refused before an id is drawn, which is why the group below gets spray1.
  EXPECT_EQ(ids, 0);
  // An opacity of 1 writes no attribute on its circle, while 0.25 does. The stroke's own 0.5 goes
  // on the group, so the two multiply when drawn.
  const std::vector<SprayDab> dabs = {{1, 2, 0.5, 0, 1}, {3, 4, 1, 0, 0.25}};
  const SprayResult result = spray_stroke(f.scene, f.id("layer"), 1, dabs, "#f00", 0, make_id, 0.5);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.label, "Spray");
  EXPECT_EQ(to_xml(*f.scene.find(result.id)),
            "<g id=\"spray1\" fill=\"#f00\" stroke=\"none\" style=\"pointer-events:inherit\" fill-opacity=\"0.5\">"
            "<circle cx=\"1\" cy=\"2\" r=\"0.5\"/><circle cx=\"3\" cy=\"4\" r=\"1\" fill-opacity=\"0.25\"/></g>");
  // One entry after two calls shows that the refused one left no history.
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history.back().label, "Spray");
}

}  // namespace
}  // namespace svgscene
